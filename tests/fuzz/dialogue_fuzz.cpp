// Fuzz target: the whole dialogue fed any bytes, as from a pipe or from a terminal (a first byte
// 'T', not itself input). It must end by itself with status 0 (1 only where a key was awaited
// after the last byte: the terminal gone), and, since every pass and every repeated prompt takes
// at least one byte, write no more than a bounded amount per byte of input.
#include "core/console.h"
#include "core/dialogue.h"
#include "fake/device.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// One pass writes its banner, prompts, report and menu: well under this many bytes.
constexpr std::size_t kWrittenPerByte = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char *>(data), size);
    const bool terminal = !input.empty() && input[0] == 'T';
    if (terminal) input.remove_prefix(1);
    console_fake::load(input, terminal);
    console::open();
    const int status = dialogue();
    if (status != (console_fake::keyboard_gone() ? 1 : 0)) {
        std::fprintf(stderr, "exit status %d\n", status);
        std::abort();
    }
    if (console_fake::clears() > size + 1 ||
        console_fake::output().size() > (size + 1) * kWrittenPerByte) {
        std::fprintf(stderr, "%zu passes and %zu bytes written for %zu bytes of input\n",
                     console_fake::clears(), console_fake::output().size(), size);
        std::abort();
    }
    return 0;
}
