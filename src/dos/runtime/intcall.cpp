// Software interrupts with every register saved around them: BIOSes differ in what they keep
// (some lose BP or the upper halves of the 32-bit registers), so nothing is assumed.
#include "dos.h"

// The compiler's code is 32-bit code run in 16-bit mode (.code16gcc): calls push 4-byte return
// addresses and arguments are 4 bytes each. The stub saves all registers (32 bytes) and DS, ES
// (4 bytes), so its one argument, &r, is at 40(%esp). BP points to r while the registers are
// loaded; SS is the program's segment, which BP-based addressing uses, so r is reached even
// after DS has changed.
#define SECONDOGRADO_INTCALL(name, number)                                                         \
    asm(".section .text." #name ",\"ax\",@progbits\n"                                              \
        ".globl " #name "\n" #name ":\n"                                                           \
        "  pushal\n"                                                                               \
        "  pushw %ds\n"                                                                            \
        "  pushw %es\n"                                                                            \
        "  movl 40(%esp), %ebp\n"                                                                  \
        "  pushl %ebp\n"                                                                           \
        "  movw 26(%ebp), %ax\n"                                                                   \
        "  testw %ax, %ax\n"                                                                       \
        "  jz 1f\n"                                                                                \
        "  movw %ax, %es\n"                                                                        \
        "1:"                                                                                       \
        "  movl 0(%ebp), %eax\n"                                                                   \
        "  movl 4(%ebp), %ebx\n"                                                                   \
        "  movl 8(%ebp), %ecx\n"                                                                   \
        "  movl 12(%ebp), %edx\n"                                                                  \
        "  movl 16(%ebp), %esi\n"                                                                  \
        "  movl 20(%ebp), %edi\n"                                                                  \
        "  cmpw $0, 24(%ebp)\n"                                                                    \
        "  je 2f\n"                                                                                \
        "  movw 24(%ebp), %ds\n"                                                                   \
        "2:"                                                                                       \
        "  int $" #number "\n"                                                                     \
        "  pushfw\n"                                                                               \
        "  movl 2(%esp), %ebp\n"                                                                   \
        "  movl %eax, 0(%ebp)\n"                                                                   \
        "  movl %ebx, 4(%ebp)\n"                                                                   \
        "  movl %ecx, 8(%ebp)\n"                                                                   \
        "  movl %edx, 12(%ebp)\n"                                                                  \
        "  movl %esi, 16(%ebp)\n"                                                                  \
        "  movl %edi, 20(%ebp)\n"                                                                  \
        "  movw %ds, 24(%ebp)\n"                                                                   \
        "  movw %es, 26(%ebp)\n"                                                                   \
        "  popw %ax\n"                                                                             \
        "  movw %ax, 28(%ebp)\n"                                                                   \
        "  addl $4, %esp\n"                                                                        \
        "  popw %es\n"                                                                             \
        "  popw %ds\n"                                                                             \
        "  popal\n"                                                                                \
        "  retl\n"                                                                                 \
        ".previous\n")

// The stubs reach r by fixed displacements written in assembler text, which the compiler cannot
// check against the struct. Six 4-byte registers fill offsets 0 to 20, then ds, es and flags take
// 2 bytes each, and 30 bytes are padded to 32. Moving or adding a field means changing the
// displacements in the macro as well.
static_assert(sizeof(dos::Regs) == 32 && offsetof(dos::Regs, ds) == 24 &&
                  offsetof(dos::Regs, es) == 26 && offsetof(dos::Regs, flags) == 28,
              "the interrupt stubs rely on this layout");

extern "C" {
// C linkage keeps these names unmangled, so they match the labels the macro defines. The pointer
// is the one 4-byte argument that the stub finds on the stack.
void secondogrado_int10(dos::Regs *);
void secondogrado_int16(dos::Regs *);
void secondogrado_int21(dos::Regs *);
}
// The int instruction holds its number as an immediate, so each interrupt needs a stub of its own.
// The macro turns the number into text without expanding it: it has to be a literal here, since a
// named constant would put its name into the assembler text.
SECONDOGRADO_INTCALL(secondogrado_int10, 0x10);
SECONDOGRADO_INTCALL(secondogrado_int16, 0x16);
SECONDOGRADO_INTCALL(secondogrado_int21, 0x21);

namespace dos {

// r is input and output at once. Used again, it hands the previous results to the next call, DS
// and ES included; device::open relies on this to pass the active page in BH from one video call
// to the next.
void int10(Regs &r) {
    secondogrado_int10(&r);
}
void int16(Regs &r) {
    secondogrado_int16(&r);
}
void int21(Regs &r) {
    secondogrado_int21(&r);
}

namespace {

// Read (AH 3Fh) or write (AH 40h) of n bytes at buf, in the program's own segment.
long transfer(std::uint32_t function, std::uint16_t handle, const void *buf, std::uint16_t n) {
    // ds and es start at zero, so the stub leaves the program's own DS in place, and DOS takes the
    // buffer at DS:DX.
    Regs r;
    r.eax = function;
    r.ebx = handle;
    r.ecx = n;
    // A near pointer is 32 bits wide here, but its value is an offset within the segment, so the
    // low 16 bits are the whole address.
    r.edx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(buf));
    int21(r);
    // With carry set, AX holds an error code, which is dropped. Otherwise AX is the count, taken
    // as unsigned: 8000h bytes moved give 32768, not a negative number that would look like an
    // error.
    return (r.flags & kCarry) ? -1 : static_cast<long>(r.eax & 0xffff);
}

} // namespace

// Fewer bytes than n is no error, and 0 means the end of the input.
long read(std::uint16_t handle, void *buf, std::uint16_t n) {
    return transfer(0x3f00, handle, buf, n);
}

// A full disk shows as a count below n with carry clear, so callers must compare the count. With n
// = 0 DOS does not write but cuts or extends the file to its current position.
long write(std::uint16_t handle, const void *buf, std::uint16_t n) {
    return transfer(0x4000, handle, buf, n);
}

// The answer comes in DX, not in AX. Callers must rule out -1 before testing bits, since it has
// all of them set, and must test kIsDevice before kIsConsoleOut: for a file the low bits are the
// drive number, so a file on C: (2) also has bit 1 set.
long device_info(std::uint16_t handle) {
    Regs r;
    r.eax = 0x4400;
    r.ebx = handle;
    int21(r);
    return (r.flags & kCarry) ? -1 : static_cast<long>(r.edx & 0xffff);
}

std::uint8_t peek8(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t v;
    // ES is put back because compiled string instructions expect it to equal DS. The offset must
    // be in BX, which 16-bit addressing accepts as a base. Segment 40h with offset 84h reads
    // address 484h. volatile keeps every read, as the BIOS may change its data between two calls.
    asm volatile("pushw %%es\n\tmovw %1, %%es\n\tmovb %%es:(%%bx), %0\n\tpopw %%es"
                 : "=q"(v)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return v;
}

} // namespace dos
