# TIMER2.COM: sets timer counter 0 to mode 2 (rate generator) with the
# count 65536, as a BIOS or a resident program may leave it: the tick rate
# stays 18.2 Hz, but the count falls by 1 a clock instead of 2.
        .code16
        .text
        .globl  _start
_start:
        cli
        mov     $0x34, %al              # counter 0, low then high byte, mode 2
        out     %al, $0x43
        xor     %al, %al
        out     %al, $0x40
        out     %al, $0x40
        sti
        mov     $0x4C00, %ax
        int     $0x21
