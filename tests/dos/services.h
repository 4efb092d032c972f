// The DOS services that only the tests' helper programs need, beside the runtime's (dos.h).
#pragma once

#include "dos.h"

#include <cstddef>
#include <cstdint>

namespace dos {

// The zero flag, which INT 16h's key checks (functions 01h and 11h) clear when a key waits.
constexpr std::uint16_t kZero = 0x0040;

// Reading and writing memory outside the program's segment.
std::uint16_t peek16(std::uint16_t segment, std::uint16_t offset);
void poke8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

// The program's command tail: the text after its name, from the program segment prefix.
const char *command_tail(std::size_t *length);

} // namespace dos
