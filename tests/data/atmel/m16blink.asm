; ATmega16: port B counts, with a table in flash and data in EEPROM.
.device ATmega16
.cseg
.org 0
        rjmp    start
.org 0x2A
start:  ldi     r16, 0x04       ; stack at the top of RAM (045Fh)
        out     0x3E, r16
        ldi     r16, 0x5F
        out     0x3D, r16
        ldi     r16, 0xFF
        out     0x17, r16       ; DDRB: all outputs
        clr     r17
loop:   out     0x18, r17       ; PORTB
        inc     r17
        rcall   delay
        rjmp    loop
delay:  ldi     r18, 200
d1:     dec     r18
        brne    d1
        ret
text:   .db     "Korvane AVR fixture", 0
.eseg
.org 0
        .db     0x12, 0x34, 0x56, 0x78
        .db     "EEPROM data", 0
