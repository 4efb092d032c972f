#!/usr/bin/env bash
# Debian's release architectures, cross-built (cmake/linux-cross.cmake) and run under qemu-user:
# for each, every test that builds for it, and the program as it ships, whose dialogue output
# over more than 100,000 equations is byte for byte the x86-64 program's (x87 long double), and
# so that of the x86-64 build with the software type. The extended type is chosen by the build:
# the x87 long double on i386, the software type wherever long double has 53, 106 or 113 bits.
source "$(dirname "$0")/common.sh"

# Debian architecture, the GNU triplet of its cross compiler, and the qemu-user program that
# runs it. The machine's own architecture is the native stage's.
targets=(
  i386:i686-linux-gnu:qemu-i386 amd64:x86_64-linux-gnu:qemu-x86_64
  armel:arm-linux-gnueabi:qemu-arm armhf:arm-linux-gnueabihf:qemu-arm
  arm64:aarch64-linux-gnu:qemu-aarch64 mips64el:mips64el-linux-gnuabi64:qemu-mips64el
  mipsel:mipsel-linux-gnu:qemu-mipsel ppc64el:powerpc64le-linux-gnu:qemu-ppc64le
  s390x:s390x-linux-gnu:qemu-s390x
)
host=$(dpkg --print-architecture)
archs=()
declare -A triplet qemu
for t in "${targets[@]}"; do
  IFS=: read -r arch t q <<<"$t"
  triplet[$arch]=$t
  qemu[$arch]=$q
  [ "$arch" = "$host" ] || archs+=("$arch")
done
# SECONDOGRADO_CROSS="armel s390x" builds only those.
[ -z "${SECONDOGRADO_CROSS:-}" ] || read -r -a archs <<<"$SECONDOGRADO_CROSS"

# side_by_side STEP ARCH...: `STEP ARCH` for each, $jobs at once and one job each, with its
# log in build-ci/cross/ARCH.STEP.log (so that serial steps, configuring, linking, the last
# tests, overlap); fails once all have ended, with the end of each failed one's log.
side_by_side() {
  local step=$1 arch status seconds failed=()
  shift
  for arch in "$@"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    (
      start=$SECONDS
      jobs=1
      status=0
      ("$step" "$arch") >"build-ci/cross/$arch.$step.log" 2>&1 &
      wait $! || status=$?
      echo "$status $((SECONDS - start))" >"build-ci/cross/$arch.$step.status"
    ) &
  done
  wait
  for arch in "$@"; do
    read -r status seconds <"build-ci/cross/$arch.$step.status"
    if [ "$status" -ne 0 ]; then
      failed+=("$arch")
      echo "--- $arch: $step failed; the end of build-ci/cross/$arch.$step.log:"
      tail -n 60 "build-ci/cross/$arch.$step.log"
    fi
  done
  [ ${#failed[@]} -eq 0 ] || { echo "$step failed: ${failed[*]}"; exit 1; }
}
mkdir -p build-ci/cross

# The target's terminfo library: its libncurses-dev, downloaded with apt from the machine's own
# Debian sources of that package and unpacked into build-ci/cross/root-ARCH. apt has a state of
# its own here for each target, so the machine's architectures and package lists are left as
# they are (a machine's lists may not cover every architecture, and adding one is the owner's
# business).
apt-cache policy libncurses-dev |
  sed -n 's/^ *[0-9]\+ \(http[^ ]*\) \([^ /]*\)\/\([^ ]*\) .* Packages$/deb \1 \2 \3/p' |
  sort -u >build-ci/cross/sources.list
[ -s build-ci/cross/sources.list ] || { echo "no package source of libncurses-dev on this machine"; exit 1; }
root() {
  local arch=$1 dir=$PWD/build-ci/cross
  local apt=$dir/apt-$arch
  rm -rf "$apt" "$dir/root-$arch"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$apt/debs"
  touch "$apt/status"
  local opts=(-o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status"
    -o "Dir::Cache=$apt/cache" -o "Dir::Etc::SourceList=$dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt/sources.list.d" -o Acquire::Languages=none
    -o "APT::Architecture=$arch" -o "APT::Architectures::=$arch" -o Debug::NoLocking=1
    -o "APT::Sandbox::User=$(id -un)")
  apt-get "${opts[@]}" update
  (cd "$apt/debs" && apt-get "${opts[@]}" download "libncurses-dev:$arch")
  dpkg-deb -x "$apt/debs"/libncurses-dev_*.deb "$dir/root-$arch"
  echo "$arch: terminfo library from $(basename "$apt/debs"/libncurses-dev_*.deb)"
}
need=()
for arch in "${archs[@]}"; do
  [ -f "build-ci/cross/root-$arch/usr/include/term.h" ] || need+=("$arch")
done
side_by_side root "${need[@]}"
for arch in "${need[@]}"; do
  tail -n 1 "build-ci/cross/$arch.root.log"
done

cross() {
  echo "-DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DSECONDOGRADO_TRIPLET=${triplet[$1]}" \
    "-DSECONDOGRADO_SYSROOT=$PWD/build-ci/cross/root-$1"
}

# Each target's Release build, side by side: the program as it ships (the build of its tests
# makes no difference to it) and every test that builds for the target, run under qemu.
target() {
  local arch=$1
  echo "$arch (${triplet[$arch]}): long double of" \
    "$(echo | "${triplet[$arch]}-g++" -dM -E -x c++ - | sed -n 's/^#define __LDBL_MANT_DIG__ //p') bits"
  # shellcheck disable=SC2046
  configure_build_test "cross-$arch" $(cross "$arch") -DCMAKE_BUILD_TYPE=Release
}
side_by_side target "${archs[@]}"
for arch in "${archs[@]}"; do
  read -r status seconds <"build-ci/cross/$arch.target.status"
  echo "$(head -n 1 "build-ci/cross/$arch.target.log"); $(sed -n \
    's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1 tests passed/p' \
    "build-ci/cross/$arch.target.log"); $seconds s"
done

# The dialogue's output, against the x86-64 program's and that of its build with the software type.
configure soft-program -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSECONDOGRADO_SOFT_EXTENDED=ON
build soft-program
release_program
builds=("x87=$release" soft=build-ci/soft-program/secondogrado)
for arch in "${archs[@]}"; do
  builds+=("$arch=${qemu[$arch]} build-ci/cross-$arch/secondogrado")
done
python3 tests/builds/same_output.py --count 100000 --jobs "$jobs" "${builds[@]}"
