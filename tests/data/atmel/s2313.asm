; AT90S2313: port B toggles.
.device AT90S2313
.cseg
.org 0
        rjmp    start
.org 0x0B
start:  ldi     r16, 0xDF
        out     0x3D, r16       ; SPL
        ldi     r16, 0xFF
        out     0x17, r16       ; DDRB
        ldi     r17, 0xAA
loop:   out     0x18, r17
        com     r17
        rjmp    loop
.eseg
.org 0
        .db     0xA5, 0x5A, 0xC3
