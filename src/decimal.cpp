#include "decimal.h"

#include <cstdint>

namespace decimal {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr u64 kInfBits = u64{0x7FF} << 52;

// The bit pattern of a double, copied so that no floating-point instruction is involved.
u64 bits_of(double v) {
    u64 b;
    __builtin_memcpy(&b, &v, sizeof b);
    return b;
}

double double_of(u64 b) {
    double v;
    __builtin_memcpy(&v, &b, sizeof v);
    return v;
}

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

void mul_pow5(Big &b, int e) {
    static const u32 pow5[14] = {1,     5,      25,      125,     625,      3125,      15625,
                                 78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125};
    for (; e >= 13; e -= 13) mul_add(b, pow5[13], 0);
    if (e > 0) mul_add(b, pow5[e], 0);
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

// The bits of the double nearest to (q + f) * 2^e2, where 0 <= f < 1 is nonzero exactly when
// sticky; ties to even, +inf beyond the largest double. q is nonzero.
u64 round_to_double(u64 q, int e2, bool sticky) {
    while ((q >> 63) == 0) {
        q <<= 1;
        --e2;
    }
    const int top = e2 + 63; // the exponent of q's leading bit
    if (top > 1023) return kInfBits;
    // Bits of q below the 53 of a normal double, more for a subnormal one.
    const int shift = top >= -1022 ? 11 : 11 - 1022 - top;
    if (shift > 64) return 0; // below half the smallest subnormal
    u64 mant = 0;
    bool half = true;
    bool below = (q << 1) != 0 || sticky;
    if (shift < 64) {
        mant = q >> shift;
        half = ((q >> (shift - 1)) & 1) != 0;
        below = (q & ((u64{1} << (shift - 1)) - 1)) != 0 || sticky;
    }
    if (half && (below || (mant & 1) != 0)) ++mant;
    if (top < -1022) return mant; // a subnormal, or the smallest normal if rounded up to it
    // The leading bit of mant adds one to the exponent field; rounding up to 2^53 adds two.
    const u64 b = (static_cast<u64>(top + 1022) << 52) + mant;
    return b >= kInfBits ? kInfBits : b;
}

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Any exponent beyond this gives inf or 0 for every text that fits in memory.
constexpr std::int64_t kExponentCap = 100000000000000000;

} // namespace

bool parse(const char *first, const char *last, double &v) {
    const char *p = first;
    const char *const int_begin = p;
    while (p != last && is_digit(*p)) ++p;
    const char *const int_end = p;
    const char *frac_begin = p;
    if (p != last && *p == '.') {
        frac_begin = ++p;
        while (p != last && is_digit(*p)) ++p;
    }
    const char *const frac_end = p;
    if (int_end == int_begin && frac_end == frac_begin) return false;
    std::int64_t exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p != last && (*p == '+' || *p == '-')) negative = *p++ == '-';
        if (p == last || !is_digit(*p)) return false;
        for (; p != last && is_digit(*p); ++p)
            if (exponent < kExponentCap) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    if (p != last) return false;

    // The value is r * 10^e: r the significant digits as an integer, nine at a time.
    Big r;
    int digits = 0;
    std::int64_t e = exponent - (frac_end - frac_begin);
    bool sticky = false;
    u32 chunk = 0;
    u32 chunk_scale = 1;
    auto take = [&](char ch) {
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
    };
    for (const char *s = int_begin; s != int_end; ++s) take(*s);
    for (const char *s = frac_begin; s != frac_end; ++s) take(*s);
    if (chunk_scale != 1) mul_add(r, chunk_scale, chunk);
    if (sticky) {
        mul_add(r, 10, 1);
        ++digits;
        --e;
    }

    u64 b = 0;
    if (digits == 0) {
        b = 0;
    } else if (digits + e > 309) { // at least 10^309
        b = kInfBits;
    } else if (digits + e <= -324) { // below 10^-324, under half the smallest subnormal
        b = 0;
    } else {
        // r * 10^e = (r * 5^e) * 2^e, or r / 5^-e * 2^e: a quotient r / d times 2^e. Scaled so
        // that the quotient has 63 or 64 bits, found a bit at a time with its remainder.
        const int e10 = static_cast<int>(e);
        Big d;
        set(d, 1);
        if (e10 >= 0)
            mul_pow5(r, e10);
        else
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
        b = round_to_double(q, e10 - shift, r.size != 0);
    }
    v = double_of(b);
    return true;
}

namespace {

// round(f * 10^6 / 2^s), ties to even, for f < 2^53 and f < 2^s, 0 < s < 74 (from 74 on the
// quotient is under 1/2).
u32 six_decimals(u64 f, int s) {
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

} // namespace

char *fixed6(char *first, char *last, double v) {
    const u64 b = bits_of(v);
    u64 mant = b & ((u64{1} << 52) - 1);
    const int biased = static_cast<int>((b >> 52) & 0x7FF);

    // Built from the end.
    char buf[kFixed6Max];
    char *const end = buf + kFixed6Max;
    char *p = end;
    if (biased == 0x7FF) {
        const char *word = mant != 0 ? "nan" : "inf";
        for (int i = 2; i >= 0; --i) *--p = word[i];
    } else {
        int e2 = -1074;
        if (biased != 0) {
            mant |= u64{1} << 52;
            e2 = biased - 1075;
        }
        // v = mant * 2^e2: its integer part and its six decimals.
        Big whole;
        u32 frac = 0;
        if (e2 >= 0) {
            set(whole, mant);
            shift_left(whole, e2);
        } else {
            const int s = -e2;
            u64 n = 0;
            u64 f = mant;
            if (s < 64) {
                n = mant >> s;
                f = mant & ((u64{1} << s) - 1);
            }
            if (s < 74) frac = six_decimals(f, s);
            if (frac == 1000000) {
                frac = 0;
                ++n;
            }
            set(whole, n);
        }
        for (int i = 0; i < 6; ++i) {
            *--p = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        *--p = '.';
        do {
            u32 group = divide_10000(whole);
            for (int i = 0; i < 4; ++i) {
                *--p = static_cast<char>('0' + group % 10);
                group /= 10;
                if (group == 0 && whole.size == 0) break; // no leading zeros
            }
        } while (whole.size != 0);
    }
    if ((b >> 63) != 0) *--p = '-';

    if (last - first < end - p) return nullptr;
    while (p != end) *first++ = *p++;
    return first;
}

} // namespace decimal
