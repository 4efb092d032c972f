// The one rounding of the software extended type and of the decimal conversions: an exact value
// (or its leading 128 bits, with the bits beyond folded into the lowest one, "sticky") rounded to
// nearest, ties to even, to the precision and exponent range of a binary format, into its
// subnormal range or to infinity.
#pragma once

#include "core/wide.h"

#include <cstdint>

namespace rounding {

// The formats a value is rounded to: the precision in bits (at most 64) and the exponents of
// the smallest normal and the largest finite values (the leading bit of a normal value is worth
// 2^e with emin <= e <= emax). Types, so that each rounding is compiled for its format.
struct x87_extended {
    static constexpr int precision = 64;
    static constexpr std::int32_t emin = -16382, emax = 16383;
};

struct ieee_double {
    static constexpr int precision = 53;
    static constexpr std::int32_t emin = -1022, emax = 1023;
};

// A rounded magnitude: infinite, zero (significand 0, exponent 0), or
// significand · 2^(exponent − 63) with the significand's top bit set, below the normal range
// too (the exponent then goes below emin, and only the leading bits of the significand are in
// use).
struct rounded {
    std::int32_t exponent;
    std::uint64_t significand;
    bool infinite;
};

// The magnitude m · 2^(e − 127), rounded to F. The lowest bit of m may stand for bits already
// dropped (sticky); the result is the same as for the exact value as long as the dropped bits
// lie below the rounding point, which every caller keeps to.
template <class F> rounded round(std::int32_t e, wide::u128 m) {
    using u64 = std::uint64_t;
    if (!(m.hi >> 63)) { // not yet normalised: cancellation, or a product below 2^127
        if (m.hi == 0 && m.lo == 0) return {0, 0, false};
        const int lz = wide::leading_zeros(m);
        m = wide::shift_left(m, lz);
        e -= lz;
    }
    if (e < F::emin) {
        // Below the normal range the precision shrinks: the rounding point stays where it is
        // for the smallest normal exponent.
        m = wide::shift_right_jam(m, F::emin - e);
        e = F::emin;
    }
    constexpr int drop = 64 - F::precision; // low bits of m.hi that do not fit
    u64 kept = m.hi >> drop;
    bool half, sticky;
    if (drop == 0) {
        half = m.lo >> 63;
        sticky = (m.lo << 1) != 0;
    } else {
        half = (m.hi >> (drop - 1)) & 1;
        sticky = (m.hi & ((u64{1} << (drop - 1)) - 1)) != 0 || m.lo != 0;
    }
    if (half && (sticky || (kept & 1))) {
        ++kept;
        constexpr u64 full = F::precision == 64 ? 0 : u64{1} << F::precision;
        if (kept == full) { // carried into a new leading bit
            kept = u64{1} << (F::precision - 1);
            ++e;
        }
    }
    if (kept == 0) return {0, 0, false};
    if (e > F::emax) return {0, 0, true};
    const u64 sig = kept << drop;
    if (sig >> 63) return {e, sig, false};
    const int shift = wide::leading_zeros(sig); // a subnormal result
    return {e - shift, sig << shift, false};
}

// The bits of the positive double that round<ieee_double> gave.
inline std::uint64_t double_bits(rounded r) {
    using u64 = std::uint64_t;
    if (r.infinite) return u64{0x7ff} << 52;
    if (r.significand == 0) return 0;
    const u64 fraction = (u64{1} << 52) - 1;
    if (r.exponent >= ieee_double::emin)
        return static_cast<u64>(r.exponent + 1023) << 52 | ((r.significand >> 11) & fraction);
    return r.significand >> (11 + ieee_double::emin - r.exponent);
}

// The double nearest to (hi · 2^64 + lo) · 2^(exponent − 127), ties to even, into double's
// subnormal range or to infinity: the rounding of the decimal conversions, which hold their
// exact values in integers, on every build. The lowest bit of lo may stand for nonzero bits
// below it, as long as those lie below the rounding point.
double nearest_double(std::int32_t exponent, std::uint64_t hi, std::uint64_t lo) noexcept;

} // namespace rounding
