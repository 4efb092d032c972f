#!/usr/bin/env bash
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer: both targets at once, each for
# a bounded time (FUZZ_SECONDS, 60 by default) from the seed corpus in tests/fuzz/corpus. New
# inputs go to the build directory, never into the repository; an input that fails is kept there
# and shown.
source "$(dirname "$0")/common.sh"
seconds=${FUZZ_SECONDS:-60}
dir=build-ci/fuzz
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
configure fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DSECONDOGRADO_SANITIZE=ON -DSECONDOGRADO_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
build fuzz --target fuzz_entry fuzz_dialogue

# The entry takes at most four characters; longer texts are tried too, as the oracle holds for
# any text.
declare -A max_len=([entry]=16 [dialogue]=4096)
# fuzz T: one target for the time given; its log in the build directory.
fuzz() {
  local t=$1
  mkdir -p "$dir/corpus-$t" "$dir/artifacts"
  "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${max_len[$t]}" -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" \
    "$dir/corpus-$t" "tests/fuzz/corpus/$t" 2>"$dir/fuzz_$t.log"
}

# Both targets at once (each one process on one core), then each one's result.
echo "--- fuzz_entry and fuzz_dialogue for ${seconds}s"
declare -A pid
for t in entry dialogue; do
  fuzz $t &
  pid[$t]=$!
done
failed=0
for t in entry dialogue; do
  if ! wait "${pid[$t]}"; then
    echo "--- fuzz_$t failed:"
    tail -n 60 "$dir/fuzz_$t.log"
    for f in "$dir/artifacts/$t-"*; do
      [ -e "$f" ] && { echo "failing input $f:"; od -c "$f" | head -n 20; }
    done
    failed=1
    continue
  fi
  echo "--- fuzz_$t"
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$dir/fuzz_$t.log" || true
done
exit $failed
