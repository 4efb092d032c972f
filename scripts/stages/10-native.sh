#!/usr/bin/env bash
# The native build (x87 long double on x86-64) and all its tests.
source "$(dirname "$0")/common.sh"
configure_build_test native -DCMAKE_BUILD_TYPE=RelWithDebInfo
