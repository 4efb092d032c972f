// The display of every number the dialogue shows.
#pragma once

#include "core/decimal.h"

#include <cstddef>

// Writes v in fixed notation with exactly six decimals, rounded to nearest with ties to even,
// into [first, last), which has room for decimal::kFixed6Max characters (any finite double),
// and returns the end of what was written. A minus sign is shown only when a shown digit is not
// 0: negative zero and negative values that round to zero show as 0.000000.
char *six_decimals(char *first, char *last, double v);
