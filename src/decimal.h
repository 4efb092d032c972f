// Decimal text to double and double to six-decimal text, exact, with integer arithmetic only:
// for builds whose library has no std::from_chars or std::to_chars for double, nor a maths
// coprocessor to lean on. No heap, no library calls, no 64-bit division.
#pragma once

#include <cstddef>

namespace decimal {

// Reads the whole of [first, last) as an unsigned decimal number,
//     digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
// with at least one digit before or after the point (".5" and "5." are numbers, "." is not), and
// sets v to the double nearest to it, ties to even, as std::from_chars gives it. Beyond the
// largest double the result is +inf, below the smallest subnormal it is 0 or that subnormal, as
// strtod gives them. Exact for any length. Returns false, leaving v alone, when the text is not
// of that form.
bool parse(const char *first, const char *last, double &v);

// The longest text fixed6 writes: a sign, the 309 integer digits of the largest double, the
// point and six decimals.
constexpr std::size_t kFixed6Max = 317;

// Writes v in fixed notation with exactly six decimals, the exact value rounded to nearest with
// ties to even, byte for byte as std::to_chars(first, last, v, std::chars_format::fixed, 6):
// "-0.000000" for negative zero, "inf", "-inf", "nan", "-nan". Returns the end of what was
// written, or nullptr when [first, last) is too short for it (its contents then unspecified).
char *fixed6(char *first, char *last, double v);

} // namespace decimal
