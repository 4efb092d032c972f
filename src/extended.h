// The extended-precision type of the arithmetic: a 64-bit significand, every operation rounded
// to nearest with ties to even, widened exactly from double and rounded to double once, where a
// value is stored.
#pragma once

#include <cfloat>

#if LDBL_MANT_DIG != 64
#error "long double has no 64-bit significand on this target; the arithmetic needs x87 extended precision"
#endif

using extended = long double;
