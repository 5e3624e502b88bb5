// Thrown values are caught by their type; catch (...) takes anything;
// throw; re-raises the one being handled.
int Check(int n) {
  if (n == 0) throw 0;
  if (n < 0) throw string("negative");
  if (n > 100) throw 2.5;
  return n * 2;
}

string Run(int n) {
  try {
    return "ok " + IntToStr(Check(n));
  } catch (int e) {
    return "int " + IntToStr(e);
  } catch (string& s) {
    return "string " + s;
  } catch (...) {
    return "something else";
  }
}

int Rethrow(int n) {
  try {
    Check(n);
  } catch (...) {
    WriteLn("cleaning up after ", n);
    throw;
  }
  return n;
}

{
  WriteLn(Run(5));
  WriteLn(Run(0));
  WriteLn(Run(-1));
  WriteLn(Run(1000));
  try {
    Rethrow(-4);
  } catch (string s) {
    WriteLn("caught again: ", s);
  }
  try {
    try {
      throw 42;
    } catch (int e) {
      WriteLn("inner ", e);
      throw e + 1;
    }
  } catch (int e) {
    WriteLn("outer ", e);
  }
  try {
    throw 1.5;
  } catch (int e) {
    WriteLn("not here");
  } catch (double d) {
    WriteLn("double ", d * 2);
  }
  int count = 0;
  for (int i = 0; i < 5; i++) {
    try {
      if (i % 2 == 1) throw i;
      count += 10;
    } catch (int odd) {
      count += odd;
    }
  }
  WriteLn("count ", count);
}
