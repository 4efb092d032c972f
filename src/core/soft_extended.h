// A software copy of the x87 extended format, for targets whose long double has no 64-bit
// significand: the same values and the same roundings, so the same results on every processor.
//
// A value is (-1)^sign · significand · 2^(exponent − 63) with a 64-bit significand. Every
// operation rounds its exact result to 64 bits, to nearest with ties to even, within the x87
// exponent range (gradual underflow below 2^-16382, overflow to infinity from 2^16384); the
// conversion to double rounds that value once more, to double's own precision and range, as the
// x87 does when it stores a value. All exceptions are masked: no operation traps.
//
// NaNs are the x87's too, bit for bit: a NaN keeps its sign and its 64-bit significand (top bit
// set; bit 62 set in a quiet NaN, clear in a signalling one). An operation quiets a signalling
// operand; of two NaN operands it gives the one with the larger significand, the positive one
// where they tie; an invalid operation gives the default NaN, negative with significand
// 0xc000000000000000. Negation flips a NaN's sign and nothing else.
#pragma once

#include <cstdint>

class soft_extended {
  public:
    constexpr soft_extended() noexcept = default; // +0

    // Exact, for every double: subnormals, signed zeros and infinities among them. A NaN keeps
    // its sign, and its fraction becomes the top of the significand, quieted, as the x87 loads it.
    soft_extended(double v) noexcept;

    // Rounded to nearest double, ties to even, into double's subnormal range or to infinity.
    // Explicit, so that the one rounding to double is visible where a value is stored. A NaN
    // keeps its sign and the top 52 bits of its fraction, quieted, as the x87 stores it.
    explicit operator double() const noexcept;

    bool negative() const noexcept { return neg_; }
    bool is_zero() const noexcept { return kind_ == kind::finite && sig_ == 0; }
    bool is_inf() const noexcept { return kind_ == kind::inf; }
    bool is_nan() const noexcept { return kind_ == kind::nan; }
    // Of a finite nonzero value: the significand has its top bit set, and values below 2^-16382
    // keep their exponent, with only the leading bits of the significand in use. Of a NaN: its
    // significand, as above.
    std::int32_t exponent() const noexcept { return exp_; }
    std::uint64_t significand() const noexcept { return sig_; }

    friend soft_extended operator-(soft_extended x) noexcept {
        x.neg_ = !x.neg_;
        return x;
    }
    friend soft_extended operator+(soft_extended x, soft_extended y) noexcept;
    // Not x + -y: a NaN operand keeps its sign.
    friend soft_extended operator-(soft_extended x, soft_extended y) noexcept;
    friend soft_extended operator*(soft_extended x, soft_extended y) noexcept;
    friend soft_extended operator/(soft_extended x, soft_extended y) noexcept;
    friend soft_extended sqrt(soft_extended x) noexcept;

    // Exact comparisons; -0 equals +0, and a NaN is unordered.
    friend bool operator==(soft_extended x, soft_extended y) noexcept;
    friend bool operator<(soft_extended x, soft_extended y) noexcept;
    friend bool operator!=(soft_extended x, soft_extended y) noexcept { return !(x == y); }
    friend bool operator>(soft_extended x, soft_extended y) noexcept { return y < x; }
    friend bool operator<=(soft_extended x, soft_extended y) noexcept { return x < y || x == y; }
    friend bool operator>=(soft_extended x, soft_extended y) noexcept { return y <= x; }
    friend bool signbit(soft_extended x) noexcept { return x.neg_; }

  private:
    enum class kind : std::uint8_t { finite, inf, nan };

    constexpr soft_extended(bool neg, std::int32_t exp, std::uint64_t sig, kind k) noexcept
        : sig_(sig), exp_(exp), neg_(neg), kind_(k) {}

    friend struct soft_extended_impl;
    // The tests' way to values no double gives (tests/soft/soft_parts.h).
    friend struct soft_extended_parts;

    std::uint64_t sig_ = 0;
    std::int32_t exp_ = 0;
    bool neg_ = false;
    kind kind_ = kind::finite;
};
