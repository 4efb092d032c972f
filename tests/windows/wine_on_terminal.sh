#!/bin/sh
# Runs a Windows program under wine on a terminal, for the screen tests:
#
#     wine_on_terminal.sh PROGRAM [ARGS...]     (the wine loader in SECONDOGRADO_WINE_LOADER)
#
# Under load wine now and then fails to start a program on a terminal at all: it ends with
# status 1, nothing on the screen and nothing on standard error, where the program itself never
# ends with 1 without saying why there. That one case is wine's: the program is started again,
# at most twice, and each start again is counted in the file SECONDOGRADO_WINE_RESTARTS names.
# Any other ending is the program's own and is passed on as it is. Standard error is kept in a
# file meanwhile and written out once the program has ended.
err=$(mktemp "${TMPDIR:-/tmp}/secondogrado-wine-XXXXXX") || exit 125
attempt=1
while :; do
  "$SECONDOGRADO_WINE_LOADER" "$@" 2>"$err"
  status=$?
  if [ "$status" -ne 1 ] || [ -s "$err" ] || [ "$attempt" -ge 3 ]; then
    cat "$err" >&2
    rm -f "$err"
    exit "$status"
  fi
  if [ -n "${SECONDOGRADO_WINE_RESTARTS:-}" ]; then
    echo "${1##*/} on a terminal" >>"$SECONDOGRADO_WINE_RESTARTS"
  fi
  attempt=$((attempt + 1))
done
