#include "display.h"

#include <algorithm>
#include <charconv>
#include <cstring>

char *six_decimals(char *first, char *last, double v) {
    // to_chars gives the exact decimal expansion of the double, rounded half to even.
    char *end = std::to_chars(first, last, v, std::chars_format::fixed, 6).ptr;
    if (*first == '-' &&
        std::all_of(first + 1, end, [](char ch) { return ch == '0' || ch == '.'; })) {
        std::memmove(first, first + 1, static_cast<std::size_t>(end - first - 1));
        --end;
    }
    return end;
}
