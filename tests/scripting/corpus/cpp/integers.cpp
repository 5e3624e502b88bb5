// The integer types: their widths, signedness, promotions and wrap-around.
long long Factorial(int n) {
  long long r = 1;
  for (int i = 2; i <= n; i++) r = r * i;
  return r;
}

int Hash(string s) {
  unsigned int h = 2166136261u;
  for (int i = 0; i < Length(s); i++) {
    h = h ^ s[i];
    h = h * 16777619;
  }
  return h;
}

{
  long long big = 5000000000;
  int narrow = 5000000000;
  WriteLn(big, " ", narrow, " ", Factorial(20), " ", Factorial(21));
  int imax = 2147483647;
  int wrapped = imax + 1;
  WriteLn(wrapped, " ", imax * 2, " ", -imax - 2);
  long long wide = imax;
  WriteLn(wide + 1, " ", wide * wide);
  short s = 32767;
  s = s + 1;
  short t = 40000;
  WriteLn(s, " ", t, " ", s * 2);
  unsigned int u = -1;
  unsigned short us = 70000;
  WriteLn(u, " ", us, " ", u + 1, " ", u / 2, " ", u > 0);
  unsigned int small = 3;
  int back = small - 5;
  WriteLn(small - 5, " ", -1 < small, " ", back);
  unsigned char b = 250;
  b = b + 10;
  signed char sc = 127;
  sc = sc + 1;
  WriteLn(b, " ", sc, " ", b + sc);
  char c = 'A';
  c = c + 1;
  WriteLn(c, " ", c + 1, " ", 'a' + 1, " ", c - 'A', " ", c == 66);
  c++;
  char d = c + 2;
  WriteLn(c, d);
  int sum = 0;
  for (char x = 'a'; x <= 'e'; x++) sum += x;
  WriteLn(sum);
  int digit = '7' - '0';
  WriteLn(digit * 3);
  long n = 3000000000;
  WriteLn(n, " ", n * 3);
  WriteLn(Hash("abc"), " ", Hash("kvprog"));
  int q = -7;
  WriteLn(q / 2, " ", q % 2, " ", 7 / -2, " ", 7 % -2);
  // shifts
  int neg = -16;
  WriteLn(neg >> 2, " ", neg << 2, " ", 1 << 31, " ", (1 << 31) >> 31);
  unsigned int un = 0x80000000;
  WriteLn(un >> 31, " ", un >> 4, " ", un << 1);
  long long lneg = -1024;
  WriteLn(lneg >> 3, " ", 1LL << 40, " ", ~0, " ", ~un);
  int m = 0x7FFFFFFF;
  m <<= 1;
  WriteLn(m);
  m >>= 1;
  WriteLn(m);
  double r = 7.9;
  WriteLn((int)r, " ", int(-r), " ", (char)(65 + 2), " ", (unsigned int)-2, " ", (short)70000);
  WriteLn((long long)imax * 4, " ", double(imax) * 4, " ", (unsigned char)300);
}
