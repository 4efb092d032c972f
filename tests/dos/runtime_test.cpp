// The DOS runtime's 64-bit division and double comparison helpers, built natively and checked
// against the host's own operators on random and boundary operands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

extern "C" {
std::uint64_t __udivdi3(std::uint64_t, std::uint64_t);
std::uint64_t __udivmoddi4(std::uint64_t, std::uint64_t, std::uint64_t *);
// The sign of the result, or its being zero, carries the answer; the tests compare it with zero
// and never expect a particular value.
int __eqdf2(double, double);
int __ltdf2(double, double);
int __gtdf2(double, double);
}

namespace {

// Operands of every width from 1 to 64 bits, and the values next to the powers of two.
std::vector<std::uint64_t> operands() {
    std::vector<std::uint64_t> v;
    // The fixed seed gives the same operands on every run, so a failing pair can be reproduced.
    std::mt19937_64 rng(7);
    for (int bits = 1; bits <= 64; ++bits) {
        // Shifting a 64-bit value by 64 is undefined, so the full width takes its mask from ~0
        // instead.
        const std::uint64_t top = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        v.push_back(top);
        v.push_back(top >> 1 | std::uint64_t{1} << (bits - 1));
        // The mask limits the width and the forced top bit makes it exact: for 4 bits, values from
        // 8 to 15. No operand is therefore zero, and each can serve as a divisor.
        for (int i = 0; i < 12; ++i) v.push_back((rng() & top) | std::uint64_t{1} << (bits - 1));
    }
    return v;
}

TEST(DosRuntime, UnsignedDivision) {
    const auto v = operands();
    for (const std::uint64_t n : v)
        for (const std::uint64_t d : v) {
            std::uint64_t r = 0;
            // ASSERT stops at the first wrong pair; 896 operands make over 800,000 pairs.
            ASSERT_EQ(__udivmoddi4(n, d, &r), n / d) << n << " / " << d;
            ASSERT_EQ(r, n % d) << n << " % " << d;
            ASSERT_EQ(__udivdi3(n, d), n / d);
        }
}

TEST(DosRuntime, DoubleComparisonsAsTheHardware) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             -2.0,
                             5e-324,
                             -5e-324,
                             1e308,
                             -1e308,
                             inf,
                             -inf,
                             nan,
                             -nan,
                             0.1,
                             0.1 + 1e-17,
                             std::nextafter(1.0, 2.0),
                             std::nextafter(-1.0, -2.0)};
    for (const double x : values)
        for (const double y : values) {
            // With a NaN on either side all three operators are false, so __eqdf2 must return
            // non-zero, __ltdf2 zero or more, __gtdf2 zero or less.
            EXPECT_EQ(__eqdf2(x, y) == 0, x == y) << x << " " << y;
            EXPECT_EQ(__ltdf2(x, y) < 0, x < y) << x << " " << y;
            EXPECT_EQ(__gtdf2(x, y) > 0, x > y) << x << " " << y;
        }
}

} // namespace
