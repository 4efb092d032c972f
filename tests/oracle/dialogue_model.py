"""Exact model of a whole piped run of secondogrado (no terminal on either side).

Written from the program's documented behaviour alone, so that it can judge the program:
every floating-point step is done on exact integers and rounded by hand, never with the
host's floating point (only float(str) is used, for its correctly rounded decimal reading).

Piped input: the line buffer is filled one whole line at a time (a CR right before the LF is
dropped); an entry takes at most four bytes of the pending line, stopping after the LF; the
closing key is the next byte after the last line taken into the buffer; end of input counts
as another key; end of input at a prompt ends the run at once after writing a line feed.
Nothing typed is echoed and no screen clearing is written, so a pass reads
"...a:b:c:d=1.000000...". The exit status is always 0.
"""

import math

BANNER = ("\nProgramma per risolvere equazioni di 2\u00b0 grado"
          "\nEquazione nella forma ax\u00b2+ bx + c = 0\n\n").encode("utf-8")
TEXT_D0 = b"\nd=0 -> s1=s2=(-b-sqrt(d))/(2*a)"
TEXT_DPOS = b"\nd>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)"
TEXT_DNEG = b"\nd<0 -> Sol.complesse"
MENU = b"\n\n*   Space   *         Altro numero\n*   Altro tasto   *     Fine\n"

# ---------------------------------------------------------------------------------------------
# Binary floating-point values as exact triples (sign, mag, exp): (-1)**sign * mag * 2**exp.
# The sign is kept apart so that zeros carry theirs.

EXT_BITS = 64  # x87 extended significand; its exponent range is never reached by these inputs
DBL_BITS = 53
DBL_EMIN = -1074  # exponent of the lowest bit of a subnormal double
DBL_LIMIT = 1 << 1024


def _round(sign, mag, exp, prec, emin=None, sticky=False):
    """Round to `prec` significant bits, nearest, ties to even. `sticky` says the exact value
    lies a little above mag * 2**exp (mag then has at least prec + 2 bits)."""
    if mag == 0:
        return (sign, 0, 0)
    shift = mag.bit_length() - prec
    if emin is not None and exp + shift < emin:
        shift = emin - exp
    if shift <= 0:
        assert not sticky
        return (sign, mag, exp)
    q = mag >> shift
    rem = mag & ((1 << shift) - 1)
    half = 1 << (shift - 1)
    if rem > half or (rem == half and (sticky or (q & 1))):
        q += 1
    return (sign, q, exp + shift)


def ext(sign, mag, exp, sticky=False):
    return _round(sign, mag, exp, EXT_BITS, None, sticky)


def to_double(x):
    """The rounding that happens when a value is stored into a double variable."""
    r = _round(x[0], x[1], x[2], DBL_BITS, DBL_EMIN)
    if r[1] and r[2] >= 0 and (r[1] << r[2]) >= DBL_LIMIT:
        raise OverflowError("double overflow: not reachable from four-character entries")
    return r


def from_float(f):
    sign = 1 if math.copysign(1.0, f) < 0 else 0
    n, d = abs(f).as_integer_ratio()
    return (sign, n, -(d.bit_length() - 1))


def to_float(x):
    """Exact conversion of a double-valued triple back to a Python float (for tests)."""
    v = math.ldexp(x[1], x[2]) if x[1] else 0.0
    return -v if x[0] else v


def neg(x):
    return (x[0] ^ 1, x[1], x[2])


def mul(x, y):
    return ext(x[0] ^ y[0], x[1] * y[1], x[2] + y[2])


def add(x, y):
    if x[1] == 0 and y[1] == 0:
        return (x[0] & y[0], 0, 0)  # -0 + -0 = -0, any other pair of zeros gives +0
    if x[1] == 0:
        return y
    if y[1] == 0:
        return x
    e = min(x[2], y[2])
    vx = x[1] << (x[2] - e)
    vy = y[1] << (y[2] - e)
    s = (-vx if x[0] else vx) + (-vy if y[0] else vy)
    if s == 0:
        return (0, 0, 0)  # exact cancellation gives +0 when rounding to nearest
    return ext(1 if s < 0 else 0, abs(s), e)


def sub(x, y):
    return add(x, neg(y))


def div(x, y):
    assert y[1] != 0
    sign = x[0] ^ y[0]
    if x[1] == 0:
        return (sign, 0, 0)
    k = max(0, EXT_BITS + 2 + y[1].bit_length() - x[1].bit_length())
    q, r = divmod(x[1] << k, y[1])
    return ext(sign, q, x[2] - y[2] - k, r != 0)


def sqrt(x):
    if x[1] == 0:
        return x  # sqrt(-0) = -0
    assert x[0] == 0
    k = max(0, 2 * (EXT_BITS + 2) - x[1].bit_length())
    if (x[2] - k) % 2:
        k += 1
    m = x[1] << k
    r = math.isqrt(m)
    return ext(0, r, (x[2] - k) // 2, r * r != m)


FOUR = (0, 4, 0)


def deter(a, b, c):
    """The discriminant in extended precision (not yet rounded to double)."""
    t1 = mul(b, b)
    t2 = mul(a, FOUR)
    t3 = mul(t2, c)
    return sub(t1, t3)


def roots(a, b, d):
    """(sol_a, sol_b) as doubles from the stored double d >= 0."""
    m = neg(b)
    den = add(a, a)
    sol_a = to_double(div(sub(m, sqrt(d)), den))
    sol_b = to_double(div(add(sqrt(d), m), den))
    return sol_a, sol_b


def solve(a, b, c):
    """Doubles a, b, c -> (d, case, sol_a, sol_b); case is '0', '+' or '-'."""
    d = to_double(deter(a, b, c))
    if d[1] == 0:
        return d, "0", roots(a, b, d)[0], None
    if d[0] == 0:
        sol_a, sol_b = roots(a, b, d)
        return d, "+", sol_a, sol_b
    return d, "-", None, None


# ---------------------------------------------------------------------------------------------
# Display: the exact value rounded to six decimals, ties to even; no sign when all digits are 0.

def show(x):
    sign, mag, exp = x
    if exp >= 0:
        n = (mag << exp) * 10**6
    else:
        num = mag * 10**6
        den = 1 << -exp
        n, r = divmod(num, den)
        if 2 * r > den or (2 * r == den and (n & 1)):
            n += 1
    text = "%d.%06d" % divmod(n, 10**6)
    if sign and n:
        text = "-" + text
    return text.encode("ascii")


# ---------------------------------------------------------------------------------------------
# Entry conversion.

_DIGITS = b"0123456789"


def number_prefix(text):
    """The accepted number at the start of `text` (bytes), as a str, or None."""
    i, n = 0, len(text)
    while i < n and text[i] in b" \t":
        i += 1
    start = i
    if i < n and text[i] in b"+-":
        i += 1
    digits = 0
    while i < n and text[i] in _DIGITS:
        i += 1
        digits += 1
    if i < n and text[i] == ord("."):
        i += 1
        while i < n and text[i] in _DIGITS:
            i += 1
            digits += 1
    if digits == 0:
        return None
    end = i
    if i < n and text[i] in b"eE":
        j = i + 1
        if j < n and text[j] in b"+-":
            j += 1
        if j < n and text[j] in _DIGITS:
            while j < n and text[j] in _DIGITS:
                j += 1
            end = j
    return text[start:end].decode("ascii")


def convert(ins):
    """The double an entry yields for the bytes it took (a final LF is not part of the value)."""
    if ins.endswith(b"\n"):
        ins = ins[:-1]
    s = number_prefix(ins)
    # float() of a plain decimal string is correctly rounded, and -0 reads as -0.0.
    return from_float(float(s) if s is not None else 0.0)


# ---------------------------------------------------------------------------------------------
# The piped dialogue.

def character_size(p, i):
    """The bytes of the character at p[i] in UTF-8, the character set of the POSIX program in
    every locale but a single-byte one: a lead byte and as many of the continuation bytes after
    it as it announces; any other byte is a character of its own."""
    lead = p[i]
    announced = 4 if 0xF0 <= lead <= 0xF4 else 3 if 0xE0 <= lead <= 0xEF else \
        2 if 0xC2 <= lead <= 0xDF else 1
    k = 1
    while k < announced and i + k < len(p) and p[i + k] & 0xC0 == 0x80:
        k += 1
    return k


class LineInput:
    """Standard input as the program sees it through a pipe: one shared line buffer."""

    def __init__(self, data):
        self.data = data
        self.pos = 0  # first byte not yet taken into the buffer
        self.pending = b""

    def next_line(self):
        data, pos = self.data, self.pos
        if pos >= len(data):
            return None
        j = data.find(b"\n", pos)
        end = len(data) if j < 0 else j + 1
        line = data[pos:end]
        self.pos = end
        if line.endswith(b"\r\n"):
            line = line[:-2] + b"\n"
        return line

    def take(self):
        """The bytes of one entry, or None at end of input."""
        if not self.pending:
            line = self.next_line()
            if line is None:
                return None
            self.pending = line
        # Four characters, stopping after a line feed (always the line's last byte).
        p, n = self.pending, 0
        for _ in range(4):
            if n == len(p):
                break
            n += character_size(p, n)
        self.pending = p[n:]
        return p[:n]

    def key(self):
        """The closing key's byte, or None at end of input."""
        if self.pos >= len(self.data):
            return None
        k = self.data[self.pos]
        self.pos += 1
        return k


class Pass:
    """Where one pass of the dialogue sits in the input and in the output."""
    __slots__ = ("carried", "in_start", "in_end", "out_start", "out_end", "complete")

    def __repr__(self):
        return "Pass(%r)" % ({k: getattr(self, k) for k in self.__slots__},)


def run(data):
    """Expected (stdout bytes, exit status, list of Pass) of a piped run fed `data`."""
    inp = LineInput(data)
    out = bytearray()
    passes = []

    def entry(k):
        out.extend(k + b":")
        ins = inp.take()
        if ins is None:
            out.extend(b"\n")
            return None
        return convert(ins)

    while True:
        p = Pass()
        p.carried, p.in_start, p.out_start, p.complete = inp.pending, inp.pos, len(out), False
        passes.append(p)
        out.extend(BANNER)
        a = b = c = None
        while True:
            a = entry(b"a")
            if a is None or a[1] != 0:
                break
        if a is not None:
            b = entry(b"b")
        if b is not None:
            c = entry(b"c")
        if c is None:
            p.in_end, p.out_end = inp.pos, len(out)
            return bytes(out), 0, passes
        d, case, sol_a, sol_b = solve(a, b, c)
        out.extend(b"d=" + show(d))
        if case == "0":
            out.extend(TEXT_D0 + b"\ns1=s2=" + show(sol_a))
        elif case == "+":
            out.extend(TEXT_DPOS + b"\ns1=" + show(sol_a) + b"\ns2=" + show(sol_b))
        else:
            out.extend(TEXT_DNEG)
        out.extend(MENU)
        k = inp.key()
        p.in_end, p.out_end, p.complete = inp.pos, len(out), True
        if k != 0x20:
            return bytes(out), 0, passes


def expected_output(data):
    out, status, _ = run(data)
    return out, status
