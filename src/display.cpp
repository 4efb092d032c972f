#include "display.h"

#include <cstring>

char *six_decimals(char *first, char *last, double v) {
    // The exact decimal expansion of the double, rounded half to even.
    char *end = decimal::fixed6(first, last, v);
    bool all_zero = true;
    for (const char *p = first + 1; p < end; ++p) all_zero = all_zero && (*p == '0' || *p == '.');
    if (*first == '-' && all_zero) {
        std::memmove(first, first + 1, static_cast<std::size_t>(end - first - 1));
        --end;
    }
    return end;
}
