// Fuzz target: the whole dialogue fed any bytes, as from a pipe or from a terminal. It must end
// through esci(0), and, since every pass and every repeated prompt takes at least one byte, write
// no more than a bounded amount per byte of input.
#include "console_fake.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int secondogrado_main(); // the dialogue's main, renamed in this build
void line_input_azzera();

namespace {

// One pass writes its banner, prompts, report and menu: well under this many bytes.
constexpr std::size_t kScrittiPerByte = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    line_input_azzera();
    console_fake_carica(data, size);
    int status = -1;
    try {
        secondogrado_main();
        std::fprintf(stderr, "the dialogue returned instead of ending through esci\n");
    } catch (const Uscita &u) {
        status = u.status;
    }
    if (status != 0) {
        std::fprintf(stderr, "exit status %d\n", status);
        std::abort();
    }
    if (console_fake_pulizie() > size + 1 ||
        console_fake_scritti() > (size + 1) * kScrittiPerByte) {
        std::fprintf(stderr, "%zu passes and %zu bytes written for %zu bytes of input\n",
                     console_fake_pulizie(), console_fake_scritti(), size);
        std::abort();
    }
    return 0;
}
