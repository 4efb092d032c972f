// The conversion of what an entry takes (the line feed already left out).
#include "core/entry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    std::string text;
    double value;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class ParseCoefficient : public ::testing::TestWithParam<Case> {};

TEST_P(ParseCoefficient, NearestDoubleWithItsSign) {
    const Case &c = GetParam();
    const double v = parse_coefficient(c.text.data(), c.text.size());
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseCoefficient,
    ::testing::Values(
        // The typed lines of the entry table.
        Case{"2", 2}, Case{"-3", -3}, Case{".05", 0.05}, Case{"", 0}, Case{"x", 0}, Case{"3x", 3},
        Case{"1,5", 1}, Case{"1e9", 1e9}, Case{"7e", 7}, Case{"-2.5", -2.5}, Case{"2.5e", 2.5},
        Case{"inf", 0},
        // Signs: alone, doubled, on zero.
        Case{"-", 0}, Case{"+", 0}, Case{"+-1", 0}, Case{"+5", 5}, Case{"-0", -0.0},
        Case{"-0.0", -0.0}, Case{"-.0", -0.0}, Case{"0.0", 0},
        // The point: digits before or after it, not neither.
        Case{".", 0}, Case{"-.", 0}, Case{"5.", 5}, Case{"-.5", -0.5}, Case{".e1", 0},
        // Exponents: sign, missing digits, capital E.
        Case{"1e-9", 1e-9}, Case{"9e99", 9e99}, Case{"1E+2", 100}, Case{"5.e1", 50}, Case{"1e+", 1},
        Case{"1e-", 1}, Case{"e5", 0}, Case{"2e0x", 2},
        // No words and no hexadecimal.
        Case{"nan", 0}, Case{"infinity", 0}, Case{"-inf", 0}, Case{"0x1A", 0}, Case{"0x", 0},
        // Leading blanks and tabs; other white space is no blank.
        Case{" 123", 123}, Case{"\t-1.", -1}, Case{"  -1", -1}, Case{"\n1", 0},
        Case{std::string("1\0"
                         "2",
                         3),
             1},
        // Correct rounding of decimals that no double holds.
        Case{".1", 0.1}, Case{".3", 0.3}, Case{"1e23", 1e23}, Case{"8e-9", 8e-9}));

TEST(ParseCoefficient, BeyondTheRangeOfDouble) {
    // Never reached by an entry of four characters, but the value stays the nearest one.
    const std::string huge = "1e999", tiny = "-1e-999";
    EXPECT_EQ(parse_coefficient(huge.data(), huge.size()), HUGE_VAL);
    const double v = parse_coefficient(tiny.data(), tiny.size());
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(std::signbit(v));
}

} // namespace
