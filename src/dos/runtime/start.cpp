// Start-up of the .COM program. DOS loads the file at offset 100h of a segment that begins with
// the program segment prefix, with CS = DS = ES = SS and all free memory given to the program.
// Here: the direction flag cleared (the compiler's string instructions count upwards), the
// processor checked to be a 386 or later (the compiler's code uses 32-bit registers), the
// segment checked to be whole (64 KiB, the stack is at its top), the stack set up with the upper
// half of ESP zero (the compiler's code addresses the stack through ESP), .bss zeroed, the
// static constructors run, then main, whose status ends the program.

asm(".section .text.start,\"ax\",@progbits\n"
    ".globl _start\n"
    "_start:\n"
    ".code16\n"
    "  cld\n"
    // Up to the check, 8086 instructions only: an 8086 keeps FLAGS bits 12-15 set, a 286 in
    // real mode keeps them clear; a 386 lets bits 12-14 change.
    "  pushf\n"
    "  pushf\n"
    "  popw %ax\n"
    "  andw $0x0fff, %ax\n"
    "  pushw %ax\n"
    "  popf\n"
    "  pushf\n"
    "  popw %ax\n"
    "  andw $0xf000, %ax\n"
    "  cmpw $0xf000, %ax\n"
    "  je 8f\n"
    "  orw $0x7000, %ax\n"
    "  pushw %ax\n"
    "  popf\n"
    "  pushf\n"
    "  popw %ax\n"
    "  testw $0x7000, %ax\n"
    "  jz 8f\n"
    "  popf\n"
    "  movw %cs, %ax\n"
    "  movw %ax, %ds\n"
    "  movw %ax, %es\n"
    // PSP offset 2: the segment just past the memory DOS gave the program.
    "  movw 2, %dx\n"
    "  subw %ax, %dx\n"
    "  cmpw $0x1000, %dx\n"
    "  jb 9f\n"
    "  cli\n"
    "  movw %ax, %ss\n"
    "  movl $__stack_top, %esp\n"
    "  sti\n"
    "  movw $__bss_start, %di\n"
    "  movw $__bss_end, %cx\n"
    "  subw %di, %cx\n"
    "  xorb %al, %al\n"
    "  rep stosb\n"
    "  xorl %ebp, %ebp\n"
    ".code16gcc\n"
    "  calll secondogrado_run_constructors\n"
    "  calll main\n"
    ".code16\n"
    "  movb $0x4c, %ah\n"
    "  int $0x21\n"
    "8:\n"
    "  popf\n"
    "  movw $2f, %dx\n"
    "  jmp 7f\n"
    "9:\n"
    "  movw $1f, %dx\n"
    "7:\n"
    "  movb $0x09, %ah\n"
    "  int $0x21\n"
    "  movw $0x4c01, %ax\n"
    "  int $0x21\n"
    ".code16gcc\n"
    ".section .rodata.start,\"a\",@progbits\n"
    "1: .ascii \"Not enough memory: 64 KiB needed.\\r\\n$\"\n"
    "2: .ascii \"This program needs a 386 or later.\\r\\n$\"\n"
    ".previous\n");

using constructor = void (*)();
extern "C" constructor __init_array_start[], __init_array_end[];

extern "C" void secondogrado_run_constructors() {
    for (constructor *f = __init_array_start; f != __init_array_end; ++f) (*f)();
}
