// Numbers are doubles: big products, fractions, and how they are written.
WriteLn(4294967296 * 4294967296);
WriteLn(9007199254740992 + 1, " ", 9007199254740993);
WriteLn(2147483647 + 1, " ", -2147483648 - 1);
WriteLn(0.1 + 0.2, " ", 1 / 3, " ", 7 / 2, " ", 6 / 3);
WriteLn(1e21, " ", 1e20, " ", 123456789012345680000, " ", 1.5e-7, " ", 0.000001, " ", 0.00001);
WriteLn(-1e-7, " ", 2.5e30, " ", 1 / 0, " ", -1 / 0, " ", 0 / 0);
var big = 1;
for (var i = 1; i <= 25; i++) big = big * i;
WriteLn("25! = ", big);
var f = 1;
for (var i = 0; i < 70; i++) f = f * 2;
WriteLn("2^70 = ", f, " ", f + 1 == f);
WriteLn(7 % 3, " ", -7 % 3, " ", 7.5 % 2, " ", 5 % 0);
var n = 10;
n = n / 4;
WriteLn(n, " ", n * 4, " ", -n);
// loose equality
WriteLn(0 == "", " ", 0 == "0", " ", "" == "0", " ", 1 == true, " ", "1" == 1, " ", " 12 " == 12);
WriteLn(null == undefined, " ", null == 0, " ", 0 === "", " ", 1 === 1.0, " ", "a" != "b");
WriteLn("10" < "9", " ", 10 < 9, " ", "10" < 9, " ", "x" < 1, " ", "x" >= 1);
