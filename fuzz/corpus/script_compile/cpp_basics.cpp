// Typed values, the C operators, strings and characters.
int width = 7;
const int Height = 3;
double ratio = 2.5;
bool flag = true;
string title = "box";

int Area(int w, int h) { return w * h; }
double Mean(double a, double b) { return (a + b) / 2; }

{
  WriteLn(width / 2, " ", width % 2, " ", -width / 2, " ", -width % 2, " ", width / 2.0);
  WriteLn(Area(width, Height), " ", Mean(1, 2), " ", Mean(0.1, 0.2), " ", ratio * 4);
  WriteLn(6 & 3, " ", 6 | 3, " ", 6 ^ 3, " ", ~5, " ", 1 << 10, " ", 1024 >> 3);
  WriteLn(width > Height && flag, " ", width < Height || !flag, " ", !(width == 7));
  WriteLn(width == 7 ? "seven" : "other", " ", width != 7 ? 1.5 : 2.5);
  string s = title + "-" + "lid";
  WriteLn(s, " ", s[0], s[4], " ", s == "box-lid", " ", s < "boy");
  char c = 'q';
  s = "";
  for (int i = 0; i < 3; i++) s = s + c;
  WriteLn(s);
  int x = 10;
  x += 5; x -= 3; x *= 2; x /= 5; x %= 3;
  WriteLn(x);
  x = 4; x++; ++x; x--; WriteLn(x);
  double d = 1;
  for (int i = 0; i < 10; i++) d = d / 2;
  WriteLn(d, " ", 1e-7, " ", 100000.0 * 100000.0);
  int big = 1;
  while (big < 1000000) big *= 7;
  WriteLn(big);
  bool b = width > 3;
  WriteLn(b, " ", !b);
}
