// The DOS and BIOS services the program uses, for a .COM program in real mode on a 386 or later.
//
// Code, data and stack share one segment (CS = DS = ES = SS), so a near pointer is an offset in
// it, and every pointer the compiler makes is one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// The registers given to and returned by a software interrupt.
struct Regs {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
    std::uint16_t ds = 0, es = 0, flags = 0;
};

// Software interrupts 10h (video), 16h (keyboard) and 21h (DOS): the registers are loaded from
// r and stored back into it afterwards; DS and ES are taken from r where nonzero, else the
// program's own. Every other register is kept.
void int10(Regs &r);
void int16(Regs &r);
void int21(Regs &r);

constexpr std::uint16_t kCarry = 0x0001;

// Handles open in every program.
constexpr std::uint16_t kStdin = 0, kStdout = 1, kStderr = 2;

// Reads and writes through DOS: the number of bytes moved, or -1 on an error.
long read(std::uint16_t handle, void *buf, std::uint16_t n);
long write(std::uint16_t handle, const void *buf, std::uint16_t n);

// IOCTL 4400h: the device information word of a handle, or -1 on an error.
long device_info(std::uint16_t handle);
constexpr std::uint16_t kIsDevice = 0x0080;
constexpr std::uint16_t kIsConsoleOut = 0x0002;

// Reading a byte outside the program's segment.
std::uint8_t peek8(std::uint16_t segment, std::uint16_t offset);

} // namespace dos
