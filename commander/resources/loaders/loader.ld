/* Both loaders run from target RAM at 0x20000000: four vectors, the mailbox, code, stack; the
   data buffer starts at the first free word after the stack. __stack_size comes from the build. */
ENTRY(reset_handler)

MEMORY
{
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K
}

SECTIONS
{
    .text :
    {
        KEEP(*(.vectors))
        ASSERT(. == ORIGIN(RAM) + 0x10, "the vector table must be four words");
        /* Mailbox: eleven words and the NOR size word, zero in the image so that an upload leaves the
           status busy. */
        LONG(0) LONG(0) LONG(0) LONG(0) LONG(0) LONG(0)
        LONG(0) LONG(0) LONG(0) LONG(0) LONG(0) LONG(0)
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
    } > RAM

    .data : { *(.data .data.*) } > RAM
    .bss (NOLOAD) : { *(.bss .bss.* COMMON) } > RAM
    ASSERT(SIZEOF(.data) == 0 && SIZEOF(.bss) == 0, "loaders keep no static data: nothing initialises it")

    .stack (NOLOAD) :
    {
        . = ALIGN(8);
        . = . + __stack_size;
        __stack_top = .;
    } > RAM

    __loader_end = __stack_top;

    /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) }
}
