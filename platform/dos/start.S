# Start-up of INTRO.EXE. DOS enters here with DS = ES = the PSP and, from
# the MZ header, CS = SS = the image and SP = the stack top.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        # A 386 or later, tested with 8086 instructions: FLAGS bits 12-15
        # always read 1 on an 8086 and always 0 on a 286 in real mode.
        pushf
        pop     %cx
        mov     %cx, %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      no_386
        mov     %cx, %ax
        or      $0xF000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %cx
        popf
        test    $0xF000, %ax
        jz      no_386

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

        # The built-in data, stored packed, into its storage in the BSS.
        calll   _ZN8platform17UnpackBuiltInDataEv   # platform::UnpackBuiltInData()

        mov     $__init_array_start, %si
2:      cmp     $__init_array_end, %si
        jae     3f
        calll   *(%si)
        add     $4, %si
        jmp     2b

3:      calll   DosMain          # ends the program through DOS 4Ch
        hlt

no_386:
        push    %cs
        pop     %ds
        mov     $no_386_message, %dx
        mov     $0x09, %ah               # DOS: write a "$"-terminated string
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

no_386_message:
        .ascii  "This program needs a 386 or later.\r\n$"
