// Any value is thrown, and caught as that value.
function check(n) {
  if (n == 0) throw "zero";
  if (n < 0) throw -n;
  if (n > 100) throw new Error("too big");
  return n;
}
var tests = [5, 0, -3, 200];
for (var i = 0; i < tests.length; i++) {
  try {
    WriteLn("ok ", check(tests[i]));
  } catch (e) {
    if (typeof_is_string(e)) WriteLn("string ", e, " ", e.length);
    else if (e === 3) WriteLn("number ", e + 1);
    else WriteLn("error ", e.Message);
  }
}
function typeof_is_string(v) { return v === "" + v; }
try {
  try {
    throw "inner";
  } catch (e) {
    WriteLn("caught ", e, ", again");
    throw e;
  }
} catch (e2) {
  WriteLn("outer ", e2);
}
try {
  throw [1, 2, 3];
} catch (a) {
  WriteLn("array ", a, " ", a[1]);
}
try {
  throw true;
} catch (b) {
  WriteLn("boolean ", b, " ", !b);
}
