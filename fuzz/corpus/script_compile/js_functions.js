// Functions, recursion, arrays of any values.
function fib(n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}
function gcd(a, b) {
  while (b != 0) {
    var t = b;
    b = a % b;
    a = t;
  }
  return a;
}
function describe(list) {
  var s = "[";
  for (var i = 0; i < list.length; i++) {
    if (i > 0) s += ", ";
    s += list[i];
  }
  return s + "]";
}
function sort(list) {
  for (var i = 1; i < list.length; i++) {
    var v = list[i];
    var j = i - 1;
    while (j >= 0 && list[j] > v) {
      list[j + 1] = list[j];
      j--;
    }
    list[j + 1] = v;
  }
}
function noResult(x) {
  x = x + 1;
}
WriteLn(fib(20), " ", gcd(1071, 462));
var data = [5, 3.5, 9, -2, 7];
sort(data);
WriteLn(describe(data), " ", data.length);
var words = ["pear", "apple", "fig"];
sort(words);
WriteLn(describe(words));
var grid = [[1, 2], [3, 4, 5], []];
WriteLn(grid[1][2], " ", grid.length, " ", grid[2].length, " ", grid[0]);
var grow = [];
for (var i = 0; i < 5; i++) grow.push(i * i);
grow[grow.length] = "end";
WriteLn(describe(grow));
noResult(3);
WriteLn(later(4));
function later(n) { return n * 11; }
var same = data;
same[0] = "changed";
WriteLn(data[0]);
