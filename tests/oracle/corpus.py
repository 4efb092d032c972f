#!/usr/bin/env python3
"""Deterministic piped input for secondogrado: --count equations, each closed by a Space key,
except the last, which ends with another key or with end of input (sometimes after a started,
incomplete equation).

The equations mix random coefficients of every four-character form with the dialogue's edge
cases: a asked again (0, letters, empty lines), four-character entries that leave the LF
pending, longer lines whose pieces feed the next entries and the next pass, CR LF line ends,
leading blanks and tabs, commas, inf/nan/hex, and many equations whose discriminant is 0 in
exact decimal arithmetic, so that the extended precision decides the case.

The same --count and --seed give the same bytes on every platform and Python 3 version: only
Random.random() is drawn from (its sequence is fixed for a given integer seed).
"""

import argparse
import os
import random
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dialogue_model as model  # noqa: E402  (line-buffer simulation and conversion)


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)

    def below(self, n):
        return int(self.r.random() * n)

    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return seq[self.below(len(seq))]

    def digits(self, n):
        return "".join(self.pick("0123456789") for _ in range(n))

    def nz_digits(self, n):
        return self.pick("123456789") + self.digits(n - 1)

    # --- coefficient texts of at most four characters --------------------------------------

    def sign(self):
        x = self.r.random()
        return "-" if x < 0.35 else "+" if x < 0.4 else ""

    def integer(self):
        s = self.sign()
        n = 1 + self.below(4 - len(s))
        body = self.digits(n) if self.chance(0.1) else self.nz_digits(n)
        return s + body

    def decimal(self):
        s = self.sign()
        room = 4 - len(s)
        total = 2 + self.below(room - 1)  # digits and the point, 2..room characters
        ndig = total - 1
        point = self.below(ndig + 1)  # digits before the point
        return s + self.digits(point) + "." + self.digits(ndig - point)

    def exponent(self):
        s = self.sign() if self.chance(0.5) else ""
        e = self.pick("eeeeE")
        form = self.below(6)
        if form == 0:
            txt = self.nz_digits(1) + e + self.pick(["99", "98", "90", "50", "10", "9", "-9", "-8"])
        elif form == 1:
            txt = self.nz_digits(1) + e + self.pick(["-", "+", ""]) + self.nz_digits(1)
        elif form == 2:
            txt = self.nz_digits(1) + e + self.digits(2)
        elif form == 3:
            txt = "." + self.nz_digits(1) + e + self.nz_digits(1)
        elif form == 4:
            txt = self.nz_digits(2) + e + self.nz_digits(1)
        else:
            txt = self.nz_digits(1) + e + "-" + self.nz_digits(1)
        if len(s) + len(txt) > 4:
            s = ""
        return s + txt

    ZEROS = ["0", "-0", "+0", "0.0", "-0.0", ".0", "-.0", "0.", "00", "0e5", "-0e9", "0000"]

    def zero(self):
        return self.pick(self.ZEROS)

    NOT_NUMBERS = ["", "x", "a", "inf", "nan", "-inf", "INF", "NaN", "+", "-", ".", "-.", "e5",
                   "E", ".e1", "-e1", "q", "\x0b1", "\x0c2", " ", "\t", " x", "i", "n", "abc"]

    def not_number(self):
        return self.pick(self.NOT_NUMBERS)

    ODD = ["3x", "1,5", "7e", "7e+", "7e-", "2.5e", "0x1A", "0x10", "0X1", "1,25", "-1,5",
           " 123", "\t123", "\t-1", "  -9", " \t.5", "1.5.", "1e-", "1..2", "12-3", "1+2",
           "1\r2", "4 4", "1e+9", "9E99", "1e-9", "-1e9", ".5e9", "5.e1", "1.e1", "-.5e"]

    def odd(self):
        return self.pick(self.ODD)

    def coefficient(self):
        x = self.r.random()
        if x < 0.3:
            return self.integer()
        if x < 0.6:
            return self.decimal()
        if x < 0.85:
            return self.exponent()
        if x < 0.9:
            return self.zero()
        if x < 0.97:
            return self.odd()
        return self.not_number()

    def long_line(self):
        x = self.below(6)
        if x == 0:
            return self.pick(["2.5e1", "1.5e-3", "-1.25e2", "123456", "0.0001", "3.14159",
                              "1e100", "-0.001", "99999999", "1.000001", "00001", "   1.5"])
        if x == 1:
            return self.digits(5 + self.below(12))
        if x == 2:  # pieces that read as 0 before a number
            return "0" * (4 * (1 + self.below(3))) + self.coefficient()
        if x == 3:
            return "".join(self.coefficient().ljust(4, " ") for _ in range(2 + self.below(3)))
        if x == 4:
            return self.coefficient() + " " * (1 + self.below(6)) + self.coefficient()
        return "".join(self.pick("0123456789.-+eE ,x\t") for _ in range(5 + self.below(10)))

    # --- equations whose discriminant is 0 in exact decimal arithmetic ----------------------

    def fit(self, n, e, negative):
        """A text of at most four characters for (-1)**negative * n * 10**e, or None."""
        while n and n % 10 == 0:
            n //= 10
            e += 1
        s = "-" if negative else ("+" if self.chance(0.05) else "")
        room = 4 - len(s)
        cands = []
        ds = str(n)
        if e >= 0:
            cands.append(ds + "0" * e)
        else:
            if len(ds) > -e:
                cands.append(ds[:e] + "." + ds[e:])
            else:
                frac = "0" * (-e - len(ds)) + ds
                cands.append("." + frac)
                cands.append("0." + frac)
        cands.append(ds + self.pick("eeeE") + str(e))
        if len(ds) > 1:  # one digit before the point in the mantissa
            cands.append(ds[0] + "." + ds[1:] + "e" + str(e + len(ds) - 1))
        cands = [c for c in cands if len(c) <= room]
        if not cands:
            return None
        return s + self.pick(cands)

    def degenerate(self, perturb=False):
        """a = g u^2 10^i, c = g v^2 10^j, b = 2 g u v 10^((i+j)/2): b^2 = 4ac exactly."""
        for _ in range(40):
            g = self.pick([1, 1, 1, 2, 3, 5, 5, 6, 7])
            u = 1 + self.below(9 if self.chance(0.3) else 3)
            v = 1 + self.below(9 if self.chance(0.3) else 3)
            big = self.chance(0.15)
            i = self.below(190) - 95 if big else self.below(9) - 6
            j = (self.below(190) - 95 if big else self.below(9) - 6)
            if (i + j) % 2:
                j += 1
            na, nc, nb = g * u * u, g * v * v, 2 * g * u * v
            neg_ac = self.chance(0.3)
            if perturb:
                which = self.below(3)
                delta = self.pick([1, -1])
                if which == 0:
                    na += delta
                elif which == 1:
                    nb += delta
                else:
                    nc += delta
                if 0 in (na, nb, nc):
                    continue
            ta = self.fit(na, i, neg_ac)
            tb = self.fit(nb, (i + j) // 2, self.chance(0.5))
            tc = self.fit(nc, j, neg_ac)
            if ta and tb and tc:
                return [ta, tb, tc]
        return self.pick(self.HARD)

    HARD = [["5", "1", ".05"], ["1", ".6", ".09"], ["1", ".2", ".01"], ["1", "2", "1"],
            ["1", "0", "0"], ["1", "-3", "2"], ["1", "0", "1"], ["-1", "0", "4"],
            [".5", "1", ".5"], ["50", "1", ".005"], [".05", "1", "5"], ["2.5", "1", ".1"],
            ["5e9", "1e9", "5e7"], ["-5", "1", "-.05"], ["1", "-.2", ".01"], [".01", ".2", "1"],
            ["4", "1.2", ".09"], ["9", ".6", ".01"], ["1e-9", "2e-9", "1e-9"],
            ["9e99", "6e99", "1e99"], ["1e99", "2e99", "1e99"], ["3", ".6", ".03"]]

    # --- one equation -------------------------------------------------------------------------

    def line_end(self):
        return "\r\n" if self.chance(0.05) else "\n"

    def decorate(self, text):
        if len(text) <= 3 and self.chance(0.04):
            text = self.pick([" ", "\t"]) + text
        return text

    def plan(self):
        """The lines meant for a, b and c (the entries may take them otherwise when pieces of
        an earlier line are still pending)."""
        x = self.r.random()
        if x < 0.5:
            coefs = [self.coefficient() for _ in range(3)]
        elif x < 0.72:
            coefs = self.degenerate()
        elif x < 0.82:
            coefs = self.degenerate(perturb=True)
        elif x < 0.87:
            coefs = list(self.pick(self.HARD))
        else:
            coefs = [self.coefficient() for _ in range(3)]
            coefs[self.below(3)] = self.long_line()
        lines = [self.decorate(t) for t in coefs]
        if self.chance(0.1):  # a asked again first
            lines[0:0] = [self.pick([self.zero, self.not_number, self.not_number])()
                          for _ in range(1 + self.below(3))]
        return [t + self.line_end() for t in lines]

    def filler(self, for_a, tries):
        if for_a and tries > 3:
            return self.nz_digits(1) + "\n"
        return self.coefficient() + self.line_end()


def equation(gen, inp, out):
    """Appends the lines of one whole pass to `out`, tracking the shared line buffer in `inp`
    (a model.LineInput whose data is never read: lines are pushed into `pending` by hand)."""
    plan = gen.plan()
    for k in "abc":
        tries = 0
        while True:
            if not inp.pending:
                line = plan.pop(0) if plan else gen.filler(k == "a", tries)
                out.append(line)
                b = line.encode("ascii")
                inp.pending = b[:-2] + b"\n" if b.endswith(b"\r\n") else b
            v = model.convert(inp.take())
            tries += 1
            if k != "a" or v[1] != 0:
                break


def completes(pending, lines):
    """Whether these lines, after what is pending, give a whole pass."""
    inp = model.LineInput("".join(lines).encode("ascii"))
    inp.pending = pending
    for k in "abc":
        while True:
            ins = inp.take()
            if ins is None:
                return False
            if k != "a" or model.convert(ins)[1] != 0:
                break
    return True


OTHER_KEYS = ["q", "\n", "\x1b", "x", "0", "1", "\r", "\t", "\x1b[A", "\x1bOP", "\x00", "S"]


def corpus(count, seed):
    gen = Gen(seed)
    inp = model.LineInput(b"")
    out = []
    for n in range(count):
        equation(gen, inp, out)
        if n + 1 < count:
            out.append(" ")
    ending = gen.below(6)
    if ending == 0:
        pass  # end of input at the key
    elif ending == 1:  # the last line without its LF
        if out and out[-1].endswith("\n") and not out[-1].endswith("\r\n"):
            out[-1] = out[-1][:-1]
    elif ending == 2:
        out.append(gen.pick(OTHER_KEYS))
    elif ending == 3:  # another key, then input that must be ignored
        out.append(gen.pick(OTHER_KEYS) + "1\n-3\n2\n \n")
    elif ending == 4:  # Space, then end of input at a prompt
        out.append(" ")
    else:  # Space, then an equation cut short
        lines = gen.plan()[: 1 + gen.below(2)]
        while lines and completes(inp.pending, lines):
            lines.pop()
        out.append(" " + "".join(lines))
    return "".join(out).encode("ascii")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=1000, help="number of whole equations")
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    sys.stdout.buffer.write(corpus(args.count, args.seed))


if __name__ == "__main__":
    main()
