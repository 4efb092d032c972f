// The conversion of what an entry takes (the line feed already left out).
#include "entry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Caso {
    std::string testo;
    double valore;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << '"' << c.testo << '"'; }

class Converti : public ::testing::TestWithParam<Caso> {};

TEST_P(Converti, ValoreEsatto) {
    const Caso &c = GetParam();
    const double v = converti(c.testo.data(), c.testo.size());
    EXPECT_EQ(v, c.valore) << '"' << c.testo << '"';
    EXPECT_EQ(std::signbit(v), std::signbit(c.valore)) << '"' << c.testo << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Tabella, Converti,
    ::testing::Values(
        // The typed lines of the entry table.
        Caso{"2", 2}, Caso{"-3", -3}, Caso{".05", 0.05}, Caso{"", 0}, Caso{"x", 0},
        Caso{"3x", 3}, Caso{"1,5", 1}, Caso{"1e9", 1e9}, Caso{"7e", 7}, Caso{"-2.5", -2.5},
        Caso{"2.5e", 2.5}, Caso{"inf", 0},
        // Signs: alone, doubled, on zero.
        Caso{"-", 0}, Caso{"+", 0}, Caso{"+-1", 0}, Caso{"+5", 5}, Caso{"-0", -0.0},
        Caso{"-0.0", -0.0}, Caso{"-.0", -0.0}, Caso{"0.0", 0},
        // The point: digits before or after it, not neither.
        Caso{".", 0}, Caso{"-.", 0}, Caso{"5.", 5}, Caso{"-.5", -0.5}, Caso{".e1", 0},
        // Exponents: sign, missing digits, capital E.
        Caso{"1e-9", 1e-9}, Caso{"9e99", 9e99}, Caso{"1E+2", 100}, Caso{"5.e1", 50},
        Caso{"1e+", 1}, Caso{"1e-", 1}, Caso{"e5", 0}, Caso{"2e0x", 2},
        // No words and no hexadecimal.
        Caso{"nan", 0}, Caso{"infinity", 0}, Caso{"-inf", 0}, Caso{"0x1A", 0},
        Caso{"0x", 0},
        // Leading blanks and tabs; other white space is no blank.
        Caso{" 123", 123}, Caso{"\t-1.", -1}, Caso{"  -1", -1}, Caso{"\n1", 0},
        Caso{std::string("1\0" "2", 3), 1},
        // Correct rounding of decimals that no double holds.
        Caso{".1", 0.1}, Caso{".3", 0.3}, Caso{"1e23", 1e23}, Caso{"8e-9", 8e-9}));

TEST(Converti, OltreIlCampoDelDouble) {
    // Never reached by an entry of four characters, but the value stays the nearest one.
    const std::string grande = "1e999", piccolo = "-1e-999";
    EXPECT_EQ(converti(grande.data(), grande.size()), HUGE_VAL);
    const double v = converti(piccolo.data(), piccolo.size());
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(std::signbit(v));
}

} // namespace
