// The oracle for the entry conversion, written apart from the program's own scanner: which
// prefix of a text the accepted number form covers, and the C library's value of that prefix.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <regex>
#include <string>

namespace number_form {

// Blanks and tabs, then [+-] digits [. digits] [(e|E) [+-] digits], with a digit before or
// after the point. Returns the covered text from the sign on; empty when it covers no number.
// Read by a regular expression, apart from the program's own scanner.
inline std::string covered(const char *s, std::size_t n) {
    static const std::regex form("[ \\t]*([+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?)");
    std::cmatch m;
    if (!std::regex_search(s, s + n, m, form, std::regex_constants::match_continuous)) return {};
    return m.str(1);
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
