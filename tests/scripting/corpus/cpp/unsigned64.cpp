// unsigned long long above 2^63: text, division, remainder, ordering, shifts,
// reals and the literals whose type is unsigned.
unsigned long long Mix(unsigned long long h, int v) {
  h = h ^ v;
  h = h * 1099511628211ULL;
  return h;
}

{
  unsigned long long top = 18446744073709551615ULL;
  unsigned long long half = 9223372036854775808ULL;
  WriteLn(top, " ", half, " ", top - 1, " ", top + 1, " ", half * 2);
  WriteLn(top / 10, " ", top % 10, " ", half / 3, " ", half % 1000);
  WriteLn(half > 1, " ", top > half, " ", half < 5, " ", top >= half, " ", half <= top);
  WriteLn(half == 9223372036854775808ULL, " ", top != 0);
  WriteLn(top >> 60, " ", half >> 63, " ", half << 1, " ", (top >> 1) + 1 == half);
  unsigned long long m = 0;
  m = m - 1;
  WriteLn(m, " ", m / 2, " ", m % 7);
  unsigned long long h = 14695981039346656037ULL;
  for (int i = 0; i < 5; i++) h = Mix(h, i);
  WriteLn(h, " ", h % 1000003, " ", h / 1000000007);
  double d = half;
  WriteLn(d, " ", (double)top, " ", half * 0.5, " ", half + 0.0 > 1e18);
  long long back = half;
  WriteLn(back, " ", (long long)top, " ", (unsigned long long)-5);
  unsigned long long q = 10000000000000000000ULL;
  q /= 3;
  WriteLn(q, " ", q * 3);
  q %= 1000;
  WriteLn(q);
  unsigned long big = 12345678901234567890UL;
  WriteLn(big, " ", big % 97, " ", big > 9223372036854775807LL, " ", -1 < big);
  WriteLn(0xFFFFFFFFFFFFFFFF, " ", 0xFFFFFFFFFFFFFFFF / 16, " ", 0x8000000000000000 > 1);
  WriteLn(0x80000000 + 0x80000000, " ", 0xFFFFFFFFu + 1, " ", 0xFFFFFFFFULL + 1);
  int count = 0;
  for (unsigned long long k = 18446744073709551610ULL; k >= 18446744073709551610ULL && k != 0; k++)
    count++;
  WriteLn(count);
  WriteLn(top);
  unsigned long long fromReal = (unsigned long long)1e19;
  WriteLn(fromReal, " ", fromReal / 7);
}
