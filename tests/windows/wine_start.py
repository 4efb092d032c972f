#!/usr/bin/env python3
"""Runs a Windows program under wine, as ctest's emulator for the Windows build's tests.

    wine_start.py WINE PROGRAM [ARGS...]

Under load wine now and then fails to start a program at all: it ends with a failing status
before the program has written a byte. Every program the Windows build runs under wine writes to
its standard output first thing (GoogleTest's banner, the dialogue's), so that one case, a
failing status with standard output empty, is wine's, not the program's: it is started again,
at most twice, and the harness says so on standard error and counts it in the file that
SECONDOGRADO_WINE_RESTARTS names (one line per start again). Any other ending, a failure among
them, is the program's own and is passed on as it is: a program that ran is never run again.
"""
import os
import subprocess
import sys
import threading

ATTEMPTS = 3


def forward(src, dst, seen):
    while True:
        chunk = os.read(src.fileno(), 65536)
        if not chunk:
            return
        seen.append(len(chunk))
        dst.write(chunk)
        dst.flush()


def run_once(cmd, data):
    p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    out, err = [], []
    threads = [threading.Thread(target=forward, args=(p.stdout, sys.stdout.buffer, out)),
               threading.Thread(target=forward, args=(p.stderr, sys.stderr.buffer, err))]
    for t in threads:
        t.start()
    try:
        p.stdin.write(data)
    except BrokenPipeError:
        pass
    p.stdin.close()
    for t in threads:
        t.join()
    return p.wait(), sum(out)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: wine_start.py WINE PROGRAM [ARGS...]")
    cmd = sys.argv[1:]
    # Each start needs the same input, so it is read whole first.
    data = b"" if sys.stdin is None or sys.stdin.isatty() else sys.stdin.buffer.read()
    for attempt in range(1, ATTEMPTS + 1):
        status, written = run_once(cmd, data)
        if status == 0 or written > 0 or attempt == ATTEMPTS:
            break
        sys.stderr.write("wine_start: wine did not start %s (status %d, no output); starting it "
                         "again (%d of %d)\n" % (cmd[1], status, attempt + 1, ATTEMPTS))
        sys.stderr.flush()
        log = os.environ.get("SECONDOGRADO_WINE_RESTARTS")
        if log:
            with open(log, "a") as f:
                f.write("%s %s\n" % (os.path.basename(cmd[1]), " ".join(cmd[2:])))
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
