#!/usr/bin/env bash
# The Release program on long runs (same memory and descriptors after 100,000 passes as after
# 100: fails the run otherwise), then its start-up figures, printed only.
source "$(dirname "$0")/common.sh"
configure release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
build release
scripts/soak.sh build-ci/release/secondogrado
scripts/startup.sh build-ci/release/secondogrado
