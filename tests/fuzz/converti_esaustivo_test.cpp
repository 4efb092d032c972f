// Every text of at most four characters over the characters that the number form tells apart
// (and a few it does not): the conversion equals the C library's value of the covered prefix.
#include "entry.h"
#include "forma.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const char kAlfabeto[] = " \t+-.eE0123456789xi,\n";

TEST(ConvertiEsaustivo, FinoAQuattroCaratteri) {
    const std::size_t k = sizeof kAlfabeto; // with the NUL byte as one more character
    std::size_t diversi = 0;
    char s[4];
    for (std::size_t n = 0; n <= 4; ++n) {
        std::size_t tutti = 1;
        for (std::size_t i = 0; i < n; ++i) tutti *= k;
        for (std::size_t code = 0; code < tutti; ++code) {
            std::size_t c = code;
            for (std::size_t i = 0; i < n; ++i, c /= k) s[i] = kAlfabeto[c % k];
            bool intero = false;
            const double atteso = forma::atteso(s, n, &intero);
            const double v = converti(s, n);
            ASSERT_TRUE(intero) << std::string(s, n);
            if (std::memcmp(&v, &atteso, sizeof v) != 0 && ++diversi <= 10)
                ADD_FAILURE() << '"' << std::string(s, n) << "\": " << v << " instead of "
                              << atteso;
        }
    }
    EXPECT_EQ(diversi, 0u);
}

} // namespace
