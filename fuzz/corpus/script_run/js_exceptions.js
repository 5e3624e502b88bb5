// try/catch/finally and throw.
function risky(n) {
  if (n > 2) throw new Error("too big: " + n);
  return n * 2;
}
function guarded(n) {
  var r = "";
  try {
    r = "ok " + risky(n);
  } catch (e) {
    r = "caught " + e.Message;
  } finally {
    r += " (done)";
  }
  return r;
}
for (var i = 1; i <= 4; i++) WriteLn(guarded(i));
try {
  try {
    risky(10);
  } finally {
    WriteLn("inner finally");
  }
} catch (err) {
  WriteLn("outer ", err.Message);
}
function early() {
  try {
    return "returned";
  } finally {
    WriteLn("finally before return");
  }
}
WriteLn(early());
var tries = 0;
while (true) {
  try {
    tries++;
    if (tries < 3) throw new Error("again");
    break;
  } catch (e) {
    WriteLn("retry after ", e.Message);
  }
}
WriteLn("tries ", tries);
