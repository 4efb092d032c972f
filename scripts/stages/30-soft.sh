#!/usr/bin/env bash
# The software extended type in place of the x87 long double, on x86-64: every test, on the
# build that the other targets get.
set -euo pipefail
cmake -S . -B build-ci/soft -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSECONDOGRADO_SOFT_EXTENDED=ON >/dev/null
cmake --build build-ci/soft -j "$(nproc)"
ctest --test-dir build-ci/soft --output-on-failure -j "$(nproc)"
