/* The microsecond delay: cycles counted at 48 MHz (4 clocks a cycle). In a
 * unit of its own, so that its callers save their registers around it (SDCC
 * cannot see what the assembly below uses). */
#include "../hal.h"

/* Each pass of the inner loop is 9 NOPs and a DJNZ: 12 cycles. Three passes
 * are left out for the set-up, the call and the return. */
void hal_delay_us(uint16_t us) __naked {
  (void)us;
  __asm
    clr   c
    mov   a, dpl
    subb  a, #3
    mov   r6, a
    mov   a, dph
    subb  a, #0
    mov   r7, a
    jc    00009$
    orl   a, r6
    jz    00009$
    mov   a, r6
    jz    00001$
    inc   r7
00001$:
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    djnz  r6, 00001$
    djnz  r7, 00001$
00009$:
    ret
  __endasm;
}

