#!/usr/bin/env bash
# DOS: SECONDO.COM cross-built with the distribution's g++ for real mode, checked to hold no
# instruction beyond the 386 (no coprocessor, none of later processors), its size printed; then
# in DOSBox, headless: 20,000 equations redirected from and to files against the Linux build's
# output, and typed sessions read back from the screen. Its native unit tests run with the
# native build's.
source "$(dirname "$0")/common.sh"
dir=build-ci/dos

configure dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake -DCMAKE_BUILD_TYPE=Release
build dos

# What the 386 cannot run: coprocessor instructions, and those of the 486 and later.
bad=$(objdump -d -m i8086 $dir/dos/secondogrado.elf | awk -F'\t' 'NF >= 3 { print $3 }' |
  grep -E '^(f[a-z]+|wait|bswap|cmpxchg[a-z0-9]*|xadd|cpuid|rdtsc|rdmsr|wrmsr|cmov[a-z]+)\b|%x?mm[0-9]|%st' |
  sort | uniq -c || true)
if [ -n "$bad" ]; then
  echo "SECONDO.COM holds instructions a 386 without a coprocessor cannot run:"
  echo "$bad"
  exit 1
fi
map=$dir/dos/secondogrado.elf.map
addr() { printf '%d' "$(grep -E "^ +0x[0-9a-f]+ +$1 = " "$map" | awk '{ print $1 }')"; }
image=$(stat -c %s $dir/SECONDO.COM)
bss_end=$(addr __bss_end)
echo "SECONDO.COM: $image bytes; code and data end at $((bss_end)) of the 65,536-byte segment" \
  "(from 256 after the PSP), leaving $((0xfff0 - bss_end)) bytes of stack"

# The Linux reference: the program alone, as it ships.
release_program

python3 tests/dos/dosbox_tests.py screen $dir --timeout 120
python3 tests/dos/dosbox_tests.py redirected $dir "$release" --count 20000 \
  --timeout 600
