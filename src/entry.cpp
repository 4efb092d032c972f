#include "entry.h"

#include "console.h"
#include "line_input.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace {

bool cifra(char ch) {
    return ch >= '0' && ch <= '9';
}

std::size_t cifre(const char *s, std::size_t i, std::size_t n) {
    while (i < n && cifra(s[i])) ++i;
    return i;
}

} // namespace

double converti(const char *s, std::size_t n) {
    std::size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    const bool meno = i < n && s[i] == '-';
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;

    // The digits and the point: at least one digit before or after the point.
    const std::size_t inizio = i;
    std::size_t fine = cifre(s, i, n);
    bool numero = fine > i;
    if (fine < n && s[fine] == '.') {
        const std::size_t dopo = cifre(s, fine + 1, n);
        numero = numero || dopo > fine + 1;
        fine = dopo;
    }
    if (!numero) return 0.0;

    // The exponent counts only with at least one digit after e and its sign.
    if (fine < n && (s[fine] == 'e' || s[fine] == 'E')) {
        std::size_t j = fine + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t dopo = cifre(s, j, n);
        if (dopo > j) fine = dopo;
    }

    // from_chars rounds correctly and ignores the locale; it takes no sign of its own here, so
    // the sign is applied after, which also gives -0 for a minus sign on zero.
    double v = 0.0;
    const auto r = std::from_chars(s + inizio, s + fine, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond double's range only with long exponents, which an entry never holds; strtod
        // gives the overflow or underflow value that from_chars leaves out.
        v = std::strtod(std::string(s + inizio, s + fine).c_str(), nullptr);
    }
    return meno ? -v : v;
}

double inserisci(char k) {
    const char prompt[] = {k, ':'};
    scrivi(std::string_view(prompt, sizeof prompt));

    char ins[5];
    std::size_t n = prendi(ins, sizeof ins);
    if (n == 0) {
        // End of input: no further prompt and no half-entered equation; the shell gets its
        // prompt on a fresh line.
        scrivi("\n");
        esci(0);
    }
    if (ins[n - 1] == '\n') --n;
    return converti(ins, n);
}
