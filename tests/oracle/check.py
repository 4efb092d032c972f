#!/usr/bin/env python3
"""Compares secondogrado's piped runs with the exact model.

  check.py run PROGRAM [--count N] [--seed S] [--input FILE] [--wrapper CMD]
      Pipes a corpus (or FILE) into PROGRAM with no controlling terminal and compares its
      output and exit status with the model's.
  check.py expect [--count N] [--seed S] [--input FILE]
      Writes the model's output for that input to stdout.
  check.py compare OUT1 OUT2 [--count N] [--seed S] [--input FILE]
      Compares two saved outputs (for example of two builds); with the input they came from,
      the first differing pass is shown with its input.

On a mismatch the first differing equation is printed (its input, then both outputs) and
the exit status is 1.
"""

import argparse
import os
import shlex
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402
import dialogue_model as model  # noqa: E402


def load_input(args):
    if args.input:
        with open(args.input, "rb") as f:
            return f.read()
    return corpus.corpus(args.count, args.seed)


def first_difference(x, y):
    n = min(len(x), len(y))
    lo, hi = 0, n
    while lo < hi:  # binary search over equal prefixes, fast on long outputs
        mid = (lo + hi) // 2
        if x[lo:mid + 1] == y[lo:mid + 1]:
            lo = mid + 1
        else:
            hi = mid
    return lo if lo < n or len(x) != len(y) else None


def split_passes(out):
    """Output of each pass, cut where each banner starts."""
    starts, i = [], out.find(model.BANNER)
    while i >= 0:
        starts.append(i)
        i = out.find(model.BANNER, i + 1)
    if not starts or starts[0] != 0:
        starts.insert(0, 0)
    return [out[s:e] for s, e in zip(starts, starts[1:] + [len(out)])]


def pass_index(out, offset):
    return max(0, out.count(model.BANNER, 0, offset + 1) - 1)


def describe_input(data, p):
    lines = data[p.in_start:p.in_end]
    return ("  carried from the previous pass: %r\n  lines and key taken: %r"
            % (p.carried, lines))


def report(label1, out1, label2, out2, data):
    """Prints the first differing pass; returns True when the outputs are equal."""
    at = first_difference(out1, out2)
    if at is None:
        return True
    i = pass_index(out1, at)
    print("MISMATCH at output byte %d, in pass %d (counted from 1)" % (at, i + 1))
    if data is not None:
        passes = model.run(data)[2]
        if i < len(passes):
            print("input of that pass:\n" + describe_input(data, passes[i]))
    p1, p2 = split_passes(out1), split_passes(out2)
    for label, ps in ((label1, p1), (label2, p2)):
        print("%s:\n  %r" % (label, ps[i] if i < len(ps) else b"(no such pass)"))
    return False


def run_program(cmd, data, timeout, keep_locale):
    env = dict(os.environ)
    if not keep_locale:
        # The C locale: the degree sign and the superscript two are written in UTF-8.
        for k in [k for k in env if k.startswith("LC_")] + ["LANG", "LANGUAGE"]:
            env.pop(k, None)
        env["LC_ALL"] = "C"
    env.setdefault("WINEDEBUG", "-all")  # wine's own notes on stderr are not the program's
    # A new session has no controlling terminal, so the program cannot reach one.
    return subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, timeout=timeout, start_new_session=True)


def cmd_run(args):
    data = load_input(args)
    expected, status, _ = model.run(data)
    cmd = shlex.split(args.wrapper) + [args.program] if args.wrapper else [args.program]
    got = run_program(cmd, data, args.timeout, args.keep_locale)
    out = got.stdout.replace(b"\r\n", b"\n") if args.crlf else got.stdout
    ok = report("expected", expected, "program", out, data)
    if got.returncode != status:
        print("exit status %d, expected %d" % (got.returncode, status))
        ok = False
    if got.stderr:
        print("unexpected standard error output: %r" % got.stderr[:2000])
        ok = False
    if ok:
        print("ok: %d bytes of input, %d of output, equal to the model"
              % (len(data), len(expected)))
    return 0 if ok else 1


def cmd_expect(args):
    sys.stdout.buffer.write(model.run(load_input(args))[0])
    return 0


def cmd_compare(args):
    with open(args.out1, "rb") as f:
        out1 = f.read()
    with open(args.out2, "rb") as f:
        out2 = f.read()
    if args.crlf:
        out1, out2 = out1.replace(b"\r\n", b"\n"), out2.replace(b"\r\n", b"\n")
    data = load_input(args) if (args.input or args.count is not None) else None
    if not report(args.out1, out1, args.out2, out2, data):
        return 1
    print("ok: equal, %d bytes" % len(out1))
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog=__doc__.split("\n", 2)[2])
    sub = ap.add_subparsers(dest="mode", required=True)

    def source(p, count_default):
        p.add_argument("--count", type=int, default=count_default,
                       help="equations in the generated corpus")
        p.add_argument("--seed", type=int, default=1, help="seed of the generated corpus")
        p.add_argument("--input", help="a file of input bytes instead of a generated corpus")

    p = sub.add_parser("run", help="run PROGRAM and compare it with the model")
    p.add_argument("program")
    source(p, 20000)
    p.add_argument("--wrapper", help="command to start the program with (e.g. an emulator)")
    p.add_argument("--timeout", type=float, default=1800)
    p.add_argument("--keep-locale", action="store_true", help="do not force LC_ALL=C")
    p.add_argument("--crlf", action="store_true", help="read CR LF in the output as LF")
    p.set_defaults(func=cmd_run)

    p = sub.add_parser("expect", help="write the model's output")
    source(p, 20000)
    p.set_defaults(func=cmd_expect)

    p = sub.add_parser("compare", help="compare two output files")
    p.add_argument("out1")
    p.add_argument("out2")
    source(p, None)
    p.add_argument("--crlf", action="store_true", help="read CR LF as LF in both")
    p.set_defaults(func=cmd_compare)

    args = ap.parse_args()
    sys.exit(args.func(args))


if __name__ == "__main__":
    main()
