#include "arithmetic.h"

#include <cmath>

// Every line below is one operation rounded to 64 bits; the order and the grouping are part of
// the result, so none may be merged or reordered (the build keeps contraction off).

extended deter(double a, double b, double c) {
    const extended t1 = extended(b) * extended(b);
    const extended t2 = extended(a) * extended(4.0);
    const extended t3 = t2 * extended(c);
    return t1 - t3;
}

double radice_meno(double a, double b, double d) {
    using std::sqrt;
    const extended r = sqrt(extended(d));
    const extended m = -extended(b);
    const extended den = extended(a) + extended(a);
    const extended num = m - r;
    return static_cast<double>(num / den);
}

double radice_piu(double a, double b, double d) {
    using std::sqrt;
    const extended r = sqrt(extended(d));
    const extended m = -extended(b);
    const extended den = extended(a) + extended(a);
    const extended num = r + m;
    return static_cast<double>(num / den);
}
