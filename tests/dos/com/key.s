# KEY.COM: puts each character of its command tail (blanks skipped) into the
# BIOS keyboard buffer (int 16h function 05h), as if typed before the next
# program starts.
        .code16
        .text
        .globl  _start
_start:
        mov     $0x81, %si              # command tail
        movzbw  0x80, %bx               # its length
1:      test    %bx, %bx
        jz      2f
        dec     %bx
        lodsb
        cmp     $0x20, %al
        jbe     1b
        mov     %al, %cl                # CL = character, CH = scan code 0
        xor     %ch, %ch
        mov     $0x05, %ah
        int     $0x16
        jmp     1b
2:      mov     $0x4C00, %ax
        int     $0x21
