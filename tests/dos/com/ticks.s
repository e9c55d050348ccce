# TICKS.COM N [B]: stays resident on the timer interrupt (08h) and, at the
# Nth tick after it was started, presses a key: a space, or with B what the
# keyboard BIOS does for Ctrl-Break (empties the buffer, queues the key word
# 0000h, sets the break bit of the BIOS data area and raises int 1Bh).
# The old handler runs first at every tick, so the tick reaches the BIOS
# (and int 1Ch) as usual.
        .code16
        .text
        .globl  _start
_start:
        jmp     install

old08:          .long   0
remaining:      .word   0               # ticks to go; 0: done
press_break:    .byte   0

tick:
        pushf
        lcall   *%cs:old08
        cmpw    $0, %cs:remaining
        je      done
        decw    %cs:remaining
        jnz     done
        push    %ax
        push    %cx
        push    %ds
        mov     $0x40, %ax              # BIOS data area
        mov     %ax, %ds
        cmpb    $0, %cs:press_break
        jne     ctrl_break
        mov     $0x3920, %cx            # space: scan code 39h, character 20h
        mov     $0x05, %ah
        int     $0x16
        jmp     pressed
ctrl_break:
        mov     0x1C, %ax               # buffer tail := head: empty
        mov     %ax, 0x1A
        xor     %cx, %cx                # the key word Ctrl-Break queues
        mov     $0x05, %ah
        int     $0x16
        orb     $0x80, 0x71             # break flag
        int     $0x1B
pressed:
        pop     %ds
        pop     %cx
        pop     %ax
done:
        iret
resident_end:

install:
        mov     $0x81, %si              # command tail: a decimal number...
        movzbw  0x80, %cx
        xor     %bx, %bx
1:      jcxz    3f
        lodsb
        dec     %cx
        cmp     $'0', %al
        jb      2f
        cmp     $'9', %al
        ja      2f
        imul    $10, %bx, %bx
        sub     $'0', %al
        cbw
        add     %ax, %bx
        jmp     1b
2:      and     $0xDF, %al              # ...and B for Ctrl-Break
        cmp     $'B', %al
        jne     1b
        movb    $1, press_break
        jmp     1b
3:      mov     %bx, remaining
        mov     $0x3508, %ax            # the old handler: ES:BX
        int     $0x21
        mov     %bx, old08
        mov     %es, old08 + 2
        mov     $0x2508, %ax            # ours: DS:DX
        mov     $tick, %dx
        int     $0x21
        mov     $resident_end + 15, %dx # keep the PSP and the handler
        shr     $4, %dx
        mov     $0x3100, %ax
        int     $0x21
