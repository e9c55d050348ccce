# VEC1C.COM: prints the vector of interrupt 1Ch (the user timer tick) as
# SSSS:OOOO and a line end.
        .code16
        .text
        .globl  _start
_start:
        mov     $0x351C, %ax            # get vector 1Ch: ES:BX
        int     $0x21
        mov     %es, %ax
        call    hex4
        mov     $':', %dl
        call    putc
        mov     %bx, %ax
        call    hex4
        mov     $'\r', %dl
        call    putc
        mov     $'\n', %dl
        call    putc
        mov     $0x4C00, %ax
        int     $0x21

# Prints AX as four uppercase hexadecimal digits.
hex4:
        mov     $4, %cx
1:      rol     $4, %ax
        push    %ax
        and     $0x0F, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     2f
        add     $'A' - '9' - 1, %al
2:      mov     %al, %dl
        call    putc
        pop     %ax
        loop    1b
        ret

# DOS character output of DL (function 02h); keeps AX.
putc:
        push    %ax
        mov     $0x02, %ah
        int     $0x21
        pop     %ax
        ret
