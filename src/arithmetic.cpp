/*
 * Instantiates the shared formula templates with extended; the discriminant comes back in that
 * type, both roots as double.
 */
#include "arithmetic.h"

#include "arithmetic_formulas.h"

extended deter(double a, double b, double c) {
    return formule::deter<extended>(a, b, c);
}

double radice_meno(double a, double b, double d) {
    return formule::radice_meno<extended>(a, b, d);
}

double radice_piu(double a, double b, double d) {
    return formule::radice_piu<extended>(a, b, d);
}
