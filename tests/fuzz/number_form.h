// The oracle for the entry conversion, written apart from the program's own scanner: which
// prefix of a text the accepted number form covers, and the C library's value of that prefix.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

namespace number_form {

inline bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Blanks and tabs, then [+-] digits [. digits] [(e|E) [+-] digits], with a digit before or
// after the point. Returns the covered text from the sign on; empty when it covers no number.
inline std::string covered(const char *s, std::size_t n) {
    std::size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t begin = i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    for (; i < n && is_digit(s[i]); ++i) ++digits;
    if (i < n && s[i] == '.')
        for (++i; i < n && is_digit(s[i]); ++i) ++digits;
    if (digits == 0) return {};
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && is_digit(s[j])) {
            while (j < n && is_digit(s[j])) ++j;
            i = j;
        }
    }
    return std::string(s + begin, i - begin);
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
