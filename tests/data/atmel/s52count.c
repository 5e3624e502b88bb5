/* AT89S52: port 1 counts. */
__sfr __at(0x90) P1;

static const char text[] = "Korvane 8051 fixture";

void main(void) {
  unsigned char i = 0;
  for (;;) {
    P1 = (unsigned char)text[i & 15] ^ i;
    i++;
  }
}
