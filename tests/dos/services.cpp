#include "services.h"

namespace dos {

std::uint16_t peek16(std::uint16_t segment, std::uint16_t offset) {
    std::uint16_t v;
    asm volatile("pushw %%es\n\tmovw %1, %%es\n\tmovw %%es:(%%bx), %0\n\tpopw %%es"
                 : "=r"(v)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return v;
}

void poke8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    asm volatile("pushw %%es\n\tmovw %0, %%es\n\tmovb %2, %%es:(%%bx)\n\tpopw %%es"
                 :
                 : "r"(segment), "b"(offset), "q"(value)
                 : "memory");
}

// The program segment prefix, at offset 0 of the segment (placed there by com.ld): a symbol
// rather than a null pointer, which the compiler may assume is never read.
extern "C" const unsigned char __psp[256];

const char *command_tail(std::size_t *length) {
    *length = __psp[0x80];
    return reinterpret_cast<const char *>(__psp + 0x81);
}

} // namespace dos
