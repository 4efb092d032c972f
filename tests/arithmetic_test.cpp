// The discriminant and the roots, with the case that the stored discriminant decides.
#include "arithmetic.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Equazione {
    double a, b, c;
    double d;     // the discriminant as stored
    double sol_a; // minus-sign root, where d >= 0
    double sol_b; // plus-sign root, where d > 0
};

void PrintTo(const Equazione &e, std::ostream *os) { *os << e.a << ", " << e.b << ", " << e.c; }

class Radici : public ::testing::TestWithParam<Equazione> {};

TEST_P(Radici, ValoriEsatti) {
    const Equazione &e = GetParam();
    const double d = deter(e.a, e.b, e.c);
    EXPECT_EQ(d, e.d);
    if (d < 0) return;
    const double sol_a = radice_meno(e.a, e.b, d);
    EXPECT_EQ(sol_a, e.sol_a);
    EXPECT_EQ(std::signbit(sol_a), std::signbit(e.sol_a));
    if (d > 0) {
        const double sol_b = radice_piu(e.a, e.b, d);
        EXPECT_EQ(sol_b, e.sol_b);
        EXPECT_EQ(std::signbit(sol_b), std::signbit(e.sol_b));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabella, Radici,
    ::testing::Values(
        Equazione{1, -3, 2, 1, 1, 2},
        Equazione{1, 2, 1, 0, -1, 0},
        // s1 follows the minus sign, not the order of size.
        Equazione{-1, 0, 4, 16, 2, -2},
        // A zero root: -b is -0, so s1 is -0; s2 is +0 where d > 0.
        Equazione{1, 0, 0, 0, -0.0, 0},
        Equazione{1, 0, -1, 4, -1, 1},
        Equazione{-1, 0, 1, 4, 1, -1},
        Equazione{2, 0, -8, 64, -2, 2},
        // 4ac is 1 + 2^-54 in extended precision: d is -2^-54, complex roots.
        Equazione{5, 1, .05, -0x1p-54, 0, 0},
        Equazione{1, 0, 1, -4, 0, 0}));

TEST(Radici, IlDiscriminanteNonSiAnnullaInPrecisioneEstesa) {
    // In doubles throughout, b² and 4ac are equal here and d would be 0.
    const double d1 = deter(1, .6, .09);
    EXPECT_LT(d1, 0);
    EXPECT_NEAR(d1, -1.33e-17, 0.01e-17);

    const double d2 = deter(1, .2, .01);
    EXPECT_GT(d2, 0);
    EXPECT_NEAR(d2, 3.61e-18, 0.01e-18);
    const double s1 = radice_meno(1, .2, d2), s2 = radice_piu(1, .2, d2);
    EXPECT_NEAR(s1, -0.1 - 9.5e-10, 0.05e-10);
    EXPECT_NEAR(s2, -0.1 + 9.5e-10, 0.05e-10);
}

} // namespace
