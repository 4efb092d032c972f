#include "entry.h"

#include "console.h"
#include "decimal.h"

double parse_coefficient(const char *s, std::size_t n) {
    std::size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    const bool minus = i < n && s[i] == '-';
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    // The nearest double of the number that follows; the sign applied after gives -0 for a
    // minus sign on zero, but a sign with no number after it is no number: 0.
    double v = 0.0;
    if (decimal::parse(s + i, s + n, v) == s + i) return 0.0;
    return minus ? -v : v;
}

std::optional<double> inserisci(char k, LineInput &input) {
    const char prompt[] = {k, ':'};
    // Output that has failed shows no prompt, so there is no point in waiting for an entry.
    // The console makes the prompt visible before any read that waits.
    if (!console::write(std::string_view(prompt, sizeof prompt))) return std::nullopt;

    char ins[5];
    std::size_t n = input.take(ins, sizeof ins);
    if (n == 0) return std::nullopt;
    if (ins[n - 1] == '\n') --n;
    return parse_coefficient(ins, n);
}
