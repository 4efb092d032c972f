# Sourced by the stages that build or test in a clean chroot of this machine's Debian release,
# so that nothing is installed on, or removed from, the machine's own root: each chroot is made
# once with debootstrap from the machine's own package source and kept in build-ci/chroots, and
# every use works on a fresh copy of it. Needs root (debootstrap, chroot, mounts).

# The machine's release and its package source of main.
. /etc/os-release
codename=$VERSION_CODENAME
mirror=$(apt-cache policy libc6 |
  sed -n "s|^ *[0-9]* \(http[^ ]*\) $codename/main .* Packages\$|\1|p" | head -n 1)
[ -n "$mirror" ] || { echo "no package source of $codename/main on this machine"; exit 1; }

# base_chroot ARCH VARIANT: the path of the kept chroot of that architecture and debootstrap
# variant (minbase, buildd), made first where it is not there yet.
base_chroot() {
  local dir=$PWD/build-ci/chroots/$codename-$1-$2
  if [ ! -x "$dir/usr/bin/apt-get" ]; then
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    debootstrap --arch="$1" --variant="$2" "$codename" "$dir" "$mirror" >"$dir.log" 2>&1 ||
      { tail -n 40 "$dir.log"; exit 1; }
  fi
  echo "$dir"
}

# fresh_chroot BASE DIR: a copy of the chroot BASE in DIR, made afresh, its apt lists brought
# up to date.
fresh_chroot() {
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  cp -a "$1" "$2"
  cat /etc/resolv.conf >"$2/etc/resolv.conf"
  in_chroot "$2" apt-get -q update >/dev/null
}

# with_chroot_mounts DIR COMMAND...: COMMAND, run from this machine, in a mount namespace of its
# own where DIR has /proc, a /dev/pts instance of its own (terminals for the tests) and a
# /dev/shm; every mount ends with the command, none is seen outside.
with_chroot_mounts() {
  unshare --mount --propagation private --pid --fork --mount-proc="$1/proc" sh -euc '
    dir=$1
    shift
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$dir/dev/pts"
    mount --bind "$dir/dev/pts/ptmx" "$dir/dev/ptmx"
    mount -t tmpfs tmpfs "$dir/dev/shm"
    exec "$@"' with_chroot_mounts "$@"
}

# in_chroot DIR COMMAND...: COMMAND as root inside DIR (its mounts as above), in a clean
# environment; 32-bit x86 under the 32-bit personality, as Debian's buildds run it.
in_chroot() {
  local dir=$1 personality=""
  shift
  [ "$(chroot "$dir" dpkg --print-architecture)" = i386 ] && personality="setarch i686"
  with_chroot_mounts "$dir" chroot "$dir" $personality env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
