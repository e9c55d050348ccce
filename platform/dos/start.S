# Start-up of INTRO.EXE. DOS enters here with DS = ES = the PSP and, from
# the MZ header, CS = SS = the image and SP = the stack top.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        cld
        mov     %cs, %ax
        mov     %ax, %es

        # Globals start at zero.
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        # The command tail: its length at PSP 80h, the characters from 81h.
        mov     $0x80, %si
        movzbw  (%si), %cx
        cmp     $127, %cx
        jbe     1f
        mov     $127, %cx
1:      mov     %cl, %es:qvn_command_tail_length
        inc     %si
        mov     $qvn_command_tail, %di
        rep movsb

        # From here on DS = ES = SS = CS, as compiled code expects, and the
        # upper half of ESP is zero (compiled code addresses through ESP).
        mov     %cs, %ax
        mov     %ax, %ds
        movzwl  %sp, %esp
        xor     %ebp, %ebp

        mov     $__init_array_start, %si
2:      cmp     $__init_array_end, %si
        jae     3f
        calll   *(%si)
        add     $4, %si
        jmp     2b

3:      calll   DosMain          # ends the program through DOS 4Ch
        hlt
