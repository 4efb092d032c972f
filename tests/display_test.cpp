// The six-decimal display of every number shown.
#include "display.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string mostra(double v) {
    char buf[kMaxSeiDecimali];
    return std::string(buf, sei_decimali(buf, buf + sizeof buf, v));
}

struct Caso {
    double valore;
    const char *atteso;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.atteso; }

class SeiDecimali : public ::testing::TestWithParam<Caso> {};

TEST_P(SeiDecimali, Testo) { EXPECT_EQ(mostra(GetParam().valore), GetParam().atteso); }

INSTANTIATE_TEST_SUITE_P(
    Tabella, SeiDecimali,
    ::testing::Values(
        Caso{0.0, "0.000000"}, Caso{1.0, "1.000000"}, Caso{-3.0, "-3.000000"},
        Caso{0.5, "0.500000"}, Caso{16.0, "16.000000"}, Caso{0.1, "0.100000"},
        Caso{-0.1, "-0.100000"}, Caso{123456.789, "123456.789000"},
        // Ties at the sixth decimal go to the even digit (1/128 and 3/128 are exact halves).
        Caso{0.0078125, "0.007812"}, Caso{0.0234375, "0.023438"}, Caso{-0.0078125, "-0.007812"},
        Caso{0x1p-20 * 3, "0.000003"},
        // No sign on zero, nor on negative values that round to zero.
        Caso{-0.0, "0.000000"}, Caso{-0.0000004, "0.000000"}, Caso{-0.0000005, "0.000000"},
        Caso{-5.5511151231257827e-17, "0.000000"}, Caso{-DBL_TRUE_MIN, "0.000000"},
        Caso{-0.0000006, "-0.000001"}, Caso{-0.000001, "-0.000001"},
        // Large values: every digit of the double, no exponent and no grouping.
        Caso{0x1p65, "36893488147419103232.000000"},
        Caso{-0x1p65, "-36893488147419103232.000000"},
        Caso{1e20, "100000000000000000000.000000"},
        Caso{9e99, "899999999999999994885913076526635532957853702519886258656251089675910276977"
                   "2101980841694466750283776.000000"}));

TEST(SeiDecimali, IlPiuGrandeCiSta) {
    const std::string s = mostra(-DBL_MAX);
    EXPECT_EQ(s.size(), 1 + 309 + 7u);
    EXPECT_EQ(s.substr(0, 8), "-1797693");
    EXPECT_EQ(s.substr(s.size() - 7), ".000000");
}

} // namespace
