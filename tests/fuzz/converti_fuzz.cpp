// Fuzz target: the entry conversion agrees with the C library on the prefix the number form
// covers, to the last bit (so the sign of zero too), for any bytes.
#include "entry.h"
#include "forma.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const char *s = reinterpret_cast<const char *>(data);
    bool intero = false;
    const double atteso = forma::atteso(s, size, &intero);
    const double v = converti(s, size);
    std::uint64_t bit_v, bit_atteso;
    std::memcpy(&bit_v, &v, sizeof v);
    std::memcpy(&bit_atteso, &atteso, sizeof atteso);
    if (!intero || bit_v != bit_atteso) {
        std::fprintf(stderr, "converti: %a, strtod: %a (prefix \"%s\")\n", v, atteso,
                     forma::numero(s, size).c_str());
        std::abort();
    }
    return 0;
}
