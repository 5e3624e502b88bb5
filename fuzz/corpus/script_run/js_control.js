// Loops, switch with fall-through, break and continue.
function classify(n) {
  var out = "";
  switch (n) {
    case 0:
      out += "zero ";
    case 1:
      out += "small ";
      break;
    case "two":
      out += "word ";
      break;
    default:
      out += "other ";
  }
  return out;
}
for (var i = 0; i < 4; i++) WriteLn(i, ": ", classify(i));
WriteLn(classify("two"), classify(2));

var total = 0;
for (var j = 0; j < 20; j++) {
  if (j % 2 == 0) continue;
  if (j > 13) break;
  total += j;
}
WriteLn("total ", total);

var k = 0;
do {
  k += 3;
} while (k < 10);
WriteLn("k ", k);

var n = 0;
do n++; while (false);
WriteLn("once ", n);

var count = 0;
for (var a = 0; a < 3; a++)
  for (var b = 0; b < 3; b++) {
    switch (b) {
      case 1:
        continue;
      default:
        count += 10;
    }
    count++;
  }
WriteLn("count ", count);

var w = 100, steps = 0;
while (true) {
  w = w % 2 == 0 ? w / 2 : 3 * w + 1;
  steps++;
  if (w == 1) break;
}
WriteLn("steps ", steps);
for (;;) { steps--; if (steps < 5) break; }
WriteLn("left ", steps);
