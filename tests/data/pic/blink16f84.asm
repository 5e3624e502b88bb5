; A small PIC16F84 program with ID words, a configuration word and EEPROM data,
; assembled with gpasm into blink16f84.hex for the command-line tests.
        processor 16f84
        radix hex
        __config 0x3FF1         ; XT oscillator, watchdog and power-up timer off, no protection
        __idlocs 0x1234

        org 0x000
start   bsf 0x03, 5             ; bank 1
        clrf 0x06               ; port B all outputs
        bcf 0x03, 5
loop    incf 0x06, f
        goto loop

        org 0x2100
        de 0x12, 0x34, 0x56, 0x78
        end
