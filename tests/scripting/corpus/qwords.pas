program QWords;
{ QWord values above 2^63: their top bit is a value bit, so division,
  remainder, order and text are unsigned. }
uses SysUtils;
var
  a, b, c: QWord;
  d: Cardinal;
  i: Int64;
begin
  a := QWord($FFFFFFFFFFFFFFFF);
  b := 3;
  d := 10;
  WriteLn(a div b, ' ', a mod 10, ' ', a mod d, ' ', a div d);
  WriteLn(a > b, ' ', a < b, ' ', a >= a, ' ', b <= a, ' ', a = a, ' ', a <> b);
  WriteLn(IntToStr(a), ' ', IntToStr(b), ' ', IntToStr(-5));
  c := a - 1;
  WriteLn(c, ' ', c shr 60, ' ', c and $FF, ' ', (c xor a) or 16);
  c := QWord($8000000000000000);
  WriteLn(c, ' ', c div 2, ' ', c > 5, ' ', c + c);
  i := 7;
  WriteLn(i div 2, ' ', b * b);
  if a > b then WriteLn('ordered');
  { decimals above Int64's range are QWord constants }
  a := 18446744073709551615;
  WriteLn(a, ' ', 18446744073709551615 div 3, ' ', a = 18446744073709551615);
  a := 9223372036854775808;
  WriteLn(a, ' ', a > 9223372036854775807, ' ', 000000000000000000042);
end.
