// Every operation here computes its exact result, or the leading 128 bits of it with the bits
// beyond folded into the lowest one ("sticky"), and hands it to the one rounding routine
// (core/rounding.h), which rounds it to the precision and exponent range of the target format.
//
// It needs no library beyond memcpy (the DOS build has no maths library), and its results do
// not depend on the platform's floating point: the square root is found in integers.
#include "core/soft_extended.h"

#include "core/rounding.h"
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

constexpr u64 top_bit = u64{1} << 63;
constexpr u64 quiet_bit = u64{1} << 62; // of a NaN's significand
constexpr u64 double_fraction = (u64{1} << 52) - 1;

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

    // The value (-1)^neg · m · 2^(e − 127), rounded to the format (core/rounding.h).
    static soft_extended round_pack(bool neg, i32 e, u128 m) {
        const rounding::rounded r = rounding::round<rounding::x87_extended>(e, m);
        return {neg, r.exponent, r.significand, r.infinite ? kind::inf : kind::finite};
    }

    static soft_extended add_magnitudes(bool neg, soft_extended x, soft_extended y) {
        if (x.exp_ < y.exp_) swap_values(x, y);
        const u128 mx{x.sig_, 0};
        const u128 my = wide::shift_right_jam({y.sig_, 0}, x.exp_ - y.exp_);
        u128 s = wide::add(mx, my);
        i32 e = x.exp_;
        if (s < mx) { // carry out of bit 127
            s = wide::shift_right_jam(s, 1);
            s.hi |= u64{1} << 63;
            ++e;
        }
        return round_pack(neg, e, s);
    }

    static soft_extended subtract_magnitudes(bool neg, soft_extended x, soft_extended y) {
        if (x.exp_ < y.exp_ || (x.exp_ == y.exp_ && x.sig_ < y.sig_)) {
            swap_values(x, y);
            neg = !neg;
        }
        if (x.exp_ == y.exp_ && x.sig_ == y.sig_) return zero(false); // x − x is +0
        // Where bits of y are dropped, the exponents differ by 2 or more, so at most one bit
        // cancels and the sticky bit stays well below the rounding point.
        const u128 my = wide::shift_right_jam({y.sig_, 0}, x.exp_ - y.exp_);
        return round_pack(neg, x.exp_, wide::sub({x.sig_, 0}, my));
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
        const int lz = wide::leading_zeros(frac);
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
        bits |= rounding::double_bits(rounding::round<rounding::ieee_double>(exp_, {sig_, 0}));
    }
    return wide::double_of(bits);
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
    return impl::round_pack(x.neg_ != y.neg_, x.exp_ + y.exp_ + 1, wide::multiply(x.sig_, y.sig_));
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
    const u64 q = wide::divide(n, b, &r);
    const bool half = r >= b - r;
    const u64 rest = half ? r - (b - r) : r;
    return impl::round_pack(neg, e, {q, u64{half} << 63 | (rest != 0)});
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

    const u64 q = wide::isqrt(m, sqrt_estimate(m.hi));
    const u128 sq = wide::multiply(q, q);
    // With r = m − q², the root is q + r/(q + √m): at least a half past q exactly when r > q,
    // and never exactly a half.
    const u128 r = wide::sub(m, sq);
    const bool half = u128{0, q} < r;
    const bool inexact = r.hi != 0 || r.lo != 0;
    return impl::round_pack(false, e, {q, u64{half} << 63 | inexact});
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
