#!/usr/bin/env bash
# The aarch64 Linux cross build, whose long double is a 128-bit quad, so the software extended
# type is chosen by itself: its tests under qemu-aarch64, then its dialogue output against the
# x86-64 builds' (x87 and software type), byte for byte, over more than 100,000 equations.
set -euo pipefail
toolchain=cmake/aarch64-linux-gnu.cmake
emulator="qemu-aarch64 -L /usr/aarch64-linux-gnu"

cmake -S . -B build-ci/aarch64 -DCMAKE_TOOLCHAIN_FILE=$toolchain \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-ci/aarch64 -j "$(nproc)"
ctest --test-dir build-ci/aarch64 --output-on-failure -j "$(nproc)"

# The programs as they ship: configured alone, with no test dependency, for either target.
cmake -S . -B build-ci/aarch64-program -DCMAKE_TOOLCHAIN_FILE=$toolchain \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake -S . -B build-ci/x87-program -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake -S . -B build-ci/soft-program -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DSECONDOGRADO_SOFT_EXTENDED=ON >/dev/null
for b in aarch64-program x87-program soft-program; do
  cmake --build build-ci/$b -j "$(nproc)"
done

python3 tests/builds/same_output.py --count 100000 \
  x87=build-ci/x87-program/secondogrado \
  soft=build-ci/soft-program/secondogrado \
  "aarch64=$emulator build-ci/aarch64-program/secondogrado"
