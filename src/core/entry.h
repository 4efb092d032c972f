// The entry of one coefficient.
#pragma once

#include "core/line_input.h"

#include <cstddef>
#include <optional>

// The value of the text s[0, n): blanks and tabs, an optional sign, digits with an optional
// decimal point, an optional exponent; the rest is ignored. The double nearest to that decimal
// number, or 0 where the text starts with no number. No inf, nan or hexadecimal forms.
double parse_coefficient(const char *s, std::size_t n);

// Prompts for the coefficient k ("k:"), takes at most four characters of the line input and
// returns their value; nothing at end of input, or where the prompt could not be shown.
std::optional<double> inserisci(char k, LineInput &input);
