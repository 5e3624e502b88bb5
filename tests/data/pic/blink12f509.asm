; A small PIC12F509 program with ID words and a configuration word,
; assembled with gpasm into blink12f509.hex for the command-line tests.
        processor 12f509
        radix hex
        __config 0x0FEA         ; internal RC, watchdog off, no protection, MCLR enabled
        __idlocs 0x0ABC

        org 0x000
start   movwf 0x05              ; the factory OSCCAL value
        movlw 0x0E
        tris 0x06
loop    incf 0x06, f
        goto loop
        end
