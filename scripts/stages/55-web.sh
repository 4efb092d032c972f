#!/usr/bin/env bash
# The web build (WebAssembly with wasi-libc): the page driven in headless Chromium with both ways
# of waiting, the terminal driver's tests, and the module under node's WASI through pipes, equal
# to the model and byte for byte to the native build's output.
source "$(dirname "$0")/common.sh"
configure_build_test web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=Release

release_program
wasi="node --no-warnings $PWD/tests/web/wasi_run.mjs"
python3 tests/builds/same_output.py --count 20000 "native=$release" \
  "web=$wasi $PWD/build-ci/web/site/secondogrado.wasm" \
  "web-asyncify=$wasi $PWD/build-ci/web/site/secondogrado-asyncify.wasm"
