#include "display.h"

#include <cstring>

#ifdef SECONDOGRADO_FREESTANDING
#include "decimal.h"
#else
#include <charconv>
#endif

char *six_decimals(char *first, char *last, double v) {
    // The exact decimal expansion of the double, rounded half to even: the hosted library's
    // to_chars, or the same text by hand where there is no hosted library.
#ifdef SECONDOGRADO_FREESTANDING
    char *end = decimal::fixed6(first, last, v);
#else
    char *end = std::to_chars(first, last, v, std::chars_format::fixed, 6).ptr;
#endif
    bool all_zero = true;
    for (const char *p = first + 1; p < end; ++p) all_zero = all_zero && (*p == '0' || *p == '.');
    if (*first == '-' && all_zero) {
        std::memmove(first, first + 1, static_cast<std::size_t>(end - first - 1));
        --end;
    }
    return end;
}
