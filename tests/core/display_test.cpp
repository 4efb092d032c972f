// The six-decimal display of every number shown.
#include "core/display.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string shown(double v) {
    char buf[decimal::kFixed6Max];
    return std::string(buf, six_decimals(buf, buf + sizeof buf, v));
}

struct Case {
    double value;
    const char *expected;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.expected;
}

class SixDecimals : public ::testing::TestWithParam<Case> {};

TEST_P(SixDecimals, Text) {
    EXPECT_EQ(shown(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SixDecimals,
    ::testing::Values(
        Case{0.0, "0.000000"}, Case{1.0, "1.000000"}, Case{-3.0, "-3.000000"},
        Case{0.5, "0.500000"}, Case{16.0, "16.000000"}, Case{0.1, "0.100000"},
        Case{-0.1, "-0.100000"}, Case{123456.789, "123456.789000"},
        // Ties at the sixth decimal go to the even digit (1/128 and 3/128 are exact halves).
        Case{0.0078125, "0.007812"}, Case{0.0234375, "0.023438"}, Case{-0.0078125, "-0.007812"},
        Case{0x1p-20 * 3, "0.000003"},
        // No sign on zero, nor on negative values that round to zero.
        Case{-0.0, "0.000000"}, Case{-0.0000004, "0.000000"}, Case{-0.0000005, "0.000000"},
        Case{-5.5511151231257827e-17, "0.000000"}, Case{-DBL_TRUE_MIN, "0.000000"},
        Case{-0.0000006, "-0.000001"}, Case{-0.000001, "-0.000001"},
        // Large values: every digit of the double, no exponent and no grouping.
        Case{0x1p65, "36893488147419103232.000000"}, Case{-0x1p65, "-36893488147419103232.000000"},
        Case{1e20, "100000000000000000000.000000"},
        Case{9e99, "899999999999999994885913076526635532957853702519886258656251089675910276977"
                   "2101980841694466750283776.000000"}));

TEST(SixDecimals, TheLargestDoubleFits) {
    const std::string s = shown(-DBL_MAX);
    EXPECT_EQ(s.size(), 1 + 309 + 7u);
    EXPECT_EQ(s.substr(0, 8), "-1797693");
    EXPECT_EQ(s.substr(s.size() - 7), ".000000");
}

} // namespace
