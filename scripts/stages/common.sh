# Sourced by every stage: the stage runs from the repository's root whatever directory it was
# started from, stops at the first failure, installs the packages it needs, and builds in
# build-ci/<name>.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# The packages of scripts/deps/build.txt (every stage builds the program) and of the stage's own
# list, scripts/deps/NAME.txt for scripts/stages/NN-NAME.sh, so that one stage runs alone on a
# fresh machine. Nothing is installed where all are present already (a whole run of
# scripts/test has installed every list at once).
stage=$(basename "$0" .sh)
stage=${stage#[0-9][0-9]-}
[ -f "scripts/deps/$stage.txt" ] || { echo "no package list scripts/deps/$stage.txt"; exit 1; }
scripts/install-deps scripts/deps/build.txt "scripts/deps/$stage.txt"

# Build and test jobs: a few, not one per core, so a shared machine stays responsive and the
# tests that wait for a screen are not starved. SECONDOGRADO_JOBS sets another number.
jobs=${SECONDOGRADO_JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}

# configure NAME [cmake options...]: CI builds treat every warning as an error.
configure() {
  local name=$1
  shift
  cmake -S . -B "build-ci/$name" -DSECONDOGRADO_WERROR=ON "$@" >/dev/null
}

# build NAME [cmake --build options...]
build() {
  local name=$1
  shift
  cmake --build "build-ci/$name" -j "$jobs" "$@"
}

# run_tests NAME [ctest options...]
run_tests() {
  local name=$1
  shift
  ctest --test-dir "build-ci/$name" --output-on-failure -j "$jobs" "$@"
}

# configure_build_test NAME [cmake options...]: all three, every test of the build.
configure_build_test() {
  configure "$@"
  build "$1"
  run_tests "$1"
}

# release_program: the native program as it ships (Release, no tests), in build-ci/release, the
# one program that the stages compare with, run or package; sets $release to its path. A whole
# run (scripts/test sets SECONDOGRADO_RUN) configures and builds it once, in the first stage that
# asks; a stage run alone builds it (again, if it is there from an earlier run).
release_program() {
  local dir=build-ci/release
  if [ -z "${SECONDOGRADO_RUN:-}" ] || [ "$(cat $dir/.run 2>/dev/null)" != "$SECONDOGRADO_RUN" ]; then
    configure release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    build release
    echo "${SECONDOGRADO_RUN:-}" >$dir/.run
  fi
  release=$PWD/$dir/secondogrado
}
