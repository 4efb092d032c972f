#!/usr/bin/env bash
# The software extended type in place of the x87 long double, on x86-64: every test, on the
# build that the other targets get.
source "$(dirname "$0")/common.sh"
configure_build_test soft -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSECONDOGRADO_SOFT_EXTENDED=ON
