#!/usr/bin/env bash
# The Windows build, cross-built with mingw-w64 and run under wine: the unit tests for both
# arithmetic paths (x87 long double and the software type), the program alone as it ships in
# its ZIP, its piped dialogue against the Linux build's, and its screen on an 80x25 terminal.
source "$(dirname "$0")/common.sh"
toolchain=cmake/mingw-w64-x86_64.cmake

# Debian's wine64 package keeps its programs outside PATH.
wine=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Wine in a prefix of the build's own, quiet, with no display to look for. One server, and one
# set of wine's own background services, for the whole stage: started here with their output
# in a log, not in the pipes of the tests that would otherwise start them (and wait for them),
# and ended with the stage, so no wine process outlives it. The server is found by its prefix
# directory, so that is made first.
export WINEPREFIX=$PWD/build-ci/win/wine WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
export SECONDOGRADO_WINE_RESTARTS=$PWD/build-ci/win/wine-restarts.txt
rm -f "$SECONDOGRADO_WINE_RESTARTS"
report_restarts() {
  local n=0
  [ -f "$SECONDOGRADO_WINE_RESTARTS" ] && n=$(wc -l <"$SECONDOGRADO_WINE_RESTARTS")
  echo "wine failed to start a program $n times; each was started again"
  [ "$n" -eq 0 ] || sed 's/^/  /' "$SECONDOGRADO_WINE_RESTARTS"
}
trap 'report_restarts; "$wineserver" -k 2>/dev/null || true' EXIT
"$wineserver" -p </dev/null >/dev/null 2>&1 || true # already there: its tests are ours too
if ! "$wine" wineboot -i </dev/null >build-ci/win/wineboot.log 2>&1; then
  cat build-ci/win/wineboot.log
  exit 1
fi

# Unit tests (and every other test that builds for the target) under wine, for both arithmetic
# paths. Under load wine now and then fails to start a program at all; its harness starts such a
# program again and counts it here (tests/windows/wine_start.py). No test is ever run again.
for b in win win-soft; do
  soft=OFF
  [ $b = win-soft ] && soft=ON
  configure $b -DCMAKE_TOOLCHAIN_FILE=$toolchain -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSECONDOGRADO_SOFT_EXTENDED=$soft
  build $b
  run_tests $b
done

# The program as it ships: built alone, with no test dependency, into a ZIP with its README.txt.
# Self-contained: it needs no DLL beyond those of Windows itself.
configure win-program -DCMAKE_TOOLCHAIN_FILE=$toolchain -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
build win-program
exe=$PWD/build-ci/win-program/secondogrado.exe
runtime=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | grep -i '^lib' || true)
if [ -n "$runtime" ]; then
  echo "secondogrado.exe needs the MinGW runtime's DLLs:" $runtime
  exit 1
fi
# Its properties: the version resource with the project's version; stripped, as in the ZIP.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-ci/win-program/CMakeCache.txt)
python3 tests/windows/version_resource.py "$exe" "$version"
if x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug'; then
  echo "secondogrado.exe is not stripped"
  exit 1
fi
(cd build-ci/win-program && cpack >/dev/null)
python3 tests/windows/zip_contents.py build-ci/win-program/secondogrado-*-win64.zip "$version"
# Reproducible: built again from a copy of the sources (scripts/stages/common.sh), the same ZIP
# byte for byte: no link time in the .exe, the last commit's time on the ZIP's entries.
again=$PWD/build-ci/win-again
zip_again() {
  cmake -S . -B "$again/build" -DSECONDOGRADO_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=$toolchain \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$again/build" -j "$jobs" >/dev/null
  (cd "$again/build" && cpack >/dev/null)
}
build_again "$again" zip_again
same_bytes "the ZIP" build-ci/win-program/secondogrado-*-win64.zip "$again"/build/secondogrado-*-win64.zip

# The dialogue through pipes, with no console: byte for byte the Linux build's. The .exe writes
# bare line feeds, so no CR LF translation stands between the two. Through the harness that
# starts a program again where wine failed to start it (a failing status before any output).
release_program
start="python3 $PWD/tests/windows/wine_start.py $wine"
python3 tests/builds/same_output.py --count 20000 "linux=$release" \
  "win=$start $exe" "win-soft=$start $PWD/build-ci/win-soft/secondogrado.exe"

# Output that cannot be written: status 1 and one line on standard error saying why.
status=0
errors=$(printf '1\n-3\n2\n' | "$wine" "$exe" 2>&1 >/dev/full) || status=$?
if [ "$status" -ne 1 ] || ! grep -qx 'secondogrado: cannot write the output: .*' <<<"$errors" ||
  [ "$(wc -l <<<"$errors")" -ne 1 ]; then
  echo "secondogrado.exe >/dev/full: status $status, standard error: $errors"
  exit 1
fi
echo "secondogrado.exe >/dev/full: status 1, $errors"

# Input that cannot be read is no end of input, as on Linux: status 1 and one line saying why,
# after the output so far (a directory; a descriptor open for writing only).
: >build-ci/win/write-only.txt
for input in dir write-only; do
  status=0
  if [ $input = dir ]; then
    errors=$("$wine" "$exe" </tmp 2>&1 >/dev/null) || status=$?
  else
    errors=$("$wine" "$exe" 0>>build-ci/win/write-only.txt 2>&1 >/dev/null) || status=$?
  fi
  if [ "$status" -ne 1 ] || ! grep -qx 'secondogrado: cannot read the input: .*' <<<"$errors" ||
    [ "$(wc -l <<<"$errors")" -ne 1 ]; then
    echo "secondogrado.exe with a $input as standard input: status $status, standard error: $errors"
    exit 1
  fi
  echo "secondogrado.exe with a $input as standard input: status 1, $errors"
done

# The screen: native tests that start the .exe under wine on a pseudo-terminal, through a harness
# that starts it again where wine failed to start it (tests/windows/wine_on_terminal.sh).
configure win-e2e -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSECONDOGRADO_WINDOWS_EXE="$exe" \
  -DSECONDOGRADO_WINEPREFIX="$WINEPREFIX"
build win-e2e --target windows_screen_tests
run_tests win-e2e -R '^wine\.' 
