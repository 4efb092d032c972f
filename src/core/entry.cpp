#include "core/entry.h"

#include "core/console.h"
#include "core/decimal.h"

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
    // The console makes the prompt visible before any read that waits. Once output has failed
    // it reads nothing more, as no prompt could show what is asked: the entry ends as soon as
    // it needs input that has not been read yet.
    console::write(std::string_view(prompt, sizeof prompt));

    // Four characters, of up to four bytes each in UTF-8, and the NUL.
    char ins[4 * LineInput::kLongestCharacter + 1];
    std::size_t n = input.take(ins, sizeof ins, 4);
    if (n == 0) return std::nullopt;
    if (ins[n - 1] == '\n') --n;
    return parse_coefficient(ins, n);
}
