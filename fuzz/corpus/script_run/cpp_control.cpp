// Statements: if, loops, switch with fall-through, break and continue.
int Collatz(int n) {
  int steps = 0;
  while (n != 1) {
    if (n % 2 == 0) n = n / 2;
    else n = 3 * n + 1;
    steps++;
  }
  return steps;
}

string Classify(int n) {
  string out = "";
  switch (n) {
    case 0:
      out = out + "zero ";
    case 1:
      out = out + "small ";
      break;
    case 2:
    case 3:
      out = out + "few ";
      break;
    default:
      out = out + "many ";
  }
  return out;
}

{
  for (int i = 0; i < 5; i++) WriteLn(i, ": ", Classify(i));
  int total = 0;
  for (int j = 0; j < 30; j++) {
    if (j % 3 == 0) continue;
    if (j > 20) break;
    total += j;
  }
  WriteLn("total ", total);
  int k = 0;
  do {
    k += 4;
  } while (k < 15);
  WriteLn("k ", k);
  WriteLn("collatz ", Collatz(27));
  int count = 0;
  for (int a = 0; a < 4; a++) {
    for (int b = 0; b < 4; b++) {
      if (b == a) continue;
      switch (b) {
        case 3:
          break;
        default:
          count++;
      }
    }
  }
  WriteLn("count ", count);
  int n = 0;
  for (;;) {
    n++;
    if (n >= 6) break;
  }
  WriteLn("n ", n);
}
