#!/usr/bin/env bash
# Installing: `cmake --install` into a staging folder, then the Debian package built by CPack,
# installed on this machine, its manual page looked up, the installed program run once through a
# pipe with no terminal, and the package removed again, whatever happened.
source "$(dirname "$0")/common.sh"
release_program
dir=build-ci/release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $dir/CMakeCache.txt)

# The manual page is valid roff: man renders it without a warning.
warnings=$(MANWIDTH=80 man --warnings -l $dir/man/secondogrado.1 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page: $warnings"; exit 1; }

stage=$dir/stage
rm -rf "$stage"
cmake --install $dir --prefix "$stage/usr"
for f in usr/bin/secondogrado usr/share/man/man1/secondogrado.1.gz; do
  [ -e "$stage/$f" ] || { echo "cmake --install left out $f"; exit 1; }
done
zcat "$stage/usr/share/man/man1/secondogrado.1.gz" | grep -q "^\.TH SECONDOGRADO 1 .*secondogrado $version" ||
  { echo "manual page without the version $version"; exit 1; }

rm -f $dir/*.deb
(cd $dir && cpack -G DEB)
deb=$(realpath $dir/secondogrado_"$version"_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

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
print("copyright: machine-readable, Files: * under %s, %s" % (licence[0], star[0]["Copyright"][0]))
PY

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
