/* The divide-error test build's fault: DX:AX divided by a zero register.
   faulting_div labels the div instruction; the run-time error line must
   name its offset. */
        .code16
        .section .text.divide_by_zero, "ax"
        .globl  DivideByZero, faulting_div
DivideByZero:
        xor     %cx, %cx
        mov     $1, %ax
        xor     %dx, %dx
faulting_div:
        div     %cx
        retl
