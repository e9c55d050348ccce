/* A DOS program of this project as a code image (formats/program_image.h):
   its header, then code and initialised data from offset 0 of the program's
   segment. The kit writes the EXE from it: an MZ header, this image and the
   program's data. Code, data, BSS and stack share one 64 KiB segment;
   CS = DS = ES = SS = the load segment, so offsets in the image are the
   program's near addresses and a run-time error address reads as segment
   0000 relative to the image. No relocations. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* STACK_BYTES and PROGRAM_DATA_BYTES come from the build (--defsym). */

SECTIONS
{
    /* The code image's header sits at a parked address that no code refers
       to; AT(0) puts it first in the file. */
    .code_image_header 0x100000 : AT(0)
    {
        BYTE(0x51) BYTE(0x56) BYTE(0x4E) BYTE(0x43)     /* "QVNC" */
        SHORT(1)                                        /* format version */
        SHORT(__image_end)                              /* image bytes: the data follow */
        SHORT(__stack_top)                              /* top of the program's segment: SP */
        SHORT(_start)                                   /* entry: IP */
        SHORT(PROGRAM_DATA_BYTES)                       /* BSS for the data in the segment */
        SHORT(0)
        LONG(0) LONG(0) LONG(0) LONG(0)
    }

    /* 32 bytes of header keep each section's file offset its address plus
       32, whatever its alignment up to 32. */
    .text 0 : AT(32)
    {
        *(.text.start)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .init_array :
    {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    /* The program's data follows the image at a paragraph of its own. */
    . = ALIGN(16);
    __image_end = .;
    __image_paragraphs = __image_end / 16;

    .bss (NOLOAD) : ALIGN(4)
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
        /* Filled by the start-up code's unpacking, not cleared. */
        qvn_program_data = .;
        . += PROGRAM_DATA_BYTES;
    }
    .stack (NOLOAD) : ALIGN(16)
    {
        __stack_bottom = .;
        . += STACK_BYTES;
        __stack_top = .;
    }
    __segment_paragraphs = __stack_top / 16;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) *(.dtors) }
}

ASSERT(__stack_top <= 0xFFF0, "code, data and stack exceed one 64 KiB segment")
ASSERT(__stack_top % 16 == 0, "the stack top is not a paragraph")
