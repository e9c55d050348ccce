# SCREEN.COM: writes the screen as the program before it left it to
# standard output: the 80 x 25 text page (4000 bytes of characters and
# attributes), the page-0 cursor's column and row (BIOS 40:50h), then the
# 256 DAC entries (768 bytes: red, green, blue, 6 bits each).
        .code16
        .text
        .globl  _start
_start:
        mov     $0x3C7, %dx             # DAC read index 0...
        xor     %al, %al
        out     %al, %dx
        mov     $0x3C9, %dx             # ...then 768 reads of the data port
        mov     $dac, %di
        mov     $768, %cx
        cld
1:      in      %dx, %al
        stosb
        loop    1b

        mov     $0x40, %ah              # write: the page at B800:0000...
        mov     $1, %bx
        mov     $4000, %cx
        xor     %dx, %dx
        push    %ds
        mov     $0xB800, %si
        mov     %si, %ds
        int     $0x21
        pop     %ds
        mov     $0x40, %ah              # ...the cursor at 0040:0050...
        mov     $1, %bx
        mov     $2, %cx
        mov     $0x50, %dx
        push    %ds
        mov     $0x40, %si
        mov     %si, %ds
        int     $0x21
        pop     %ds
        mov     $0x40, %ah              # ...and the DAC
        mov     $1, %bx
        mov     $768, %cx
        mov     $dac, %dx
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21

# The DAC copy: past the end of the image, in the program's 64 KiB.
dac:
