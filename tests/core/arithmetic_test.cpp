// The discriminant and the roots, with the case that the stored discriminant decides.
#include "core/arithmetic.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Equation {
    double a, b, c;
    double d;     // the discriminant as stored
    double sol_a; // minus-sign root, where d >= 0
    double sol_b; // plus-sign root, where d > 0
};

void PrintTo(const Equation &e, std::ostream *os) {
    *os << e.a << ", " << e.b << ", " << e.c;
}

class Roots : public ::testing::TestWithParam<Equation> {};

TEST_P(Roots, ExactValues) {
    const Equation &e = GetParam();
    const double d = static_cast<double>(deter(e.a, e.b, e.c));
    EXPECT_EQ(d, e.d);
    if (d < 0) return;
    const double sol_a = root_minus(e.a, e.b, d);
    EXPECT_EQ(sol_a, e.sol_a);
    EXPECT_EQ(std::signbit(sol_a), std::signbit(e.sol_a));
    if (d > 0) {
        const double sol_b = root_plus(e.a, e.b, d);
        EXPECT_EQ(sol_b, e.sol_b);
        EXPECT_EQ(std::signbit(sol_b), std::signbit(e.sol_b));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Roots,
    ::testing::Values(Equation{1, -3, 2, 1, 1, 2}, Equation{1, 2, 1, 0, -1, 0},
                      // s1 follows the minus sign, not the order of size.
                      Equation{-1, 0, 4, 16, 2, -2},
                      // A zero root: -b is -0, so s1 is -0; s2 is +0 where d > 0.
                      Equation{1, 0, 0, 0, -0.0, 0}, Equation{1, 0, -1, 4, -1, 1},
                      Equation{-1, 0, 1, 4, 1, -1}, Equation{2, 0, -8, 64, -2, 2},
                      // 4ac is 1 + 2^-54 in extended precision: d is -2^-54, complex roots.
                      Equation{5, 1, .05, -0x1p-54, 0, 0}, Equation{1, 0, 1, -4, 0, 0}));

TEST(Roots, ExtendedPrecisionKeepsTheDiscriminantFromZero) {
    // In doubles throughout, b² and 4ac are equal here and d would be 0.
    const double d1 = static_cast<double>(deter(1, .6, .09));
    EXPECT_LT(d1, 0);
    EXPECT_NEAR(d1, -1.33e-17, 0.01e-17);

    const double d2 = static_cast<double>(deter(1, .2, .01));
    EXPECT_GT(d2, 0);
    EXPECT_NEAR(d2, 3.61e-18, 0.01e-18);
    const double s1 = root_minus(1, .2, d2), s2 = root_plus(1, .2, d2);
    EXPECT_NEAR(s1, -0.1 - 9.5e-10, 0.05e-10);
    EXPECT_NEAR(s2, -0.1 + 9.5e-10, 0.05e-10);
}

} // namespace
