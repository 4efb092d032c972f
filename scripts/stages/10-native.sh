#!/usr/bin/env bash
# The native build (x87 long double on x86-64) and all its tests.
set -euo pipefail
cmake -S . -B build-ci/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-ci/native -j "$(nproc)"
ctest --test-dir build-ci/native --output-on-failure -j "$(nproc)"
