#include "entry.h"

#include "console.h"

#ifdef SECONDOGRADO_FREESTANDING
#include "decimal.h"
#else
#include <charconv>
#include <cstdlib>
#include <string>
#endif

namespace {

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

std::size_t skip_digits(const char *s, std::size_t i, std::size_t n) {
    while (i < n && is_digit(s[i])) ++i;
    return i;
}

} // namespace

double parse_coefficient(const char *s, std::size_t n) {
    std::size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    const bool minus = i < n && s[i] == '-';
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;

    // The digits and the point: at least one digit before or after the point.
    const std::size_t begin = i;
    std::size_t end = skip_digits(s, i, n);
    bool number = end > i;
    if (end < n && s[end] == '.') {
        const std::size_t after = skip_digits(s, end + 1, n);
        number = number || after > end + 1;
        end = after;
    }
    if (!number) return 0.0;

    // The exponent counts only with at least one digit after e and its sign.
    if (end < n && (s[end] == 'e' || s[end] == 'E')) {
        std::size_t j = end + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t after = skip_digits(s, j, n);
        if (after > j) end = after;
    }

    // The nearest double, whatever the locale; no sign is taken there, so the sign is applied
    // after, which also gives -0 for a minus sign on zero.
    double v = 0.0;
#ifdef SECONDOGRADO_FREESTANDING
    decimal::parse(s + begin, s + end, v);
#else
    // from_chars rounds correctly and ignores the locale.
    const auto r = std::from_chars(s + begin, s + end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond double's range only with long exponents, which an entry never holds; strtod
        // gives the overflow or underflow value that from_chars leaves out.
        v = std::strtod(std::string(s + begin, s + end).c_str(), nullptr);
    }
#endif
    return minus ? -v : v;
}

std::optional<double> inserisci(char k, LineInput &input) {
    const char prompt[] = {k, ':'};
    // The console makes the prompt visible before any read that waits. Once output has failed
    // it reads nothing more, as no prompt could show what is asked: the entry ends as soon as
    // it needs input that has not been read yet.
    console::write(std::string_view(prompt, sizeof prompt));

    char ins[5];
    std::size_t n = input.take(ins, sizeof ins);
    if (n == 0) return std::nullopt;
    if (ins[n - 1] == '\n') --n;
    return parse_coefficient(ins, n);
}
