// The extended-precision type of the arithmetic: a 64-bit significand, every operation rounded
// to nearest with ties to even, widened exactly from double and rounded to double once, where a
// value is stored.
//
// The hardware's long double where it is the x87 format; elsewhere, or when the build asks for
// it (SECONDOGRADO_SOFT_EXTENDED), the software copy of that format, which gives the same bits.
#pragma once

#include <cfloat>

#if LDBL_MANT_DIG == 64 && !defined(SECONDOGRADO_SOFT_EXTENDED)
using extended = long double;
#else
#include "core/soft_extended.h"
using extended = soft_extended;
#endif
