// Functions with value and reference parameters, recursion, arrays.
const int Size = 8;
int data[Size];

int Fib(int n) {
  if (n < 2) return n;
  return Fib(n - 1) + Fib(n - 2);
}

void Swap(int &a, int &b) {
  int t = a;
  a = b;
  b = t;
}

void Sort() {
  for (int i = 0; i < Size; i++)
    for (int j = Size - 1; j > i; j--)
      if (data[j] < data[j - 1]) Swap(data[j], data[j - 1]);
}

bool IsPrime(int n) {
  if (n < 2) return false;
  for (int d = 2; d * d <= n; d++)
    if (n % d == 0) return false;
  return true;
}

double Power(double x, int n) {
  double r = 1;
  for (int i = 0; i < n; i++) r = r * x;
  return r;
}

void Report(string name, int value) {
  WriteLn(name, " = ", value);
}

{
  int seed = 17;
  for (int i = 0; i < Size; i++) {
    seed = (seed * 31 + 7) % 101;
    data[i] = seed;
  }
  Sort();
  string line = "";
  for (int i = 0; i < Size; i++) line = line + IntToStr(data[i]) + " ";
  WriteLn(line);
  Report("fib", Fib(22));
  int primes = 0;
  for (int n = 0; n < 200; n++)
    if (IsPrime(n)) primes++;
  Report("primes", primes);
  WriteLn(Power(1.5, 3), " ", Power(2, 40));
  int a = 1, b = 2;
  Swap(a, b);
  WriteLn(a, b);
}
