# PAGE.COM: writes the text page that SNAP.COM copied (4000 bytes, then the
# cursor's column and row) to standard output; exit code 1 when SNAP.COM is
# not resident or has not seen a mode set.
        .code16
        .text
        .globl  _start
_start:
        mov     $0x3510, %ax            # SNAP.COM's handler: ES:BX
        int     $0x21
        mov     $0x110, %di             # its signature, as snap.s lays it out
        mov     $signature, %si
        mov     $8, %cx
        cld
        repe cmpsb
        jne     fail
        cmpb    $0, %es:0x118           # taken
        je      fail
        push    %es
        pop     %ds
        mov     $0x40, %ah              # write: 4000 bytes of copy at 120h...
        mov     $1, %bx
        mov     $4000, %cx
        mov     $0x120, %dx
        int     $0x21
        mov     $0x40, %ah              # ...and the cursor at 11Ah
        mov     $1, %bx
        mov     $2, %cx
        mov     $0x11A, %dx
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21
fail:
        mov     $0x4C01, %ax
        int     $0x21

signature:      .ascii  "PAGESNAP"
