# SNAP.COM: stays resident on the video BIOS interrupt (10h) and, at the
# first call that sets the cursor shape (function 01h) or the mode (00h),
# copies the 80 x 25 text page and the page-0 cursor position as they stand
# before that call. For the intro that is the DOS screen right before its
# first fade. PAGE.COM writes the copy out. The copy's layout is shared with
# page.s.
        .code16
        .text
        .globl  _start
_start:
        jmp     install

        .org    0x10                    # offset 110h: what PAGE.COM reads
signature:      .ascii  "PAGESNAP"
taken:          .byte   0
                .byte   0
cursor:         .word   0               # BIOS 40:50h: column, row
old10:          .long   0
        .set    PAGE_BYTES, 4000
copy:           .skip   PAGE_BYTES

video:
        cmp     $0x01, %ah
        ja      chain
        cmpb    $0, %cs:taken
        jne     chain
        movb    $1, %cs:taken
        push    %cx
        push    %si
        push    %di
        push    %ds
        push    %es
        push    %cs
        pop     %es
        mov     $0x40, %si
        mov     %si, %ds
        mov     0x50, %si
        mov     %si, %es:cursor
        mov     $0xB800, %si
        mov     %si, %ds
        xor     %si, %si
        mov     $copy, %di
        mov     $PAGE_BYTES / 2, %cx
        cld
        rep movsw
        pop     %es
        pop     %ds
        pop     %di
        pop     %si
        pop     %cx
chain:
        ljmp    *%cs:old10
resident_end:

install:
        mov     $0x3510, %ax            # the old handler: ES:BX
        int     $0x21
        mov     %bx, old10
        mov     %es, old10 + 2
        mov     $0x2510, %ax            # ours: DS:DX
        mov     $video, %dx
        int     $0x21
        mov     $resident_end + 15, %dx # keep the PSP, the copy and the handler
        shr     $4, %dx
        mov     $0x3100, %ax
        int     $0x21
