#!/usr/bin/env bash
# Every test again, in a build with AddressSanitizer and UndefinedBehaviorSanitizer: any report
# aborts the process under test, so the test fails.
source "$(dirname "$0")/common.sh"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
configure_build_test asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
  -DSECONDOGRADO_SANITIZE=ON
