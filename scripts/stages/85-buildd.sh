#!/usr/bin/env bash
# The Debian package built from its source package as Debian's build daemons build it, each in a
# fresh chroot of this machine's release (scripts/stages/chroot.sh) with only build-essential and
# the build dependencies of debian/control, by an unprivileged user: natively for i386, a 32-bit
# architecture without a 128-bit integer, its tests run by dh_auto_test; and cross-built for
# arm64 (dpkg-buildpackage -a arm64 with the cross profile), its tests built but not run, then
# the arm64 program under qemu against the native program's output, byte for byte.
source "$(dirname "$0")/common.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "the chroot builds need root: left out"
  exit 0
fi
source scripts/stages/chroot.sh

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
dir=$PWD/build-ci/buildd
rm -rf "$dir"
mkdir -p "$dir"
copy_sources "$dir/secondogrado-$version"
(cd "$dir" && dpkg-source -b "secondogrado-$version" >/dev/null)
dsc=secondogrado_$version.dsc

# build_in_chroot NAME CHROOT_ARCH [dpkg-buildpackage options...]: the binary package built from
# the source package in a fresh copy of the chroot of CHROOT_ARCH, its build dependencies
# installed for the host architecture that the options name (-a, -P). The packages apt fetched
# are kept for the next run.
build_in_chroot() {
  local name=$1 arch=$2 root=$dir/$1 cache=$PWD/build-ci/chroots/apt-cache-$1
  shift 2
  fresh_chroot "$(base_chroot "$arch" buildd)" "$root"
  mkdir -p "$cache" "$root/build"
  find "$cache" -name '*.deb' -exec cp -t "$root/var/cache/apt/archives" {} +
  cp "$dir/$dsc" "$dir/secondogrado_$version.tar.xz" "$root/build/"
  local start=$SECONDS status=0
  in_chroot "$root" sh -euc '
    jobs=$1 version=$2 dsc=$3
    shift 3
    host=$(echo " $* " | sed -n "s/.* -a \([^ ]*\) .*/\1/p")
    host=${host:-$(dpkg --print-architecture)}
    profiles=$(echo " $* " | sed -n "s/.* -P\([^ ]*\) .*/\1/p")
    if [ "$host" != "$(dpkg --print-architecture)" ]; then
      dpkg --add-architecture "$host"
      apt-get -q update
      apt-get -qy --no-install-recommends install "crossbuild-essential-$host"
    fi
    useradd --create-home builder
    chown builder /build
    cd /build
    runuser -u builder -- dpkg-source -x "$dsc" src
    apt-get -qy --no-install-recommends build-dep -a "$host" ${profiles:+-P "$profiles"} ./src
    cd src
    runuser -u builder -- env DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b "$@"
  ' sh "$jobs" "$version" "$dsc" "$@" >"$dir/$name.log" 2>&1 || status=$?
  find "$root/var/cache/apt/archives" -name '*.deb' -exec cp -n -t "$cache" {} +
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$dir/$name.log"
    echo "$name: the package build failed (log: $dir/$name.log)"
    exit 1
  fi
  echo "$name: built in $((SECONDS - start)) s"
}

# The two builds at once, each in its own chroot (they share nothing): i386, natively, with its
# tests; arm64, cross-built, its tests built for the target and not run on this machine.
build_in_chroot i386 i386 &
i386=$!
build_in_chroot arm64 amd64 -a arm64 -Pcross &
arm64=$!
status=0
wait "$i386" || status=1
wait "$arm64" || status=1
[ "$status" -eq 0 ] || exit 1

grep -E '^[0-9]+% tests passed' "$dir/i386.log" ||
  { echo "i386: dh_auto_test ran no tests"; exit 1; }
dpkg-deb --info "$dir/i386/build/secondogrado_${version}_i386.deb" | grep -E '^ (Architecture|Depends):'

grep -q 'Cross build for arm64: its tests are built, not run' "$dir/arm64.log" ||
  { echo "arm64: the cross build did not leave its tests out"; exit 1; }
[ -x "$dir/arm64/build/src/obj-aarch64-linux-gnu/tests/unit_tests" ] ||
  { echo "arm64: the cross build built no tests"; exit 1; }
deb=$dir/arm64/build/secondogrado_${version}_arm64.deb
dpkg-deb --info "$deb" | grep -E '^ (Architecture|Depends):'
# Again without the tests (the nocheck profile too), in the same chroot: the same package.
cp "$deb" "$dir/arm64-with-tests.deb"
in_chroot "$dir/arm64" sh -euc 'cd /build/src
  runuser -u builder -- dpkg-buildpackage -us -uc -b -a arm64 -Pcross,nocheck' \
  >"$dir/arm64-nocheck.log" 2>&1 || { tail -n 40 "$dir/arm64-nocheck.log"; exit 1; }
cmp "$dir/arm64-with-tests.deb" "$deb" ||
  { echo "arm64: the package built with the nocheck profile differs"; exit 1; }
echo "arm64: built again with -Pcross,nocheck, the same package"
mkdir -p "$dir/arm64-program"
dpkg-deb -x "$deb" "$dir/arm64-program"
release_program
python3 tests/builds/same_output.py --count 20000 --jobs "$jobs" "amd64=$release" \
  "arm64=qemu-aarch64 -L $dir/arm64 $dir/arm64-program/usr/bin/secondogrado"
