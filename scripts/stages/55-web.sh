#!/usr/bin/env bash
# The web build (WebAssembly with wasi-libc): the page driven in headless Chromium with both ways
# of waiting and in headless Firefox ESR, what Orca says of it in Firefox on Xvfb, the terminal
# driver's tests, and the module under node's WASI through pipes, equal to the model and byte for
# byte to the native build's output; then the page's figures (size of one visit, time to the
# first prompt, Lighthouse's scores), reported only.
source "$(dirname "$0")/common.sh"

# npm from Debian only where there is no npm command: a nodejs package of another origin
# (nodesource's) brings its own npm, with which Debian's npm package conflicts.
if ! command -v npm >/dev/null; then
  apt_get update
  apt_get install -y --no-install-recommends npm
fi

configure_build_test web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=Release

release_program
wasi="node --no-warnings $PWD/tests/web/wasi_run.mjs"
python3 tests/builds/same_output.py --count 20000 "native=$release" \
  "web=$wasi $PWD/build-ci/web/site/secondogrado.wasm" \
  "web-asyncify=$wasi $PWD/build-ci/web/site/secondogrado-asyncify.wasm"

SECONDOGRADO_WEB_BUILD=$PWD/build-ci/web node scripts/web-figures.mjs
