# KEYS.COM: takes every key waiting in the BIOS keyboard buffer and exits
# with their number as the exit code.
        .code16
        .text
        .globl  _start
_start:
        xor     %bl, %bl
1:      mov     $0x01, %ah              # key waiting? ZF = 1: none
        int     $0x16
        jz      2f
        xor     %ah, %ah                # take it
        int     $0x16
        inc     %bl
        jmp     1b
2:      mov     %bl, %al
        mov     $0x4C, %ah
        int     $0x21
