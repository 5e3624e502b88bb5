#!/bin/sh
# Rebuilds the HEX fixtures (packages avra and sdcc).
set -e
cd "$(dirname "$0")"
avra -o m16blink.hex -e m16blink.eep.hex m16blink.asm
avra -o s2313.hex -e s2313.eep.hex s2313.asm
sdcc -mmcs51 --out-fmt-ihx -o s52count.ihx s52count.c
packihx s52count.ihx > s52count.hex
rm -f *.obj *.cof *.lst *.rel *.rst *.sym *.map *.mem *.lk s52count.ihx s52count.asm
