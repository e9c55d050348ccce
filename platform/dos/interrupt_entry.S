# Interrupt entry stubs. Each slot's stub pushes its number and joins the
# common entry, which saves the interrupted program's registers (all 32-bit
# ones, segment registers and flags), refuses re-entry of a slot, loads
# DS = ES = the program's segment, moves to the handler stack (unless a
# handler is already running on it), calls the slot's C++ handler with an
# hw::InterruptFrame and returns with a 16-bit iret. No x87 state is touched.
        .code16

        .set    SLOTS, 8
        .set    STUB_BYTES, 8
        .set    HANDLER_STACK_BYTES, 2048

        # Offsets from BP of what the entry pushed on the interrupted stack.
        .set    SAVED_EAX, 36
        .set    SLOT, 40
        .set    RETURN_IP, 42
        .set    RETURN_CS, 44

        .section .text.interrupt_entry, "ax"
        .globl  qvn_interrupt_stubs
        .balign STUB_BYTES
qvn_interrupt_stubs:
        .irp    slot, 0, 1, 2, 3, 4, 5, 6, 7
        .balign STUB_BYTES
        pushw   $\slot
        jmp     common_entry
        .endr

common_entry:
        pushal
        push    %ds
        push    %es
        push    %fs
        push    %gs
        mov     %esp, %ebp              # the interrupted SS:ESP is SS:EBP now
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        movzwl  SLOT(%bp), %ebx
        cmpb    $0, qvn_slot_busy(%bx)
        jne     resume                  # this slot's handler is running: ignore
        movb    $1, qvn_slot_busy(%bx)
        mov     SAVED_EAX(%bp), %cx
        mov     RETURN_IP(%bp), %dx
        mov     RETURN_CS(%bp), %di
        mov     %ss, %si
        cmpb    $0, qvn_interrupt_depth
        jne     1f                      # nested: already on the handler stack
        mov     %ax, %ss
        movl    $qvn_handler_stack_top, %esp
1:      incb    qvn_interrupt_depth
        push    %si                     # interrupted SS
        pushl   %ebp                    # interrupted ESP
        push    %bx                     # slot
        push    %di                     # hw::InterruptFrame: returnAddress.segment
        push    %dx                     #   returnAddress.offset
        push    %cx                     #   ax
        movzwl  %sp, %eax               # the frame, first argument (regparm)
        cld
        shl     $2, %bx
        calll   *qvn_slot_handlers(%bx)
        pop     %cx                     # AX as the handler left it
        add     $4, %sp
        pop     %bx
        popl    %ebp
        pop     %si
        cli
        decb    qvn_interrupt_depth
        movb    $0, qvn_slot_busy(%bx)
        mov     %si, %ss
        mov     %ebp, %esp
        mov     %cx, SAVED_EAX(%bp)
resume:
        pop     %gs
        pop     %fs
        pop     %es
        pop     %ds
        popal
        add     $2, %sp                 # the slot number
        iret

        .section .bss
        .balign 4
        .globl  qvn_slot_handlers, qvn_handler_stack, qvn_handler_stack_top
qvn_slot_handlers:
        .skip   4 * SLOTS
qvn_handler_stack:
        .skip   HANDLER_STACK_BYTES
qvn_handler_stack_top:
qvn_slot_busy:
        .skip   SLOTS
qvn_interrupt_depth:
        .skip   1
