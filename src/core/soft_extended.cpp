// Every operation here computes its exact result, or the leading 128 bits of it with the bits
// beyond folded into the lowest one ("sticky"), and hands it to the one rounding routine,
// round_pack, which rounds it to the precision and exponent range of the target format.
//
// It needs no library beyond memcpy (the DOS build has no maths library), and its results do
// not depend on the platform's floating point: the square root is found in integers.
#include "core/soft_extended.h"

#include "core/wide.h"

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

template <class T> void swap_values(T &x, T &y) {
    const T t = x;
    x = y;
    y = t;
}

using wide::u128;

bool operator<(u128 x, u128 y) {
    return x.hi < y.hi || (x.hi == y.hi && x.lo < y.lo);
}

u128 add(u128 x, u128 y) {
    const u64 lo = x.lo + y.lo;
    return {x.hi + y.hi + (lo < x.lo), lo};
}

u128 sub(u128 x, u128 y) {
    return {x.hi - y.hi - (x.lo < y.lo), x.lo - y.lo};
}

int clz64(u64 x) { // x != 0
    return wide::leading_zeros(x);
}

int clz128(u128 x) { // x != 0
    return x.hi ? clz64(x.hi) : 64 + clz64(x.lo);
}

u128 shift_left(u128 x, int n) { // 0 <= n < 128
    if (n == 0) return x;
    if (n >= 64) return {x.lo << (n - 64), 0};
    return {x.hi << n | x.lo >> (64 - n), x.lo << n};
}

// x >> n, with every bit shifted out ORed into the lowest bit of the result.
u128 shift_right_jam(u128 x, i32 n) { // n >= 0
    if (n == 0) return x;
    if (n < 64) return {x.hi >> n, x.hi << (64 - n) | x.lo >> n | ((x.lo << (64 - n)) != 0)};
    if (n == 64) return {0, x.hi | (x.lo != 0)};
    if (n < 128) return {0, x.hi >> (n - 64) | (((x.hi << (128 - n)) | x.lo) != 0)};
    return {0, (x.hi | x.lo) != 0};
}

u128 mul64(u64 x, u64 y) {
    return wide::multiply(x, y);
}

// (u.hi · 2^64 + u.lo) / v and its remainder, for v with its top bit set and u.hi < v, so that
// the quotient fits in 64 bits.
u64 div128(u128 u, u64 v, u64 *rem) {
#ifdef SECONDOGRADO_WIDE_INT128
    const wide::native128 n = static_cast<wide::native128>(u.hi) << 64 | u.lo;
    *rem = static_cast<u64>(n % v);
    return static_cast<u64>(n / v);
#else
    // Long division in base 2^32 (Knuth's algorithm D, two digits of quotient); v is already
    // normalised.
    const u64 b = u64{1} << 32;
    const u64 v1 = v >> 32, v0 = v & 0xffffffff;
    const u64 u1 = u.lo >> 32, u0 = u.lo & 0xffffffff;
    u64 q1 = u.hi / v1, r = u.hi - q1 * v1;
    while (q1 >= b || q1 * v0 > (r << 32 | u1)) {
        --q1;
        r += v1;
        if (r >= b) break;
    }
    const u64 u21 = (u.hi << 32 | u1) - q1 * v;
    u64 q0 = u21 / v1;
    r = u21 - q0 * v1;
    while (q0 >= b || q0 * v0 > (r << 32 | u0)) {
        --q0;
        r += v1;
        if (r >= b) break;
    }
    *rem = (u21 << 32 | u0) - q0 * v;
    return q1 << 32 | q0;
#endif
}

// The formats a result is rounded to: the precision in bits (at most 64) and the exponents of
// the smallest normal and the largest finite values (the leading bit of a normal value is worth
// 2^e with emin <= e <= emax). Types, so that each rounding is compiled for its format.
struct x87_extended {
    static constexpr int precision = 64;
    static constexpr i32 emin = -16382, emax = 16383;
};

struct ieee_double {
    static constexpr int precision = 53;
    static constexpr i32 emin = -1022, emax = 1023;
};

constexpr u64 top_bit = u64{1} << 63;
constexpr u64 quiet_bit = u64{1} << 62; // of a NaN's significand
constexpr u64 double_fraction = (u64{1} << 52) - 1;

// One Newton step toward √m from q, for q >= 2^63 with m.hi < q (so that m/q fits): the mean of
// q and m/q, rounded down. It is never below floor(√m), since the arithmetic mean of q and m/q
// is at least their geometric mean √m; from above floor(√m), it falls.
u64 newton_step(u128 m, u64 q) {
    u64 r;
    const u64 d = div128(m, q, &r);
    return (q >> 1) + (d >> 1) + (q & d & 1);
}

// floor(√m) for m in [2^126, 2^128), whose root lies in [2^63, 2^64), from any estimate q.
u64 isqrt(u128 m, u64 q) {
    if (q < top_bit) q = top_bit; // the root is no smaller
    if (m.hi >= q) {
        // q is below the root and m/q would not fit in 64 bits: start above every root.
        q = ~u64{0};
        if (m.hi == q) return q; // m >= (2^64 − 1) · 2^64 > (2^64 − 1)²
    }
    q = newton_step(m, q);
    u128 sq = mul64(q, q);
    while (m < sq) { // q > floor(√m), hence q² > m and m.hi < q, as a step needs
        if (sub(sq, m) < u128{q >> 60, q << 4}) {
            // q² − m < 16q: q is less than 16 above the root; step down by one, as
            // (q − 1)² = q² − (2q − 1).
            sq = sub(sq, sub({q >> 63, q << 1}, {0, 1}));
            --q;
        } else {
            q = newton_step(m, q);
            sq = mul64(q, q);
        }
    }
    return q;
}

// floor(√hi) · 2^32 for hi >= 2^62: √(hi · 2^64) to within 2^32 below it, from which one Newton
// step lands on floor(√m) or one above it. A table of the top six bits gives 6 bits; two Newton
// steps on the top 32 bits give 16, one on 64 bits all but the last few units, which a few
// multiplications settle.
u64 sqrt_estimate(u64 hi) {
    // √(i + 16.5) · 2^13 for the top six bits 16 + i of a 32-bit value in [2^30, 2^32).
    static const std::uint16_t first[48] = {
        33276, 34270, 35235, 36175, 37091, 37985, 38858, 39712, 40548, 41368, 42171, 42959,
        43733, 44494, 45242, 45977, 46702, 47415, 48117, 48809, 49492, 50166, 50830, 51486,
        52134, 52773, 53405, 54030, 54647, 55258, 55862, 56459, 57051, 57636, 58215, 58789,
        59357, 59919, 60477, 61029, 61576, 62119, 62657, 63190, 63719, 64243, 64763, 65279};
    const u32 x = static_cast<u32>(hi >> 32);
    u32 r = first[(x >> 26) - 16];
    r = (r + x / r) >> 1;
    r = (r + x / r) >> 1;
    u64 s = u64{r} << 16;
    s = (s + hi / s) >> 1;
    const u64 most = 0xffffffff;
    if (s > most) s = most;
    while (s * s > hi) --s;
    while (s < most && (s + 1) * (s + 1) <= hi) ++s;
    return s << 32;
}

} // namespace

struct soft_extended_impl {
    using kind = soft_extended::kind;

    static soft_extended zero(bool neg) { return {neg, 0, 0, kind::finite}; }
    static soft_extended inf(bool neg) { return {neg, 0, 0, kind::inf}; }
    // The x87's default NaN ("real indefinite"), the result of an invalid operation.
    static soft_extended default_nan() { return {true, 0, top_bit | quiet_bit, kind::nan}; }

    static soft_extended quiet(soft_extended x) {
        x.sig_ |= quiet_bit;
        return x;
    }

    // The value (-1)^neg · m · 2^(e − 127), rounded to nearest, ties to even, to the precision
    // and range of F. The lowest bit of m may stand for bits already dropped (sticky); the
    // result is the same as for the exact value as long as the dropped bits lie below the
    // rounding point, which every caller keeps to.
    template <class F> static soft_extended round_pack(bool neg, i32 e, u128 m) {
        if (!(m.hi >> 63)) { // not yet normalised: cancellation, or a product below 2^127
            if (m.hi == 0 && m.lo == 0) return zero(neg);
            const int lz = clz128(m);
            m = shift_left(m, lz);
            e -= lz;
        }
        if (e < F::emin) {
            // Below the normal range the precision shrinks: the rounding point stays where it is
            // for the smallest normal exponent.
            m = shift_right_jam(m, F::emin - e);
            e = F::emin;
        }
        constexpr int drop = 64 - F::precision; // low bits of m.hi that do not fit
        u64 kept = m.hi >> drop;
        bool round, sticky;
        if (drop == 0) {
            round = m.lo >> 63;
            sticky = (m.lo << 1) != 0;
        } else {
            round = (m.hi >> (drop - 1)) & 1;
            sticky = (m.hi & ((u64{1} << (drop - 1)) - 1)) != 0 || m.lo != 0;
        }
        if (round && (sticky || (kept & 1))) {
            ++kept;
            constexpr u64 full = F::precision == 64 ? 0 : u64{1} << F::precision;
            if (kept == full) { // carried into a new leading bit
                kept = u64{1} << (F::precision - 1);
                ++e;
            }
        }
        if (kept == 0) return zero(neg);
        if (e > F::emax) return inf(neg);
        u64 sig = kept << drop;
        if (sig >> 63) return {neg, e, sig, kind::finite};
        const int shift = clz64(sig); // a denormal result
        return {neg, e - shift, sig << shift, kind::finite};
    }

    // The bits of a positive double, from round_pack<ieee_double>'s result.
    static u64 double_bits(soft_extended r) {
        if (r.kind_ == kind::inf) return u64{0x7ff} << 52;
        if (r.sig_ == 0) return 0;
        if (r.exp_ >= ieee_double::emin)
            return static_cast<u64>(r.exp_ + 1023) << 52 | ((r.sig_ >> 11) & double_fraction);
        return r.sig_ >> (11 + ieee_double::emin - r.exp_);
    }

    static soft_extended add_magnitudes(bool neg, soft_extended x, soft_extended y) {
        if (x.exp_ < y.exp_) swap_values(x, y);
        const u128 mx{x.sig_, 0};
        const u128 my = shift_right_jam({y.sig_, 0}, x.exp_ - y.exp_);
        u128 s = add(mx, my);
        i32 e = x.exp_;
        if (s < mx) { // carry out of bit 127
            s = shift_right_jam(s, 1);
            s.hi |= u64{1} << 63;
            ++e;
        }
        return round_pack<x87_extended>(neg, e, s);
    }

    static soft_extended subtract_magnitudes(bool neg, soft_extended x, soft_extended y) {
        if (x.exp_ < y.exp_ || (x.exp_ == y.exp_ && x.sig_ < y.sig_)) {
            swap_values(x, y);
            neg = !neg;
        }
        if (x.exp_ == y.exp_ && x.sig_ == y.sig_) return zero(false); // x − x is +0
        // Where bits of y are dropped, the exponents differ by 2 or more, so at most one bit
        // cancels and the sticky bit stays well below the rounding point.
        const u128 my = shift_right_jam({y.sig_, 0}, x.exp_ - y.exp_);
        return round_pack<x87_extended>(neg, x.exp_, sub({x.sig_, 0}, my));
    }

    // A finite nonzero value: the operations' common case, the others are handled apart.
    static bool ordinary(soft_extended x) { return x.kind_ == kind::finite && x.sig_ != 0; }

    // The result where x or y is a NaN, as the x87 picks it: the NaN operand, or of two the one
    // with the larger significand, the positive one where they are equal; quieted. A quiet NaN
    // always has the larger significand of a quiet and a signalling one.
    static soft_extended propagate(soft_extended x, soft_extended y) {
        if (!y.is_nan()) return quiet(x);
        if (!x.is_nan()) return quiet(y);
        if (x.sig_ != y.sig_) return quiet(x.sig_ > y.sig_ ? x : y);
        return quiet(x.neg_ ? y : x);
    }

    // The sum where an operand is zero, infinite or NaN. Zeros add to -0 only when both are
    // -0 (to nearest); x + 0 is x.
    static soft_extended add_special(soft_extended x, soft_extended y) {
        if (x.is_nan() || y.is_nan()) return propagate(x, y);
        if (x.is_inf() || y.is_inf()) {
            if (x.is_inf() && y.is_inf() && x.neg_ != y.neg_) return default_nan();
            return x.is_inf() ? x : y;
        }
        if (x.is_zero() && y.is_zero()) return zero(x.neg_ && y.neg_);
        return x.is_zero() ? y : x;
    }

    static soft_extended multiply_special(soft_extended x, soft_extended y) {
        if (x.is_nan() || y.is_nan()) return propagate(x, y);
        const bool neg = x.neg_ != y.neg_;
        if (x.is_inf() || y.is_inf()) return x.is_zero() || y.is_zero() ? default_nan() : inf(neg);
        return zero(neg);
    }

    static soft_extended divide_special(soft_extended x, soft_extended y) {
        if (x.is_nan() || y.is_nan()) return propagate(x, y);
        const bool neg = x.neg_ != y.neg_;
        if (x.is_inf()) return y.is_inf() ? default_nan() : inf(neg);
        if (y.is_inf()) return zero(neg);
        if (y.is_zero()) return x.is_zero() ? default_nan() : inf(neg);
        return zero(neg);
    }
};

using impl = soft_extended_impl;

soft_extended::soft_extended(double v) noexcept {
    const u64 bits = wide::bits_of(v);
    neg_ = bits >> 63;
    const i32 biased = static_cast<i32>((bits >> 52) & 0x7ff);
    const u64 frac = bits & double_fraction;
    if (biased == 0x7ff) {
        kind_ = frac ? kind::nan : kind::inf;
        // A NaN's fraction becomes the top of the significand, quieted, as the x87 loads it.
        if (frac) sig_ = top_bit | quiet_bit | frac << 11;
    } else if (biased == 0) {
        if (frac == 0) return;
        const int lz = clz64(frac);
        sig_ = frac << lz;
        exp_ = -1074 + 63 - lz;
    } else {
        sig_ = (frac | u64{1} << 52) << 11;
        exp_ = biased - 1023;
    }
}

soft_extended::operator double() const noexcept {
    u64 bits = u64{neg_} << 63;
    if (kind_ == kind::nan) {
        // The top of the fraction, quieted, as the x87 stores it.
        bits |= u64{0x7ff} << 52 | u64{1} << 51 | ((sig_ >> 11) & double_fraction);
    } else if (kind_ == kind::inf) {
        bits |= u64{0x7ff} << 52;
    } else if (sig_ != 0) {
        bits |= impl::double_bits(impl::round_pack<ieee_double>(neg_, exp_, {sig_, 0}));
    }
    return wide::double_of(bits);
}

double soft_extended_round_to_double(std::int32_t exponent, std::uint64_t hi,
                                     std::uint64_t lo) noexcept {
    const u64 bits = impl::double_bits(impl::round_pack<ieee_double>(false, exponent, {hi, lo}));
    return wide::double_of(bits);
}

soft_extended soft_extended::from_parts(bool negative, std::int32_t exponent,
                                        std::uint64_t significand) noexcept {
    // Far outside the range every value is zero or infinite; held there, the exponent leaves room
    // for the normalisation's shift (up to 63) and the rounding's carry.
    const i32 far = 1 << 20;
    if (exponent < -far) exponent = -far;
    if (exponent > far) exponent = far;
    return impl::round_pack<x87_extended>(negative, exponent, {significand, 0});
}

soft_extended soft_extended::nan(bool negative, std::uint64_t significand) noexcept {
    significand |= top_bit;
    if (significand == top_bit) significand |= quiet_bit;
    return {negative, 0, significand, kind::nan};
}

soft_extended operator+(soft_extended x, soft_extended y) noexcept {
    if (!impl::ordinary(x) || !impl::ordinary(y)) return impl::add_special(x, y);
    return x.neg_ == y.neg_ ? impl::add_magnitudes(x.neg_, x, y)
                            : impl::subtract_magnitudes(x.neg_, x, y);
}

soft_extended operator-(soft_extended x, soft_extended y) noexcept {
    if (x.is_nan() || y.is_nan()) return impl::propagate(x, y);
    return x + -y;
}

soft_extended operator*(soft_extended x, soft_extended y) noexcept {
    if (!impl::ordinary(x) || !impl::ordinary(y)) return impl::multiply_special(x, y);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128): exact.
    return impl::round_pack<x87_extended>(x.neg_ != y.neg_, x.exp_ + y.exp_ + 1,
                                          mul64(x.sig_, y.sig_));
}

soft_extended operator/(soft_extended x, soft_extended y) noexcept {
    if (!impl::ordinary(x) || !impl::ordinary(y)) return impl::divide_special(x, y);
    const bool neg = x.neg_ != y.neg_;
    // The dividend is shifted so that the quotient has exactly 64 bits; the remainder gives
    // the round bit (remainder >= half the divisor) and the sticky bit (anything else left).
    const u64 a = x.sig_, b = y.sig_;
    i32 e = x.exp_ - y.exp_;
    u128 n{a, 0};
    if (a >= b) {
        n = {a >> 1, a << 63};
    } else {
        --e;
    }
    u64 r;
    const u64 q = div128(n, b, &r);
    const bool half = r >= b - r;
    const u64 rest = half ? r - (b - r) : r;
    return impl::round_pack<x87_extended>(neg, e, {q, u64{half} << 63 | (rest != 0)});
}

soft_extended sqrt(soft_extended x) noexcept {
    if (!impl::ordinary(x) || x.neg_) {
        if (x.is_nan()) return impl::quiet(x);
        if (x.is_zero()) return x; // sqrt(-0) is -0
        return x.neg_ ? impl::default_nan() : x;
    }
    // x = m · 2^(2k) with m = significand · 2^63 or · 2^64 in [2^126, 2^128), so that
    // √m lies in [2^63, 2^64).
    const bool odd = x.exp_ & 1;
    const u128 m = odd ? u128{x.sig_, 0} : u128{x.sig_ >> 1, x.sig_ << 63};
    const i32 e = (x.exp_ - 63 - (odd ? 64 : 63)) / 2 + 63;

    const u64 q = isqrt(m, sqrt_estimate(m.hi));
    const u128 sq = mul64(q, q);
    // With r = m − q², the root is q + r/(q + √m): at least a half past q exactly when r > q,
    // and never exactly a half.
    const u128 r = sub(m, sq);
    const bool half = u128{0, q} < r;
    const bool inexact = r.hi != 0 || r.lo != 0;
    return impl::round_pack<x87_extended>(false, e, {q, u64{half} << 63 | inexact});
}

bool operator==(soft_extended x, soft_extended y) noexcept {
    if (x.is_nan() || y.is_nan()) return false;
    if (x.is_zero() && y.is_zero()) return true;
    return x.neg_ == y.neg_ && x.kind_ == y.kind_ && x.exp_ == y.exp_ && x.sig_ == y.sig_;
}

bool operator<(soft_extended x, soft_extended y) noexcept {
    if (x.is_nan() || y.is_nan()) return false;
    if (x.is_zero() && y.is_zero()) return false;
    if (x.neg_ != y.neg_) return x.neg_;
    // Same sign: compare magnitudes, then flip for negatives.
    auto rank = [](soft_extended v) { return v.is_inf() ? 2 : v.is_zero() ? 0 : 1; };
    bool less;
    if (rank(x) != rank(y)) {
        less = rank(x) < rank(y);
    } else if (rank(x) != 1) {
        return false;
    } else if (x.exp_ != y.exp_) {
        less = x.exp_ < y.exp_;
    } else if (x.sig_ != y.sig_) {
        less = x.sig_ < y.sig_;
    } else {
        return false;
    }
    return x.neg_ ? !less : less;
}

std::uint64_t soft_extended_isqrt(std::uint64_t hi, std::uint64_t lo,
                                  std::uint64_t estimate) noexcept {
    return isqrt({hi, lo}, estimate);
}
