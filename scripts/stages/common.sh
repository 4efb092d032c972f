# Sourced by every stage: the stage runs from the repository's root whatever directory it was
# started from, stops at the first failure, installs the packages it needs, and builds in
# build-ci/<name>. Also sourced by scripts/install-deps, for the package helpers alone.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# sudo for what needs root, only where the scripts do not run as root (CI does).
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# apt_get ARGS...: apt-get, waiting for the package manager's lock as long as a fresh machine's
# automatic upgrades may hold it, rather than failing at once.
apt_get() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1800 "$@"
}

# install_deps LIST...: the Debian packages named in the lists (scripts/deps/*.txt), with nothing
# done where all are present already.
install_deps() {
  local pkgs missing=() p arch
  mapfile -t pkgs < <(cat "$@" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # A package of another architecture (name:arch) needs that architecture known before the update.
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
    dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
  done
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
}

# copy_sources DIR: the repository's files (tracked, and new ones not ignored) copied into DIR,
# which is made afresh: other file times, another path, no git repository.
copy_sources() {
  rm -rf "$1"
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$1"
}

# build_again DIR COMMAND...: reproducibility. The sources copied to DIR/src (other file times,
# another path), then COMMAND run there a while later, under umask 077 (a build's output must
# not take the umask), with SOURCE_DATE_EPOCH the time the first build took: the one given, else
# the last commit's, which a build in the repository takes from git itself and the copy, no git
# repository, cannot. The stage compares what it made there with its first build's, byte for
# byte.
build_again() {
  local dir=$1 epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  shift
  copy_sources "$dir/src"
  (cd "$dir/src" && umask 077 && SOURCE_DATE_EPOCH=$epoch "$@")
}

# same_bytes WHAT FIRST AGAIN: fails the stage where the two builds' files differ.
same_bytes() {
  if ! cmp "$2" "$3"; then
    echo "$1: built twice from the same sources, in two folders, the two differ"
    exit 1
  fi
  echo "$1 built again in another folder under umask 077: the same, byte for byte ($(sha256sum <"$2" | cut -c1-16))"
}

# Sourced by scripts/install-deps: nothing more.
[[ $(basename "$0") == [0-9][0-9]-*.sh ]] || return 0

# The packages of scripts/deps/build.txt (every stage builds the program) and of the stage's own
# list, scripts/deps/NAME.txt for scripts/stages/NN-NAME.sh, so that one stage runs alone on a
# fresh machine. Nothing is installed where all are present already (a whole run of
# scripts/test has installed every list at once).
stage=$(basename "$0" .sh)
stage=${stage#[0-9][0-9]-}
[ -f "scripts/deps/$stage.txt" ] || { echo "no package list scripts/deps/$stage.txt"; exit 1; }
install_deps scripts/deps/build.txt "scripts/deps/$stage.txt"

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

# release_program: the native program as it ships for download (Release, no tests, linked
# statically so that it runs on any Linux), in build-ci/release, the one program that the stages
# compare with, run, or measure start-up against; sets $release to its path. A whole run
# (scripts/test sets SECONDOGRADO_RUN) configures and builds it once, in the first stage that
# asks; a stage run alone builds it (again, if it is there from an earlier run).
release_program() {
  local dir=build-ci/release
  if [ -z "${SECONDOGRADO_RUN:-}" ] || [ "$(cat $dir/.run 2>/dev/null)" != "$SECONDOGRADO_RUN" ]; then
    configure release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSECONDOGRADO_STATIC=ON
    build release
    echo "${SECONDOGRADO_RUN:-}" >$dir/.run
  fi
  release=$PWD/$dir/secondogrado
}
