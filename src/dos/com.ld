/* A DOS .COM program: one segment of 64 KiB shared by code, data and stack, loaded at offset
   0x100 after the program segment prefix. Only .text, .rodata and .data go into the file; .bss
   and the stack follow in memory and are set up by the start-up code. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The least stack left between the end of .bss and the top of the segment. */
MIN_STACK = 8K;

SECTIONS
{
    __psp = 0; /* the program segment prefix */
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    .bss (NOLOAD) : {
        . = ALIGN(4);
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    /* The stack grows down from the top of the segment. */
    __stack_top = 0xfff0;
    ASSERT(__bss_end + MIN_STACK <= __stack_top, "the program does not fit in 64 KiB")

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors)
    }
}
