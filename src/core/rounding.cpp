/*
 * Rounds a 128-bit magnitude in integer arithmetic, then packs it into a double.
 */
#include "core/rounding.h"

namespace rounding {

double nearest_double(std::int32_t exponent, std::uint64_t hi, std::uint64_t lo) noexcept {
    return wide::double_of(double_bits(round<ieee_double>(exponent, {hi, lo})));
}

} // namespace rounding
