// The formulas of the discriminant and the roots, written once for any extended-precision type
// X that widens a double exactly, rounds each operation to its own precision and rounds to
// double on conversion. The program uses them with its `extended` type; the tests and the
// benchmark also use them with the other one, to compare the hardware and the software type.
#pragma once

#include <cmath>

namespace formulas {

// Every line below is one operation rounded to 64 bits; the order and the grouping are part of
// the result, so none may be merged or reordered (the build keeps contraction off).

template <class X> X deter(double a, double b, double c) {
    const X t1 = X(b) * X(b);
    const X t2 = X(a) * X(4.0);
    const X t3 = t2 * X(c);
    return t1 - t3;
}

template <class X> double root_minus(double a, double b, double d) {
    using std::sqrt;
    const X r = sqrt(X(d));
    const X m = -X(b);
    const X den = X(a) + X(a);
    const X num = m - r;
    return static_cast<double>(num / den);
}

template <class X> double root_plus(double a, double b, double d) {
    using std::sqrt;
    const X r = sqrt(X(d));
    const X m = -X(b);
    const X den = X(a) + X(a);
    const X num = r + m;
    return static_cast<double>(num / den);
}

} // namespace formulas
