// The discriminant and the two roots of ax² + bx + c = 0.
#pragma once

#include "core/extended.h"

// b² − 4ac in extended precision; the caller rounds it to double once, when it stores it.
extended deter(double a, double b, double c);

// ((−b) − √d) / (a + a), rounded to double: the root shown as s1.
double root_minus(double a, double b, double d);

// (√d + (−b)) / (a + a), rounded to double: the root shown as s2.
double root_plus(double a, double b, double d);
