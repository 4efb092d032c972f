#!/usr/bin/env bash
# Installing and packaging. `cmake --install` into a staging folder and the uninstall target
# after it, nothing left. Then Debian's way: the source package and the binary package built
# from a copy of the sources with dpkg-buildpackage (debian/, debhelper's dh with its CMake build
# system, the tests run by dh_auto_test), checked by lintian, the packaged program by
# hardening-check and for its libraries; the binary package built a second time in another folder
# under umask 077 and compared byte for byte; tested by its autopkgtests in a fresh chroot of
# this machine's release; installed and purged in a clean chroot by piuparts. Nothing is
# installed on this machine itself, nor removed from it (an installed secondogrado stays as it
# is).
source "$(dirname "$0")/common.sh"

# Upstream's own install, of the program linked against the shared libraries as a distribution
# links it (the default).
dir=build-ci/pkg
configure pkg -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
build pkg
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $dir/CMakeCache.txt)
release_date=$(sed -n "s/^## $version (\([0-9-]*\))\$/\1/p" CHANGELOG.md)
[ -n "$release_date" ] || { echo "CHANGELOG.md has no heading for $version"; exit 1; }
debian_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "$debian_version" = "$version" ] ||
  { echo "debian/changelog is at $debian_version, the project at $version"; exit 1; }

# The manual page is valid roff: man renders it without a warning.
warnings=$(MANWIDTH=80 man --warnings -l $dir/man/secondogrado.1 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page: $warnings"; exit 1; }

# Installed into a DESTDIR, then uninstalled: every file and every folder the install made goes.
stage=$PWD/$dir/stage
rm -rf "$stage"
DESTDIR="$stage" cmake --install $dir --prefix /usr
for f in usr/bin/secondogrado usr/share/man/man1/secondogrado.1.gz \
  usr/share/doc/secondogrado/LICENSE usr/share/doc/secondogrado/CHANGELOG.md; do
  [ -e "$stage/$f" ] || { echo "cmake --install left out $f"; exit 1; }
done
cmp LICENSE "$stage/usr/share/doc/secondogrado/LICENSE"
cmp CHANGELOG.md "$stage/usr/share/doc/secondogrado/CHANGELOG.md"
zcat "$stage/usr/share/man/man1/secondogrado.1.gz" |
  grep -qx "\.TH SECONDOGRADO 1 \"$release_date\" \"secondogrado $version\" .*" ||
  { echo "manual page without the release date $release_date and the version $version"; exit 1; }
cmake --build $dir --target uninstall
if [ -e "$stage" ]; then
  echo "left after the uninstall:"
  find "$stage"
  exit 1
fi
echo "cmake --install into a DESTDIR and the uninstall target: nothing left"

# The packages, from a copy of the sources as a clean clone has them, under umask 022: first the
# source package, then the binary one with its tests, DEB_BUILD_OPTIONS' jobs for both.
export DEB_BUILD_OPTIONS="parallel=$jobs"
arch=$(dpkg --print-architecture)
deb_dir=$PWD/build-ci/deb
copy_sources "$deb_dir/secondogrado-$version"
(
  umask 022
  cd "$deb_dir/secondogrado-$version"
  dpkg-buildpackage -us -uc -S
  dpkg-buildpackage -us -uc -b
) >"$deb_dir/build.log" 2>&1 || { tail -n 80 "$deb_dir/build.log"; exit 1; }
grep -E '^[0-9]+% tests passed' "$deb_dir/build.log"
# The program and its tests built under the distribution's flags (dpkg-buildflags, which CMake
# takes as they are) with no warning; the package itself is built as a distribution builds it,
# without -Werror.
if grep -E '(warning|error): ' "$deb_dir/build.log"; then
  echo "the package's build warns"
  exit 1
fi
deb=$deb_dir/secondogrado_${version}_$arch.deb
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# Debian's own checks on all three: no error and no warning, pedantic tags and overrides shown.
lintian_out=$(lintian -EvIL +pedantic --color never "$deb_dir/secondogrado_$version.dsc" \
  "$deb_dir/secondogrado_${version}_$arch.changes" "$deb" 2>&1 |
  { grep -v '^running with root privileges' || true; })
echo "lintian: ${lintian_out:-(nothing)}"
if grep -q '^[EW]: ' <<<"$lintian_out"; then
  echo "lintian reports errors or warnings"
  exit 1
fi

# The program in the package: hardened as Debian hardens (position-independent, stack
# protector, fortified functions, read-only relocations, immediate binding), linked dynamically
# against shared libraries Debian has (the Depends read off it), with no copy of the C++ or GCC
# runtime linked in (a distribution allows none): what it calls of them, it takes from their
# shared libraries.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/secondogrado >$dir/packaged-program
chmod +x $dir/packaged-program
# Control-flow protection only where the distribution's flags ask for it (bookworm's do not).
cf=--nocfprotection
DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -q -- -fcf-protection &&
  cf=""
hardening-check $cf $dir/packaged-program
needed=$(readelf -d $dir/packaged-program | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "packaged program needs:" $needed
grep -qx 'libc\.so\.6' <<<"$needed" || { echo "the packaged program is not linked dynamically"; exit 1; }
unstripped=$deb_dir/secondogrado-$version/obj-$(dpkg-architecture -qDEB_HOST_MULTIARCH)/secondogrado
# The unstripped program of the build tree (nm fails the stage where it is not there).
symbols=$(nm --defined-only "$unstripped")
copies=$(grep -E ' (__(u?(div|mod)|udivmod)[a-z]i[34]|__cxa_|__gxx_|_Unwind_|_ZN9__gnu_cxx|_ZN10__cxxabiv1|_ZSt9terminate)' <<<"$symbols" || true)
if [ -n "$copies" ]; then
  echo "the packaged program holds a copy of the C++ or GCC runtime:"
  echo "$copies"
  exit 1
fi
depends=$(dpkg-deb --field "$deb" Depends)
grep -q 'libc6 (>= ' <<<"$depends" && grep -q 'libtinfo6 (>= ' <<<"$depends" ||
  { echo "Depends is not read off the program: $depends"; exit 1; }
echo "Depends: $depends"

# The licence in Debian's machine-readable copyright format, its text that of LICENSE.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/secondogrado/copyright >$dir/copyright ||
  { echo "the package has no /usr/share/doc/secondogrado/copyright"; exit 1; }
python3 - $dir/copyright LICENSE <<'PY'
import re, sys
text = open(sys.argv[1]).read()
paragraphs = [p for p in re.split(r"\n\s*\n", text.strip("\n"))]
def fields(p):
    out, name = {}, None
    for line in p.split("\n"):
        if line[:1] in (" ", "\t") and name:
            out[name].append(line[1:] if line[1:] != "." else "")
        else:
            name, _, value = line.partition(":")
            out[name] = [value.strip()]
    return out
header, files = fields(paragraphs[0]), [fields(p) for p in paragraphs[1:]]
if header.get("Format") != ["https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"]:
    sys.exit("copyright: no Format field of the machine-readable format")
star = [f for f in files if f.get("Files") == ["*"]]
if not star or not star[0].get("Copyright", [""])[0] or not star[0].get("License"):
    sys.exit("copyright: no Files: * paragraph with Copyright and License")
licence = star[0]["License"]
body = open(sys.argv[2]).read().split("\n\n", 2)[2].strip("\n")
if licence[0] != "Expat" or "\n".join(licence[1:]) != body:
    sys.exit("copyright: the licence is not LICENSE's MIT (Expat) text")
notice = open(sys.argv[2]).read().split("\n")[2].removeprefix("Copyright (c) ")
if star[0]["Copyright"][0] != notice:
    sys.exit("copyright: %r is not LICENSE's notice %r" % (star[0]["Copyright"][0], notice))
print("copyright: machine-readable, Files: * under %s, %s" % (licence[0], star[0]["Copyright"][0]))
PY

# Reproducible: the binary package built again from a copy of the sources in another folder,
# under umask 077 (scripts/stages/common.sh), at the time the first build took from
# debian/changelog, without its tests (which must not change what is built): the same bytes.
again=$PWD/build-ci/deb-again
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -S Timestamp) \
  DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck" \
  build_again "$again" dpkg-buildpackage -us -uc -b >"$again.log" 2>&1 ||
  { tail -n 80 "$again.log"; exit 1; }
same_bytes "the binary package" "$deb" "$again/secondogrado_${version}_$arch.deb"

# The manual page in the package, and the packaged program's start-up against the static floor
# (printed only: times depend on the machine).
dpkg-deb --contents "$deb" | grep -q ' \./usr/share/man/man1/secondogrado\.1\.gz$' ||
  { echo "the package holds no manual page"; exit 1; }
scripts/startup.sh $dir/packaged-program

# The package's own tests (debian/tests) by autopkgtest in a fresh copy of a chroot of this
# machine's release, where it installs the package and the tests' dependencies. Chroots need
# root; elsewhere this and piuparts are left out, and say so.
if [ "$(id -u)" -ne 0 ]; then
  echo "autopkgtest and piuparts need root (chroots): left out"
  exit 0
fi
source scripts/stages/chroot.sh
base=$(base_chroot "$arch" minbase)
testbed=$PWD/build-ci/autopkgtest/root
fresh_chroot "$base" "$testbed"
with_chroot_mounts "$testbed" autopkgtest "$deb" "$deb_dir/secondogrado-$version" -- chroot "$testbed"
in_chroot "$testbed" dpkg-query -W -f='${Status}\n' secondogrado | grep -qx 'install ok installed' ||
  { echo "autopkgtest did not leave the package installed in its chroot"; exit 1; }
rm -rf "$testbed"

# Installed and purged in a clean chroot by piuparts, from this machine's package source
# (piuparts copies the chroot for each run, and brings its package lists up to date).
mkdir -p build-ci/piuparts
piuparts --existing-chroot="$base" --distribution="$codename" --mirror="$mirror main" \
  --tmpdir="$PWD/build-ci/piuparts" --no-upgrade-test "$deb" >build-ci/piuparts/piuparts.log 2>&1 ||
  { tail -n 60 build-ci/piuparts/piuparts.log; exit 1; }
tail -n 1 build-ci/piuparts/piuparts.log
