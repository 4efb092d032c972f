// Every text of at most four characters over the characters that the number form tells apart
// (and a few it does not): the conversion equals the C library's value of the covered prefix.
#include "core/entry.h"
#include "number_form.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const char kAlphabet[] = " \t+-.eE0123456789xi,\n";

TEST(ParseCoefficientExhaustive, EveryTextUpToFourCharacters) {
    const std::size_t k = sizeof kAlphabet; // with the NUL byte as one more character
    std::size_t differing = 0;
    char s[4];
    for (std::size_t n = 0; n <= 4; ++n) {
        std::size_t all = 1;
        for (std::size_t i = 0; i < n; ++i) all *= k;
        for (std::size_t code = 0; code < all; ++code) {
            std::size_t c = code;
            for (std::size_t i = 0; i < n; ++i, c /= k) s[i] = kAlphabet[c % k];
            bool whole = false;
            const double expected = number_form::expected(s, n, &whole);
            const double v = parse_coefficient(s, n);
            ASSERT_TRUE(whole) << std::string(s, n);
            if (std::memcmp(&v, &expected, sizeof v) != 0 && ++differing <= 10)
                ADD_FAILURE() << '"' << std::string(s, n) << "\": " << v << " instead of "
                              << expected;
        }
    }
    EXPECT_EQ(differing, 0u);
}

} // namespace
