/*
 * Instantiates the formula templates for `extended`; the discriminant reaches both roots already
 * rounded to double.
 */
#include "core/arithmetic.h"

#include "core/arithmetic_formulas.h"

extended deter(double a, double b, double c) {
    return formulas::deter<extended>(a, b, c);
}

double root_minus(double a, double b, double d) {
    return formulas::root_minus<extended>(a, b, d);
}

double root_plus(double a, double b, double d) {
    // For negative b both terms of the sum are positive, so nothing cancels.
    return formulas::root_plus<extended>(a, b, d);
}
