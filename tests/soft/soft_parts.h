// Values of the software extended type that no double gives, built from their parts: any
// significand and exponent, signalling NaNs and any payload. For the tests only; the type lets
// this one struct reach its representation.
#pragma once

#include "core/rounding.h"
#include "core/soft_extended.h"

#include <cstdint>

struct soft_extended_parts {
    // (-1)^negative · significand · 2^(exponent − 63), rounded to the format where it does not
    // fit.
    static soft_extended from_parts(bool negative, std::int32_t exponent,
                                    std::uint64_t significand) {
        // Far outside the range every value is zero or infinite; held there, the exponent leaves
        // room for the normalisation's shift (up to 63) and the rounding's carry.
        const std::int32_t far = 1 << 20;
        if (exponent < -far) exponent = -far;
        if (exponent > far) exponent = far;
        const rounding::rounded r =
            rounding::round<rounding::x87_extended>(exponent, {significand, 0});
        return {negative, r.exponent, r.significand,
                r.infinite ? soft_extended::kind::inf : soft_extended::kind::finite};
    }

    // The NaN with this sign and significand; the top bit is set, and where the fraction below
    // it is zero (an infinity's bits) the quiet bit too.
    static soft_extended nan(bool negative, std::uint64_t significand) {
        const std::uint64_t top_bit = std::uint64_t{1} << 63, quiet_bit = std::uint64_t{1} << 62;
        significand |= top_bit;
        if (significand == top_bit) significand |= quiet_bit;
        return {negative, 0, significand, soft_extended::kind::nan};
    }
};
