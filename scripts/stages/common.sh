# Sourced by every stage: the stage runs from the repository's root whatever directory it was
# started from, stops at the first failure, and builds in build-ci/<name>.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=$(nproc)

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
