// The oracle for the entry conversion, written apart from the program's own scanner: which
// prefix of a text the accepted number form covers, and the C library's value of that prefix.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

namespace number_form {

// Blanks and tabs, then [+-] digits [. digits] [(e|E) [+-] digits], with a digit before or
// after the point. Returns the covered text from the sign on; empty when it covers no number.
// Read by a table of states, apart from the program's own scanner: the longest prefix that
// ends in an accepting state.
inline std::string covered(const char *s, std::size_t n) {
    enum { blank, sign, digit, point, exponent, other };
    const auto kind = [](char c) {
        if (c == ' ' || c == '\t') return blank;
        if (c == '+' || c == '-') return sign;
        if (c >= '0' && c <= '9') return digit;
        if (c == '.') return point;
        if (c == 'e' || c == 'E') return exponent;
        return other;
    };
    // States: 0 blanks, 1 sign, 2 digits, 3 digits and point, 4 fraction, 5 point alone,
    // 6 e, 7 e and its sign, 8 the exponent's digits. -1: the form ends.
    static const int next[9][6] = {
        {0, 1, 2, 5, -1, -1},   {-1, -1, 2, 5, -1, -1},  {-1, -1, 2, 3, 6, -1},
        {-1, -1, 4, -1, 6, -1}, {-1, -1, 4, -1, 6, -1},  {-1, -1, 4, -1, -1, -1},
        {-1, 7, 8, -1, -1, -1}, {-1, -1, 8, -1, -1, -1}, {-1, -1, 8, -1, -1, -1},
    };
    static const bool accepting[9] = {false, false, true, true, true, false, false, false, true};
    int state = 0;
    std::size_t begin = 0, end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        state = next[state][kind(s[i])];
        if (state < 0) break;
        if (state == 0) begin = i + 1;
        if (accepting[state]) end = i + 1;
    }
    return end > begin ? std::string(s + begin, end - begin) : std::string();
}

// The correctly rounded value of the covered prefix as strtod gives it (the process never
// leaves the C locale, so the point is a full stop), or +0 where nothing is covered. Sets
// *whole to false should strtod stop before the prefix's end, which would make the oracle
// itself wrong.
inline double expected(const char *s, std::size_t n, bool *whole) {
    const std::string p = covered(s, n);
    *whole = true;
    if (p.empty()) return 0.0;
    char *end = nullptr;
    const double v = std::strtod(p.c_str(), &end);
    *whole = end == p.c_str() + p.size();
    return v;
}

} // namespace number_form
