#!/usr/bin/env bash
# The Release program on long runs (same memory and descriptors after 100,000 passes as after
# 100: fails the run otherwise), then its start-up figures, printed only.
set -euo pipefail
cmake -S . -B build-ci/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-ci/release -j "$(nproc)"
scripts/soak.sh build-ci/release/secondogrado
scripts/startup.sh build-ci/release/secondogrado
