#!/usr/bin/env bash
# The aarch64 Linux cross build, whose long double is a 128-bit quad, so the software extended
# type is chosen by itself: its tests under qemu-aarch64, then its dialogue output against the
# x86-64 builds' (x87 and software type), byte for byte, over more than 100,000 equations.
source "$(dirname "$0")/common.sh"
toolchain=cmake/aarch64-linux-gnu.cmake
emulator="qemu-aarch64 -L /usr/aarch64-linux-gnu"

configure_build_test aarch64 -DCMAKE_TOOLCHAIN_FILE=$toolchain -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The programs as they ship: configured alone, with no test dependency, for aarch64 and with the
# software type; the x87 one is the native program that the stages share.
configure aarch64-program -DCMAKE_TOOLCHAIN_FILE=$toolchain -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF
configure soft-program -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSECONDOGRADO_SOFT_EXTENDED=ON
for b in aarch64-program soft-program; do
  build $b
done
release_program

python3 tests/builds/same_output.py --count 100000 \
  "x87=$release" \
  soft=build-ci/soft-program/secondogrado \
  "aarch64=$emulator build-ci/aarch64-program/secondogrado"
