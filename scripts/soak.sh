#!/usr/bin/env bash
# Long runs: the program solves 100 and then 100,000 equations in one process through a pipe,
# with no terminal. Both runs must show every pass and end with status 0, and have the same open
# descriptors and the same peak resident size within a few pages, both read in /proc while the
# program waits for the key after its last pass (the exit path's own pages would only add noise).
#
#   scripts/soak.sh PROGRAM [PASSES]     (PASSES: 100000 unless given)
set -euo pipefail
prog=$(realpath "$1")
long=${2:-100000}
short=100
tolerance_kib=16 # four pages
deadline=300     # seconds; only a stuck run gets near it

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Address randomisation changes how many pages of the libraries get mapped: off where allowed.
norand=(setarch "$(uname -m)" -R)
"${norand[@]}" true 2>/dev/null || norand=()

# One pass's output, for the size the program has written when it waits after pass n.
pass_bytes=$(printf '1\n-3\n2\n' | setsid "$prog" | wc -c)

# Runs n passes; the input stays open until the descriptors are counted, then ends at the key.
# Prints "peak_rss_kib fds".
soak() {
  local n=$1 gate=$work/gate.$1 out=$work/out.$1
  mkfifo "$gate"
  : >"$out"
  ( awk -v n="$n" 'BEGIN { printf "1\n-3\n2\n"; for (i = 1; i < n; i++) printf " 1\n-3\n2\n" }'
    cat "$gate" >/dev/null ) |
    setsid "${norand[@]}" "$prog" >"$out" &
  local job=$! pid waited=0
  local want=$((n * pass_bytes))
  # The program's size of output tells where it is: all n passes shown, the key awaited.
  while [ "$(stat -c %s "$out")" -lt "$want" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt $((deadline * 10)) ] || { echo "soak: $n passes not done in ${deadline}s" >&2; exit 1; }
  done
  # setsid runs the program in its own process, or in a child where it had to fork.
  pid=$job
  [ "$(readlink "/proc/$pid/exe")" = "$prog" ] || pid=$(pgrep -P "$job")
  local fds hwm
  fds=$(ls "/proc/$pid/fd" | wc -l)
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  echo >"$gate"
  local status=0
  wait "$job" || status=$?
  [ "$status" -eq 0 ] || { echo "soak: exit status $status after $n passes" >&2; exit 1; }
  local passes
  passes=$(grep -c '^s2=2\.000000$' "$out")
  [ "$passes" -eq "$n" ] || { echo "soak: $passes passes shown of $n" >&2; exit 1; }
  echo "$hwm $fds"
}

read -r rss_short fds_short < <(soak $short)
read -r rss_long fds_long < <(soak "$long")
echo "after $short passes: peak RSS $rss_short KiB, $fds_short open descriptors"
echo "after $long passes: peak RSS $rss_long KiB, $fds_long open descriptors"
[ "$fds_long" -eq "$fds_short" ] || { echo "soak: descriptors grew" >&2; exit 1; }
[ $((rss_long - rss_short)) -le $tolerance_kib ] ||
  { echo "soak: peak RSS grew by $((rss_long - rss_short)) KiB" >&2; exit 1; }
echo "soak: same descriptors, peak RSS within ${tolerance_kib} KiB"
