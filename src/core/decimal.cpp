#include "core/decimal.h"

#include "core/rounding.h"
#include "core/wide.h"

#include <cstdint>

namespace decimal {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr u64 kInfBits = u64{0x7FF} << 52;

using wide::bits_of;
using wide::double_of;

// Significant digits parse keeps; a longer mantissa is cut there, a nonzero digit among the
// rest standing in as one more digit 1. No midpoint between two doubles has more than 767
// significant digits, so the cut never moves the value across one.
constexpr int kMaxDigits = 768;

// parse's largest number is 5^1092 shifted left by 63 bits, under 2600 bits: the smallest
// exponent left after the range checks is -(kMaxDigits + 1) - 323.
constexpr int kLimbs = 82;

// A natural number in 32-bit limbs, least significant first; size counts the limbs in use,
// the top one nonzero.
struct Big {
    u32 limb[kLimbs];
    int size = 0;
};

void set(Big &b, u64 x) {
    b.size = 0;
    for (; x != 0; x >>= 32) b.limb[b.size++] = static_cast<u32>(x);
}

void trim(Big &b) {
    while (b.size > 0 && b.limb[b.size - 1] == 0) --b.size;
}

// b = b * m + a
void mul_add(Big &b, u32 m, u32 a) {
    u64 carry = a;
    for (int i = 0; i < b.size; ++i) {
        const u64 p = static_cast<u64>(b.limb[i]) * m + carry;
        b.limb[i] = static_cast<u32>(p);
        carry = p >> 32;
    }
    if (carry != 0) b.limb[b.size++] = static_cast<u32>(carry);
}

// 5^0 to 5^27, all that fit in 64 bits; up to 5^13 in 32.
struct Powers5 {
    u64 of[28];
    constexpr Powers5() : of() {
        of[0] = 1;
        for (int k = 1; k < 28; ++k) of[k] = of[k - 1] * 5;
    }
};
constexpr Powers5 kPow5;

// 5^q exactly, for the tables built at compile time: 5^99 has 230 bits.
struct ExactPow5 {
    u32 limb[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    constexpr void times5() {
        u64 carry = 0;
        for (u32 &x : limb) {
            const u64 p = u64{x} * 5 + carry;
            x = static_cast<u32>(p);
            carry = p >> 32;
        }
    }
    constexpr int top() const {
        int i = 7;
        while (limb[i] == 0) --i;
        return i;
    }
    constexpr int bit_length() const {
        int n = 32 * top();
        for (u32 x = limb[top()]; x != 0; x >>= 1) ++n;
        return n;
    }
};

// The product path below reaches 5^99, the largest power of ten four typed characters can give
// (9e99), and no further, so that the table stays small.
constexpr int kLeadingFirst = 28, kLeadingLast = 99;

// The bit length of 5^q, for 0 <= q <= kLeadingLast: floor(q · log2 5) + 1.
constexpr int pow5_bit_length(int q) {
    return ((q * 152170) >> 16) + 1;
}

constexpr bool pow5_bit_length_holds() {
    ExactPow5 p;
    for (int q = 0; q <= kLeadingLast; p.times5(), ++q)
        if (p.bit_length() != pow5_bit_length(q)) return false;
    return true;
}
static_assert(pow5_bit_length_holds(), "");

// The leading 64 bits of 5^q, truncated, for the powers beyond 64 bits: 5^28 to 5^99.
struct LeadingPowers5 {
    u64 of[kLeadingLast - kLeadingFirst + 1];
    constexpr LeadingPowers5() : of() {
        ExactPow5 p;
        for (int q = 1; q <= kLeadingLast; ++q) {
            p.times5();
            if (q < kLeadingFirst) continue;
            const int t = p.top(); // at least 2: 5^28 has 66 bits
            const u64 high = u64{p.limb[t]} << 32 | p.limb[t - 1];
            const int s = 64 - (p.bit_length() - 32 * (t - 1));
            of[q - kLeadingFirst] = s == 0 ? high : high << s | p.limb[t - 2] >> (32 - s);
        }
    }
};
constexpr LeadingPowers5 kLeadingPow5;

void mul_pow5(Big &b, int e) {
    for (; e >= 13; e -= 13) mul_add(b, static_cast<u32>(kPow5.of[13]), 0);
    if (e > 0) mul_add(b, static_cast<u32>(kPow5.of[e]), 0);
}

int bit_length(const Big &b) {
    if (b.size == 0) return 0;
    int n = 32 * (b.size - 1);
    for (u32 top = b.limb[b.size - 1]; top != 0; top >>= 1) ++n;
    return n;
}

void shift_left(Big &b, int bits) {
    if (b.size == 0) return;
    const int words = bits >> 5;
    const int rest = bits & 31;
    int n = b.size;
    if (rest != 0) {
        const u32 spill = b.limb[n - 1] >> (32 - rest);
        for (int i = n - 1; i > 0; --i)
            b.limb[i] = (b.limb[i] << rest) | (b.limb[i - 1] >> (32 - rest));
        b.limb[0] <<= rest;
        if (spill != 0) b.limb[n++] = spill;
    }
    if (words != 0) {
        for (int i = n - 1; i >= 0; --i) b.limb[i + words] = b.limb[i];
        for (int i = 0; i < words; ++i) b.limb[i] = 0;
        n += words;
    }
    b.size = n;
}

void shift_right1(Big &b) {
    if (b.size == 0) return;
    for (int i = 0; i < b.size - 1; ++i) b.limb[i] = (b.limb[i] >> 1) | (b.limb[i + 1] << 31);
    b.limb[b.size - 1] >>= 1;
    trim(b);
}

bool less(const Big &a, const Big &b) {
    if (a.size != b.size) return a.size < b.size;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
    return false;
}

// a -= b, for a >= b
void subtract(Big &a, const Big &b) {
    u32 borrow = 0;
    for (int i = 0; i < a.size; ++i) {
        const u64 d = static_cast<u64>(a.limb[i]) - (i < b.size ? b.limb[i] : 0u) - borrow;
        a.limb[i] = static_cast<u32>(d);
        borrow = static_cast<u32>(d >> 63);
    }
    trim(a);
}

// b = b / 10000, returning the remainder; in 16-bit halves so that every step is a 32-bit
// division by a constant.
u32 divide_10000(Big &b) {
    u32 rem = 0;
    for (int i = b.size - 1; i >= 0; --i) {
        const u32 high = (rem << 16) | (b.limb[i] >> 16);
        rem = high % 10000;
        const u32 low = (rem << 16) | (b.limb[i] & 0xFFFF);
        rem = low % 10000;
        b.limb[i] = ((high / 10000) << 16) | (low / 10000);
    }
    trim(b);
    return rem;
}

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Any exponent beyond this gives inf or 0 for every text that fits in memory.
constexpr std::int64_t kExponentCap = 100000000000000000;

int bit_length(u64 x) {
    return x == 0 ? 0 : 64 - wide::leading_zeros(x);
}

// The double nearest to x / 5^K · 2^e2, for x with its top bit set: the quotient of x · 2^32,
// at least 65 bits, with its remainder as the sticky bit. A divisor known to the compiler makes
// each division a multiplication.
template <u64 D> double quotient(u64 x, int e2) {
    const u64 q_high = x / D;
    const u64 rest = ((x % D) << 32);
    const u64 q_low = rest / D;
    const u64 lo = (q_high << 32) | q_low | static_cast<u64>(rest % D != 0);
    return rounding::nearest_double(95 + e2, q_high >> 32, lo);
}

double divided_by_pow5(u64 x, int k, int e2) {
    switch (k) {
    case 1:
        return quotient<kPow5.of[1]>(x, e2);
    case 2:
        return quotient<kPow5.of[2]>(x, e2);
    case 3:
        return quotient<kPow5.of[3]>(x, e2);
    case 4:
        return quotient<kPow5.of[4]>(x, e2);
    case 5:
        return quotient<kPow5.of[5]>(x, e2);
    case 6:
        return quotient<kPow5.of[6]>(x, e2);
    case 7:
        return quotient<kPow5.of[7]>(x, e2);
    case 8:
        return quotient<kPow5.of[8]>(x, e2);
    case 9:
        return quotient<kPow5.of[9]>(x, e2);
    case 10:
        return quotient<kPow5.of[10]>(x, e2);
    case 11:
        return quotient<kPow5.of[11]>(x, e2);
    case 12:
        return quotient<kPow5.of[12]>(x, e2);
    default:
        return quotient<kPow5.of[13]>(x, e2);
    }
}

// The double nearest to m · 10^q, m nonzero, 0 <= q <= kLeadingLast, from the 128-bit product of
// m and the leading 64 bits of 5^q, both shifted to have their top bit set (the method of Eisel
// and Lemire); false where that product cannot decide, and the exact path must. Up to 5^27 those
// 64 bits are all of 5^q and the product is exact. Beyond, they fall short of 5^q by less than a
// unit, so the exact value lies above the product, by less than the shifted m: where adding that
// much does not change the bits from the round bit up, every value in between rounds alike, and
// the exact one has a nonzero bit below the round bit.
bool times_pow10(u64 m, int q, double &v) {
    const int length = pow5_bit_length(q);
    const int shift = wide::leading_zeros(m);
    const u64 w = m << shift;
    const bool exact = q < kLeadingFirst;
    const u64 t = exact ? kPow5.of[q] << (64 - length) : kLeadingPow5.of[q - kLeadingFirst];
    const wide::u128 product = wide::multiply(w, t);
    const u64 hi = product.hi, lo = product.lo;
    // (hi · 2^64 + lo) · 2^(q - shift + length - 64) = m · 5^q · 2^q, less the truncation.
    const int exponent = 63 + q - shift + length;
    if (exact) {
        v = rounding::nearest_double(exponent, hi, lo);
        return true;
    }
    // The product lies in [2^126, 2^128); its round bit is bit 73 or 74, in hi.
    const u64 below_round = (u64{1} << (9 + (hi >> 63))) - 1;
    if ((hi & below_round) == below_round && lo + w < lo) return false;
    v = rounding::nearest_double(exponent, hi, lo | 1);
    return true;
}

// The 32 bits of b from bit `at` on (zeros beyond its top).
u32 bits_at(const Big &b, int at) {
    const int w = at >> 5, s = at & 31;
    u32 x = w < b.size ? b.limb[w] >> s : 0;
    if (s != 0 && w + 1 < b.size) x |= b.limb[w + 1] << (32 - s);
    return x;
}

// The double nearest to b · 2^e2, b nonzero: its leading 128 bits, and whether any bit below
// them is set.
double round_big(const Big &b, int e2) {
    const int drop = bit_length(b) > 128 ? bit_length(b) - 128 : 0;
    bool sticky = false;
    for (int i = 0; i < (drop >> 5); ++i) sticky = sticky || b.limb[i] != 0;
    if ((drop & 31) != 0)
        sticky = sticky || (b.limb[drop >> 5] & ((u32{1} << (drop & 31)) - 1)) != 0;
    const u64 hi = u64{bits_at(b, drop + 96)} << 32 | bits_at(b, drop + 64);
    const u64 lo = u64{bits_at(b, drop + 32)} << 32 | bits_at(b, drop) | static_cast<u64>(sticky);
    return rounding::nearest_double(127 + drop + e2, hi, lo);
}

// The significant digits of a text as an integer, r, nine at a time: at most kMaxDigits of them,
// a nonzero digit among the rest standing in as one more digit 1, so that r · 10^e is the value
// or, cut, lies on the same side of every midpoint between two doubles.
struct Significand {
    Big r;
    int digits = 0;
    std::int64_t e;
    bool sticky = false;
    u32 chunk = 0;
    u32 chunk_scale = 1;

    explicit Significand(std::int64_t exponent) : e(exponent) {}

    void take(char ch) {
        const u32 d = static_cast<u32>(ch - '0');
        if (digits == 0 && d == 0) return; // a leading zero
        if (digits == kMaxDigits) {
            ++e;
            sticky = sticky || d != 0;
            return;
        }
        ++digits;
        chunk = chunk * 10 + d;
        chunk_scale *= 10;
        if (chunk_scale == 1000000000) {
            mul_add(r, chunk_scale, chunk);
            chunk = 0;
            chunk_scale = 1;
        }
    }

    // After the last digit: the chunk still held, and the digit 1 for those cut.
    void finish() {
        if (chunk_scale != 1) mul_add(r, chunk_scale, chunk);
        if (sticky) {
            mul_add(r, 10, 1);
            ++digits;
            --e;
        }
    }
};

// The double nearest to the digits of [int_begin, int_end) and [frac_begin, frac_end) times
// 10^exponent, by long arithmetic where the exact paths do not reach. Kept out of parse, whose
// fast paths would otherwise carry its two big integers in their stack frame.
[[gnu::noinline]] double big_value(const char *int_begin, const char *int_end,
                                   const char *frac_begin, const char *frac_end,
                                   std::int64_t exponent) {
    Significand s(exponent - (frac_end - frac_begin));
    for (const char *p = int_begin; p != int_end; ++p) s.take(*p);
    for (const char *p = frac_begin; p != frac_end; ++p) s.take(*p);
    s.finish();

    if (s.digits == 0) return 0.0;
    if (s.digits + s.e > 309) return double_of(kInfBits); // at least 10^309
    if (s.digits + s.e <= -324) return 0.0;               // under half the smallest subnormal
    const int e10 = static_cast<int>(s.e);
    Big &r = s.r;
    // r * 10^e = (r * 5^e) * 2^e, an integer times a power of two.
    if (e10 >= 0) {
        mul_pow5(r, e10);
        return round_big(r, e10);
    }
    // Or r / 5^-e * 2^e: scaled so that the quotient has 63 or 64 bits, found a bit at a time
    // with its remainder.
    Big d;
    set(d, 1);
    mul_pow5(d, -e10);
    const int shift = bit_length(d) + 63 - bit_length(r);
    if (shift >= 0)
        shift_left(r, shift);
    else
        shift_left(d, -shift);
    shift_left(d, 63);
    u64 q = 0;
    for (int i = 63; i >= 0; --i) {
        if (!less(r, d)) {
            subtract(r, d);
            q |= u64{1} << i;
        }
        shift_right1(d);
    }
    // (q + a fraction) * 2^(e10 - shift), the fraction nonzero exactly when r is.
    return rounding::nearest_double(e10 - shift + 63, q, r.size != 0);
}

// What parse reads of a number: where its digits are, and the first 19 significant digits as an
// integer, m, with the power of ten that scales it.
struct Digits {
    const char *int_begin, *int_end, *frac_begin, *frac_end;
    u64 m = 0;
    int kept = 0;           // significant digits in m
    std::int64_t scale = 0; // m * 10^scale, before the exponent
    bool dropped = false;   // a nonzero digit beyond the 19

    // The next digit, d: weight 0 in the integer part, -1 in the fraction (where each digit
    // taken scales m down by ten).
    void take(u32 d, int weight) {
        if (kept == 19) {
            dropped = dropped || d != 0;
            scale += weight + 1; // an integer digit left out scales m up
            return;
        }
        if (kept != 0 || d != 0) {
            m = m * 10 + d;
            ++kept;
        }
        scale += weight;
    }
};

// The integer part and the fraction from p on, into n; the end of what was read. A point counts
// only beside a digit.
const char *scan_digits(const char *p, const char *last, Digits &n) {
    n.int_begin = p;
    for (; p != last && is_digit(*p); ++p) n.take(static_cast<u32>(*p - '0'), 0);
    n.int_end = n.frac_begin = n.frac_end = p;
    if (p != last && *p == '.') {
        const char *q = p + 1;
        for (; q != last && is_digit(*q); ++q) n.take(static_cast<u32>(*q - '0'), -1);
        if (q != p + 1 || n.int_end != n.int_begin) {
            n.frac_begin = p + 1;
            n.frac_end = p = q;
        }
    }
    return p;
}

// The exponent from p on, into exponent (0 where there is none), and the end of what was read.
// An exponent counts only with a digit after the e and its sign.
const char *scan_exponent(const char *p, const char *last, std::int64_t &exponent) {
    exponent = 0;
    if (p == last || (*p != 'e' && *p != 'E')) return p;
    const char *q = p + 1;
    bool negative = false;
    if (q != last && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q == last || !is_digit(*q)) return p;
    for (; q != last && is_digit(*q); ++q)
        if (exponent < kExponentCap) exponent = exponent * 10 + (*q - '0');
    if (negative) exponent = -exponent;
    return q;
}

// m · 10^e10 for a product m · 5^e10 that fits in 64 bits: a double as it stands where it has
// at most 53 bits, else rounded once.
double exact_product(u64 m, int e10) {
    const u64 product = m * kPow5.of[e10];
    if (product >> 53 != 0) return rounding::nearest_double(63 + e10, product, 0);
    const int top = bit_length(product) - 1;
    return double_of(static_cast<u64>(top + e10 + 1023) << 52 |
                     ((product << (52 - top)) & ((u64{1} << 52) - 1)));
}

// The double nearest to what n holds times 10^exponent. Exact paths: m times 5^k still in 64
// bits, or m divided by a 5^k under 2^32; the power of two goes to the exponent, so one rounding
// gives the nearest double. Then m times the leading bits of a larger 5^k, where they decide;
// the long arithmetic where nothing else does.
double nearest(const Digits &n, std::int64_t exponent) {
    const std::int64_t e = exponent + n.scale;
    const u64 m = n.m;
    if (!n.dropped) {
        if (m == 0) return 0.0;
        if (e >= 0 && e < 28 && bit_length(m) + bit_length(kPow5.of[e]) <= 64)
            return exact_product(m, static_cast<int>(e));
        if (e < 0 && e >= -13) {
            const int shift = wide::leading_zeros(m);
            const int k = static_cast<int>(-e);
            return divided_by_pow5(m << shift, k, -shift - k);
        }
        double v;
        if (e >= 0 && e <= kLeadingLast && times_pow10(m, static_cast<int>(e), v)) return v;
    }
    return big_value(n.int_begin, n.int_end, n.frac_begin, n.frac_end, exponent);
}

} // namespace

const char *parse(const char *first, const char *last, double &v) {
    Digits n;
    const char *p = scan_digits(first, last, n);
    if (n.int_end == n.int_begin && n.frac_end == n.frac_begin) return first;
    std::int64_t exponent;
    p = scan_exponent(p, last, exponent);
    v = nearest(n, exponent);
    return p;
}

namespace {

// round(f * 10^6 / 2^s), ties to even, for f < 2^53 and f < 2^s, 0 < s < 74 (from 74 on the
// quotient is under 1/2).
u32 round_millionths(u64 f, int s) {
    const u64 low = static_cast<u64>(static_cast<u32>(f)) * 1000000;
    const u64 high = static_cast<u64>(static_cast<u32>(f >> 32)) * 1000000 + (low >> 32);
    const u32 w[3] = {static_cast<u32>(low), static_cast<u32>(high), static_cast<u32>(high >> 32)};
    // The product is under 2^(s+20), so its bits from s on fit in 32.
    const int ws = s >> 5, bs = s & 31;
    u32 q = w[ws] >> bs;
    if (bs != 0 && ws < 2) q |= w[ws + 1] << (32 - bs);
    const int h = s - 1;
    const bool half = ((w[h >> 5] >> (h & 31)) & 1) != 0;
    bool below = (w[h >> 5] & ((u32{1} << (h & 31)) - 1)) != 0;
    for (int i = 0; i < (h >> 5); ++i) below = below || w[i] != 0;
    if (half && (below || (q & 1) != 0)) ++q;
    return q;
}

// The integer part of a finite mant · 2^e2 (mant < 2^53) beyond 64 bits, e2 > 11, written
// backwards ending before p; where it begins.
char *put_big_integer(char *p, u64 mant, int e2) {
    Big whole;
    set(whole, mant);
    shift_left(whole, e2);
    do {
        u32 group = divide_10000(whole);
        for (int i = 0; i < 4; ++i) {
            *--p = static_cast<char>('0' + group % 10);
            group /= 10;
            if (group == 0 && whole.size == 0) break; // no leading zeros
        }
    } while (whole.size != 0);
    return p;
}

// The finite magnitude of the double with this fraction and biased exponent in six decimals,
// written backwards ending before p; where it begins.
char *put_finite(char *p, u64 mant, int biased) {
    int e2 = -1074;
    if (biased != 0) {
        mant |= u64{1} << 52;
        e2 = biased - 1075;
    }
    // v = mant * 2^e2: its integer part and its six decimals. The integer part fits in 64 bits
    // up to 2^64; beyond, it is a Big.
    u64 n = 0;
    u32 frac = 0;
    if (e2 >= 0 && e2 <= 11) {
        n = mant << e2;
    } else if (e2 < 0) {
        const int s = -e2;
        u64 f = mant;
        if (s < 64) {
            n = mant >> s;
            f = mant & ((u64{1} << s) - 1);
        }
        if (s < 74) frac = round_millionths(f, s);
        if (frac == 1000000) {
            frac = 0;
            ++n;
        }
    }
    for (int i = 0; i < 6; ++i) {
        *--p = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    *--p = '.';
    if (e2 > 11) return put_big_integer(p, mant, e2);
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return p;
}

} // namespace

char *fixed6(char *first, char *last, double v) {
    const u64 b = bits_of(v);
    const u64 mant = b & ((u64{1} << 52) - 1);
    const int biased = static_cast<int>((b >> 52) & 0x7FF);

    // Built from the end.
    char buf[kFixed6Max];
    char *const end = buf + kFixed6Max;
    char *p = end;
    if (biased == 0x7FF) {
        const char *word = mant != 0 ? "nan" : "inf";
        for (int i = 2; i >= 0; --i) *--p = word[i];
    } else {
        p = put_finite(p, mant, biased);
    }
    if ((b >> 63) != 0) *--p = '-';

    if (last - first < end - p) return nullptr;
    while (p != end) *first++ = *p++;
    return first;
}

} // namespace decimal
