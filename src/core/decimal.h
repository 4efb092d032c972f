// Decimal text to double and double to six-decimal text, exact, with integer arithmetic only:
// the program's one conversion on every build, the ones with no hosted C++ library nor a maths
// coprocessor among them. No heap and no library calls.
#pragma once

#include <cstddef>

namespace decimal {

// Reads the longest prefix of [first, last) that is an unsigned decimal number,
//     digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
// with at least one digit before or after the point (".5" and "5." are numbers, "." is not), and
// sets v to the double nearest to it, ties to even. An e with no digit after it and its sign is
// not part of the number. Beyond the largest double the result is +inf, below the smallest
// subnormal it is 0 or that subnormal. Exact for any length. Returns the end of the prefix, or
// first, leaving v alone, when no prefix is a number.
const char *parse(const char *first, const char *last, double &v);

// The longest text fixed6 writes: a sign, the 309 integer digits of the largest double, the
// point and six decimals.
constexpr std::size_t kFixed6Max = 317;

// Writes v in fixed notation with exactly six decimals, the exact value rounded to nearest with
// ties to even: "-0.000000" for negative zero, "inf", "-inf", "nan", "-nan". Returns the end of
// what was written, or nullptr when [first, last) is too short for it (its contents then
// unspecified).
char *fixed6(char *first, char *last, double v);

} // namespace decimal
