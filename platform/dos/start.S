# Start-up of a DOS program of this project. DOS enters here with DS = ES =
# the PSP, CS = the image and, from the EXE header, SS:SP = the start-up
# stack above the program's data (formats/program_image.h).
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
        jnz     have_386
        # Kept within a short jump of the tests: the longer form of a
        # conditional jump is itself a 386 instruction.
no_386:
        push    %cs
        pop     %ds
        mov     $no_386_message, %dx
        mov     $0x09, %ah               # DOS: write a "$"-terminated string
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

have_386:
        cld
        mov     %ds, %bx                 # the PSP

        # DOS loaded the program's data (formats/program_image.h) right
        # after the image, where the BSS and the stack will be: it moves
        # above the program's segment and the far block's paragraphs first.
        # Until then the stack is the start-up stack that the EXE header
        # puts above it all.
        mov     %cs, %ax
        add     $__image_paragraphs, %ax
        mov     %ax, %ds                 # DS:0 the data as loaded
        mov     0, %cx                   # its bytes (word 0)
        mov     %cs, %dx
        add     $__segment_paragraphs, %dx   # the far block's segment
        mov     %dx, %bp
        add     2, %bp                   # + its paragraphs (word 1): the data's new segment
        mov     %bp, %es
        mov     %cx, %si
        dec     %si
        mov     %si, %di
        std                              # from the last byte down: the two may overlap
        rep movsb
        cld

        # The program's own stack, at the top of its segment.
        mov     %cs, %ax
        mov     %ax, %ss
        mov     $__stack_top, %sp
        mov     %ax, %es

        # Globals start at zero.
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        # The command tail: its length at PSP 80h, the characters from 81h.
        mov     %bx, %ds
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

        # The data unpacked: into the BSS and the far block's paragraphs.
        movzwl  %bp, %eax                # the data's segment
        movzwl  %dx, %edx                # the far block's segment
        xor     %ebp, %ebp
        calll   qvn_unpack_program_data

        mov     $__init_array_start, %si
2:      cmp     $__init_array_end, %si
        jae     3f
        calll   *(%si)
        add     $4, %si
        jmp     2b

3:      calll   DosMain          # ends the program through DOS 4Ch
        hlt

no_386_message:
        .ascii  "This program needs a 386 or later.\r\n$"
