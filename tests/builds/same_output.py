#!/usr/bin/env python3
"""Runs several builds of secondogrado on the same piped input and checks that their output and
exit status are byte for byte the same as the first build's.

usage: same_output.py [--count N] [--seed S] [--jobs J] NAME=COMMAND [NAME=COMMAND ...]

COMMAND is split like a shell word list, so an emulator can stand before the program
("aarch64=qemu-aarch64 -L /usr/aarch64-linux-gnu build/secondogrado"). The input: one long
session of N equations from the oracle's corpus generator (tests/oracle/corpus.py), sixty short
sessions from it with every kind of ending, and the hand-written sessions below. Each run starts
in a new session, with no controlling terminal, as a pipe run must. The builds run each session
J at a time (1 unless given).
"""

import argparse
import concurrent.futures
import os
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "oracle"))
import corpus  # noqa: E402

# The dialogue's edge cases, each in a session of its own so that each ending is reached.
EDGE = {
    # The equations where the extended precision decides the case, and their mirror images.
    "decisive": b"5\n1\n.05\n 1\n.6\n.09\n 1\n.2\n.01\n -5\n-1\n-.05\n 1\n-.6\n.09\n"
    b" 50\n10\n.5\n .05\n1\n5\n 4\n1.2\n.09\nq",
    # a asked again: zeros of every form, letters, empty and blank lines.
    "a_again": b"0\n-0\n0.0\n.0\n-.0\n0e9\n\n   \n\t\nx\nabc\ne5\n-\n.\n+\n2\n4\n2\n x",
    # Four characters exactly, the line feed left pending for the next entry.
    "four_chars": b"1234\n-123\n9e99\n 1.25\n-.05\n1e-9\n 9999\n9999\n9999\n\n",
    # Lines longer than an entry: their pieces feed the next entries and the next pass.
    "pieces": b"1234567890123\n-3\n2\n 1 2 3 4 5 6 7 8 9\n 0000000012345678\n"
    b"1\n2\n-1e-9-1e-91e-9\n \n",
    # The ends of the range of a four-character entry.
    "exponents": b"9e99\n9e99\n9e99\n 1e-9\n1e-9\n1e-9\n -9e9\n9e99\n-9e9\n 9e99\n-0\n-9e9\n"
    b" 1e-9\n9e99\n1e-9\n 9e99\n1e-9\n9e99\n -9e-9\n1e-9\n9e-9\nq",
    # Negative zeros: -b is -0 or +0, and c of either sign.
    "negative_zeros": b"1\n0\n0\n -1\n-0\n0\n 1\n-0\n-0\n 2\n-0.\n-.0\n -1\n0\n-0\n\x1b",
    # Blanks, tabs, signs, CR LF line ends, a NUL byte, bytes beyond ASCII.
    "odd_text": b"\t1\n+2\n 1\n 1\r\n-3\r\n2\r\n 1\x00\n2\n1\n \xc3\xa81\n-3\n2\n"
    b" 1,5\n0x1A\n7e+\n x",
    # The closing key: Space goes on; any other key ends, with its following bytes ignored.
    "key_escape_sequence": b"1\n-3\n2\n\x1b[A1\n-3\n2\n \n",
    "key_multibyte": b"1\n2\n1\n\xc3\xa8",
    "key_line_feed": b"1\n2\n1\n\n",
    "key_digit": b"1\n2\n1\n1\n-3\n2\n ",
    # End of input: at the key, at each prompt, within a line without its line feed.
    "eof_at_key": b"1\n-3\n2\n",
    "eof_at_a": b"",
    "eof_at_b": b"1\n",
    "eof_at_c": b"1\n-3\n",
    "eof_in_line": b"1\n-3\n2",
    "eof_after_space": b"1\n-3\n2\n ",
    "eof_a_again": b"0\n0\nx\n",
}


def sessions(count, seed):
    yield "corpus", corpus.corpus(count, seed)
    for k in range(60):
        yield "short%02d" % k, corpus.corpus(1 + k % 3, seed + 1 + k)
    yield from EDGE.items()


def run(command, inp):
    with open(inp, "rb") as fin:
        # start_new_session: setsid in the child, so there is no controlling terminal.
        p = subprocess.run(command, stdin=fin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           start_new_session=True, timeout=1200)
    return p.returncode, p.stdout


def first_difference(x, y):
    n = min(len(x), len(y))
    for i in range(n):
        if x[i] != y[i]:
            return i
    return n


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=100000, help="equations in the long session")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=1, help="builds run at once")
    ap.add_argument("builds", nargs="+", metavar="NAME=COMMAND")
    args = ap.parse_args()
    builds = []
    for b in args.builds:
        name, _, cmd = b.partition("=")
        builds.append((name, shlex.split(cmd)))

    failed = []
    total = 0
    with tempfile.TemporaryDirectory() as tmp, \
            concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        inp = os.path.join(tmp, "in")
        for name, data in sessions(args.count, args.seed):
            total += 1
            with open(inp, "wb") as f:
                f.write(data)
            results = list(pool.map(lambda b: run(b[1], inp), builds))
            ref_name, ref = builds[0][0], results[0]
            ok = ref[0] == 0
            if not ok:
                print("%s: %s exits with status %d" % (name, ref_name, ref[0]))
            for (other_name, _), got in zip(builds[1:], results[1:]):
                if got == ref:
                    continue
                ok = False
                at = first_difference(ref[1], got[1])
                print("%s: %s differs from %s (status %d, %d; output %d, %d bytes, first "
                      "difference at byte %d)" % (name, other_name, ref_name, ref[0], got[0],
                                                  len(ref[1]), len(got[1]), at))
                print("  %s: %r" % (ref_name, ref[1][max(0, at - 120):at + 60]))
                print("  %s: %r" % (other_name, got[1][max(0, at - 120):at + 60]))
            if not ok:
                failed.append(name)
    print("%d sessions, %d equations in the long one, through %s"
          % (total, args.count, ", ".join(n for n, _ in builds)))
    print("same_output: %d passed, %d failed" % (total - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
