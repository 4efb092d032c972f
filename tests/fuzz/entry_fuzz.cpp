// Fuzz target: the entry conversion agrees with the C library on the prefix the number form
// covers, to the last bit (so the sign of zero too), for any bytes.
#include "core/entry.h"
#include "number_form.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const char *s = reinterpret_cast<const char *>(data);
    bool whole = false;
    const double expected = number_form::expected(s, size, &whole);
    const double v = parse_coefficient(s, size);
    std::uint64_t bit_v, bit_expected;
    std::memcpy(&bit_v, &v, sizeof v);
    std::memcpy(&bit_expected, &expected, sizeof expected);
    if (!whole || bit_v != bit_expected) {
        std::fprintf(stderr, "parse_coefficient: %a, strtod: %a (prefix \"%s\")\n", v, expected,
                     number_form::covered(s, size).c_str());
        std::abort();
    }
    return 0;
}
