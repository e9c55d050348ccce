/* INTRO.EXE: a tiny-model MZ executable. Code, data, BSS and stack share one
   64 KiB segment; CS = DS = ES = SS = the load segment, so offsets in the
   image are the program's near addresses and a run-time error address reads
   as segment 0000 relative to the image. The MZ header is written by this
   script alone: no relocations, the image follows the 32-byte header. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* STACK_BYTES comes from the build (--defsym). */

SECTIONS
{
    /* The header sits at a parked address that no code refers to; AT(0)
       puts it first in the file. */
    .mz_header 0x100000 : AT(0)
    {
        SHORT(0x5A4D)                                   /* "MZ" */
        SHORT(__file_bytes % 512)                       /* bytes in the last page */
        SHORT((__file_bytes + 511) / 512)               /* 512-byte pages */
        SHORT(0)                                        /* relocations */
        SHORT(2)                                        /* header paragraphs */
        SHORT(__extra_paragraphs)                       /* minimum allocation */
        SHORT(__extra_paragraphs)                       /* maximum allocation */
        SHORT(0)                                        /* SS, image-relative */
        SHORT(__stack_top)                              /* SP */
        SHORT(0)                                        /* checksum */
        SHORT(_start)                                   /* IP */
        SHORT(0)                                        /* CS, image-relative */
        SHORT(0x1C)                                     /* relocation table */
        SHORT(0)                                        /* overlay */
        LONG(0)
    }

    .text 0 : AT(32)
    {
        *(.text.start)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .packed_blocks :
    {
        __packed_blocks_start = .;
        KEEP(*(.packed_blocks))
        __packed_blocks_end = .;
    }
    .init_array :
    {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    __image_end = .;

    .bss (NOLOAD) : ALIGN(4)
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    .stack (NOLOAD) : ALIGN(16)
    {
        __stack_bottom = .;
        . += STACK_BYTES;
        __stack_top = .;
    }

    __file_bytes = __image_end + 32;
    __extra_paragraphs = (__stack_top - __image_end + 15) / 16;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) *(.dtors) }
}

ASSERT(__stack_top <= 0xFFF0, "INTRO.EXE: code, data and stack exceed one 64 KiB segment")
