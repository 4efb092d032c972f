#include "core/display.h"

#include <cstring>

char *six_decimals(char *first, char *last, double v) {
    // The exact decimal expansion of the double, rounded half to even.
    char *end = decimal::fixed6(first, last, v);
    // A negative value that rounds to zero, or negative zero, shows no sign.
    static const char kNegativeZero[] = "-0.000000";
    const std::size_t n = sizeof kNegativeZero - 1;
    if (static_cast<std::size_t>(end - first) == n && std::memcmp(first, kNegativeZero, n) == 0) {
        std::memmove(first, first + 1, n - 1);
        --end;
    }
    return end;
}
