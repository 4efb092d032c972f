"""Checks the exact model against the documented worked examples and edge cases (never
against the program), so that the oracle itself can be trusted."""

import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402
import dialogue_model as m  # noqa: E402

HEAD = m.BANNER
MENU = m.MENU
POS = m.TEXT_DPOS
ZERO = m.TEXT_D0
NEG = m.TEXT_DNEG


def f(x):
    return m.from_float(x)


def value(x):
    return m.to_float(x)


def exact(x):
    return (-1 if x[0] else 1) * Fraction(x[1]) * Fraction(2) ** x[2]


def is_neg_zero(x):
    return x[1] == 0 and x[0] == 1


class Arithmetic(unittest.TestCase):
    def test_cases(self):
        # a, b, c, d shown, case, s1 shown, s2 shown
        table = [
            (1, -3, 2, "1.000000", "+", "1.000000", "2.000000"),
            (1, 2, 1, "0.000000", "0", "-1.000000", None),
            (1, 0, 0, "0.000000", "0", "0.000000", None),
            (1, 0, 1, "-4.000000", "-", None, None),
            (-1, 0, 4, "16.000000", "+", "2.000000", "-2.000000"),
            (5, 1, .05, "0.000000", "-", None, None),
            (1, .6, .09, "0.000000", "-", None, None),
            (1, .2, .01, "0.000000", "+", "-0.100000", "-0.100000"),
        ]
        for a, b, c, d_txt, case, s1, s2 in table:
            with self.subTest(a=a, b=b, c=c):
                d, got_case, sol_a, sol_b = m.solve(f(a), f(b), f(c))
                self.assertEqual(m.show(d).decode(), d_txt)
                self.assertEqual(got_case, case)
                self.assertEqual(s1, sol_a and m.show(sol_a).decode())
                self.assertEqual(s2, sol_b and m.show(sol_b).decode())

    def test_extended_precision_decides_the_case(self):
        d = value(m.solve(f(5), f(1), f(.05))[0])
        self.assertAlmostEqual(d / -5.55e-17, 1, delta=0.01)
        # In doubles throughout, t3 would be exactly 1 and d exactly 0.
        self.assertEqual(4.0 * 5.0 * 0.05, 1.0)
        d = value(m.solve(f(1), f(.6), f(.09))[0])
        self.assertAlmostEqual(d / -1.33e-17, 1, delta=0.01)
        d, _, sol_a, sol_b = m.solve(f(1), f(.2), f(.01))
        self.assertAlmostEqual(value(d) / 3.61e-18, 1, delta=0.01)
        self.assertAlmostEqual((value(sol_a) + 0.1) / -9.5e-10, 1, delta=0.01)
        self.assertAlmostEqual((value(sol_b) + 0.1) / 9.5e-10, 1, delta=0.01)

    def test_signs_of_zero(self):
        self.assertTrue(is_neg_zero(m.solve(f(1), f(0), f(0))[2]))  # m = -0, r = 0
        self.assertEqual(m.solve(f(1), f(0), f(0))[0], (0, 0, 0))  # d = +0
        self.assertEqual(m.add(f(-0.0), f(-0.0)), (1, 0, 0))
        self.assertEqual(m.add(f(-0.0), f(0.0)), (0, 0, 0))
        self.assertEqual(m.sub(f(3.0), f(3.0)), (0, 0, 0))
        self.assertTrue(is_neg_zero(m.sqrt(f(-0.0))))
        self.assertTrue(is_neg_zero(m.div(f(0.0), f(-2.0))))

    def test_rounding_to_64_bits_then_to_53(self):
        one = (0, 1, 0)
        # 1 + 2^-64 is a tie at 64 bits: to even, so 1.
        self.assertEqual(exact(m.add(one, (0, 1, -64))), 1)
        # 1 + 3 * 2^-64 is a tie to the odd neighbour: up to 1 + 2^-62.
        self.assertEqual(exact(m.add(one, (0, 3, -64))), 1 + Fraction(1, 2**62))
        # A value that sits just above a double tie only because of the 64-bit rounding:
        # 1 + 2^-53 + 2^-70 rounds to 1 + 2^-53 at 64 bits, then to even (1) as a double.
        x = m.add(m.add(one, (0, 1, -53)), (0, 1, -70))
        self.assertEqual(value(m.to_double(x)), 1.0)
        # sqrt is correctly rounded: sqrt(2) at 64 bits.
        r = m.sqrt(f(2.0))
        self.assertEqual(exact(r), Fraction(0xB504F333F9DE6484, 2**63))
        # Division: 1/3 at 64 bits is 0xAAAA...AAAB * 2^-65.
        self.assertEqual(exact(m.div(one, f(3.0))), Fraction(0xAAAAAAAAAAAAAAAB, 2**65))

    def test_large_values_stay_finite(self):
        d, case, sol_a, sol_b = m.solve(f(1e-9), f(9e99), f(-9e99))
        self.assertEqual(case, "+")
        self.assertTrue(math.isfinite(value(sol_a)) and math.isfinite(value(sol_b)))


class Display(unittest.TestCase):
    def test_table(self):
        table = [
            (0.0, "0.000000"), (-0.0, "0.000000"), (1.0, "1.000000"), (-1.5, "-1.500000"),
            (0.0078125, "0.007812"),  # 1/128: exactly halfway, to even (down)
            (0.0234375, "0.023438"),  # 3/128: exactly halfway, to even (up)
            (-0.0078125, "-0.007812"),
            (2.5e-7, "0.000000"), (-4e-7, "0.000000"),
            (-5e-7, "0.000000"),  # the double is a little below 5e-7
            (-6e-7, "-0.000001"), (0.1, "0.100000"), (1 / 3, "0.333333"),
            (2.0**70, "1180591620717411303424.000000"),
            (1e22, "10000000000000000000000.000000"),
            (123456.7890125, "123456.789012"),  # the double lies below the decimal tie
        ]
        for x, text in table:
            with self.subTest(x=x):
                self.assertEqual(m.show(f(x)).decode(), text)


class Entry(unittest.TestCase):
    def test_conversion(self):
        table = [
            (b"2\n", 2.0), (b"-3\n", -3.0), (b".05\n", 0.05), (b"\n", 0.0), (b"x\n", 0.0),
            (b"3x\n", 3.0), (b"1,5\n", 1.0), (b"1e9\n", 1e9), (b"7e\n", 7.0),
            (b"-2.5", -2.5), (b"2.5e", 2.5), (b"inf\n", 0.0), (b"nan\n", 0.0),
            (b"0x1A", 0.0), (b" 123", 123.0), (b"\t12\n", 12.0), (b"+5\n", 5.0),
            (b"-\n", 0.0), (b".\n", 0.0), (b"e5\n", 0.0), (b"-.e1", 0.0), (b"5.e1", 50.0),
            (b".5e1", 5.0), (b"1e-\n", 1.0), (b"1e+5", 1e5), (b"1E5\n", 1e5),
            (b"9e99", 9e99), (b"1e-9", 1e-9), (b"\x0b1\n", 0.0), (b"1\r2\n", 1.0),
            (b"0.1\n", 0.1), (b"1.5.", 1.5),
        ]
        for ins, x in table:
            with self.subTest(ins=ins):
                self.assertEqual(value(m.convert(ins)), x)
        self.assertTrue(is_neg_zero(m.convert(b"-0\n")))
        self.assertTrue(is_neg_zero(m.convert(b"-0.0")))
        self.assertFalse(is_neg_zero(m.convert(b"0\n")))

    def test_line_buffer(self):
        # typed lines -> the entries taken, one after the other
        table = [
            (b"2\n", [b"2\n"]),
            (b"-2.5\n", [b"-2.5", b"\n"]),
            (b"2.5e1\n", [b"2.5e", b"1\n"]),
            (b"123456789\n", [b"1234", b"5678", b"9\n"]),
            (b"1\r\n-2.5\r\n", [b"1\n", b"-2.5", b"\n"]),
            (b"1234\r\n", [b"1234", b"\n"]),
            (b"\n\n", [b"\n", b"\n"]),
            (b"7", [b"7"]),  # a last line without its LF is still a line
            # Four characters, not bytes: a UTF-8 sequence is one, never split.
            ("€12\n".encode(), ["€12\n".encode()]),
            ("1€€€€\n".encode(), ["1€€€".encode(), "€\n".encode()]),
            # Bytes of no character are one each.
            (b"\x80\x80\x80\x80\x80\n", [b"\x80\x80\x80\x80", b"\x80\n"]),
            # A lead byte with one of its two continuation bytes is one character.
            (b"\xe2\x82" b"123\n", [b"\xe2\x82" b"123", b"\n"]),
        ]
        for data, entries in table:
            with self.subTest(data=data):
                inp = m.LineInput(data)
                self.assertEqual([inp.take() for _ in entries], entries)
                self.assertIsNone(inp.take())


def pass_out(middle):
    return HEAD + middle + MENU


class Dialogue(unittest.TestCase):
    def test_runs(self):
        example = b"d=1.000000" + POS + b"\ns1=1.000000\ns2=2.000000"
        table = [
            ("worked example", b"1\n-3\n2\n\x1b", pass_out(b"a:b:c:" + example)),
            ("end of input as the key", b"1\n-3\n2\n", pass_out(b"a:b:c:" + example)),
            ("Enter as the key", b"1\n-3\n2\n\n", pass_out(b"a:b:c:" + example)),
            ("CR LF lines", b"1\r\n-3\r\n2\r\n", pass_out(b"a:b:c:" + example)),
            ("last line without LF", b"1\n-3\n2", pass_out(b"a:b:c:" + example)),
            ("repeated root", b"1\n2\n1\nq",
             pass_out(b"a:b:c:d=0.000000" + ZERO + b"\ns1=s2=-1.000000")),
            ("complex", b"1\n0\n1\n", pass_out(b"a:b:c:d=-4.000000" + NEG)),
            ("a asked again", b"0\nx\n\n-0\n1\n0\n0\n",
             pass_out(b"a:a:a:a:a:b:c:d=0.000000" + ZERO + b"\ns1=s2=0.000000")),
            ("4-char c leaves the LF", b"1\n2\n-2.5\n",
             pass_out(b"a:b:c:d=14.000000" + POS
                      + b"\ns1=-2.870829\ns2=0.870829")),
            ("4-char b: c takes the LF", b"1\n-2.5\n9\n",
             pass_out(b"a:b:c:d=6.250000" + POS + b"\ns1=0.000000\ns2=2.500000")),
            ("pending into the next pass", b"1\n-3\n2.5e1\n -3\n2\nq",
             pass_out(b"a:b:c:d=-1.000000" + NEG)
             + pass_out(b"a:b:c:" + example)),
            ("4-char c, then Space: a takes the LF", b"1\n-3\n2.25\n 1\n-3\n2\n",
             pass_out(b"a:b:c:d=0.000000" + ZERO + b"\ns1=s2=1.500000")
             + pass_out(b"a:a:b:c:" + example)),
            ("other key ignores the rest", b"1\n-3\n2\nx1\n-3\n2\n ",
             pass_out(b"a:b:c:" + example)),
            ("empty input", b"", HEAD + b"a:\n"),
            ("end at b", b"1\n", HEAD + b"a:b:\n"),
            ("end at c after a 4-char a", b"0\n-2.5\n", HEAD + b"a:a:b:c:\n"),
            ("last line of 4 chars, no LF", b"0\n-2.5", HEAD + b"a:a:b:\n"),
            ("end while a is 0", b"0\n\n", HEAD + b"a:a:a:\n"),
            ("Space, then end", b"1\n0\n1\n ", pass_out(b"a:b:c:d=-4.000000" + NEG)
             + HEAD + b"a:\n"),
        ]
        for name, data, out in table:
            with self.subTest(name):
                got, status, _ = m.run(data)
                self.assertEqual(got, out)
                self.assertEqual(status, 0)


class Corpus(unittest.TestCase):
    def test_deterministic_and_whole(self):
        data = corpus.corpus(300, 5)
        self.assertEqual(data, corpus.corpus(300, 5))
        self.assertNotEqual(data, corpus.corpus(300, 6))
        for seed in range(12):  # every kind of ending
            passes = m.run(corpus.corpus(40, seed))[2]
            self.assertEqual(sum(p.complete for p in passes), 40)


if __name__ == "__main__":
    unittest.main()
