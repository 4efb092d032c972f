#!/usr/bin/env bash
# Installing: `cmake --install` into a staging folder and the uninstall target after it, nothing
# left; then the Debian package built by CPack from the dynamically linked program, checked by
# lintian, built a second time from a copy of the sources in another folder and compared byte
# for byte, installed on this machine, its manual page looked up, the installed program run once
# through a pipe with no terminal and its start-up measured, and the package removed again,
# whatever happened.
source "$(dirname "$0")/common.sh"
# The package's program is its own build: linked dynamically, as Debian links its programs (the
# shared Release program of the other stages is static).
dir=build-ci/pkg
configure pkg -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSECONDOGRADO_STATIC=OFF
build pkg
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $dir/CMakeCache.txt)
release_date=$(sed -n "s/^## $version (\([0-9-]*\))\$/\1/p" CHANGELOG.md)
[ -n "$release_date" ] || { echo "CHANGELOG.md has no heading for $version"; exit 1; }

# The manual page is valid roff: man renders it without a warning.
warnings=$(MANWIDTH=80 man --warnings -l $dir/man/secondogrado.1 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page: $warnings"; exit 1; }

# Installed into a DESTDIR, then uninstalled: every file and every folder the install made goes.
stage=$PWD/$dir/stage
rm -rf "$stage"
DESTDIR="$stage" cmake --install $dir --prefix /usr
for f in usr/bin/secondogrado usr/share/man/man1/secondogrado.1.gz \
  usr/share/doc/secondogrado/copyright usr/share/doc/secondogrado/changelog.gz; do
  [ -e "$stage/$f" ] || { echo "cmake --install left out $f"; exit 1; }
done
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

rm -f $dir/*.deb
(cd $dir && cpack -G DEB)
deb=$(realpath $dir/secondogrado_"$version"_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# Debian's own checks: no error and no warning, pedantic tags and overrides shown.
lintian_out=$(lintian -EvIL +pedantic --color never "$deb" 2>&1 | grep -v '^running with root privileges')
echo "lintian: ${lintian_out:-(nothing)}"
if grep -q '^[EW]: ' <<<"$lintian_out"; then
  echo "lintian reports errors or warnings on $deb"
  exit 1
fi

# The program in the package is linked dynamically, against shared libraries Debian has (the
# Depends read off it), and not against libstdc++, whose loading would double its start-up.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/secondogrado >$dir/packaged-program
needed=$(readelf -d $dir/packaged-program | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "packaged program needs:" $needed
grep -qx 'libc\.so\.6' <<<"$needed" || { echo "the packaged program is not linked dynamically"; exit 1; }
if grep -q '^libstdc++\|^libgcc_s' <<<"$needed"; then
  echo "the packaged program loads the C++ runtime"
  exit 1
fi
dpkg-deb --field "$deb" Depends | grep -q '^libc6 ' ||
  { echo "Depends is not read off the program: $(dpkg-deb --field "$deb" Depends)"; exit 1; }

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

# Reproducible: the sources copied to another folder (so with other file times), built there a
# while later, give the same package byte for byte. The copy is no git repository, so it is given
# the last commit's time, which the first build took from git itself.
again=$PWD/build-ci/pkg-again
rm -rf "$again"
mkdir -p "$again/src"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$again/src"
(
  cd "$again/src"
  export SOURCE_DATE_EPOCH=$(git -C "$OLDPWD" log -1 --format=%ct)
  cmake -S . -B "$again/build" -DSECONDOGRADO_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DSECONDOGRADO_STATIC=OFF >/dev/null
  cmake --build "$again/build" -j "$jobs" >/dev/null
  cd "$again/build" && cpack -G DEB >/dev/null
)
deb_again=$(realpath "$again"/build/secondogrado_"$version"_*.deb)
if ! cmp "$deb" "$deb_again"; then
  echo "two builds of the same sources in two folders give different packages"
  exit 1
fi
echo "the package built again in $again: the same, byte for byte ($(sha256sum <"$deb" | cut -c1-16))"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
dpkg-query -W -f='${Status}' secondogrado 2>/dev/null | grep -q 'install ok installed' &&
  { echo "secondogrado is installed on this machine already; not touching it"; exit 1; }
trap '$sudo dpkg --purge secondogrado >/dev/null' EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "$deb"

if page=$(man -w secondogrado); then
  echo "manual page: $page"
elif grep -rqs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d; then
  echo "dpkg leaves manual pages out on this machine; the package holds it:"
  dpkg-deb --contents "$deb" | grep 'man1/secondogrado\.1\.gz$'
else
  echo "man -w secondogrado found no manual page"
  exit 1
fi

status=0
out=$(printf '1\n-3\n2\n' | setsid /usr/bin/secondogrado) || status=$?
[ "$status" -eq 0 ] || { echo "installed program: exit status $status"; exit 1; }
grep -q '^s2=2\.000000$' <<<"$out" || { echo "installed program: unexpected output:"; echo "$out"; exit 1; }
echo "installed /usr/bin/secondogrado solved 1, -3, 2 through a pipe"

# Its start-up against the static floor, printed only: times depend on the machine.
scripts/startup.sh /usr/bin/secondogrado
