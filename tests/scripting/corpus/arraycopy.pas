program ArrayCopy;
{ Copy of dynamic arrays: a new array, clamped to the source. }
uses SysUtils;
type TRec = record A: Integer; end;
var a, b: array of Integer; s: array of string; r, r2: array of TRec; i: Integer;
begin
  SetLength(a, 5);
  for i := 0 to 4 do a[i] := i * 10;
  b := Copy(a, 1, 3);
  b[0] := 99;
  WriteLn(Length(b), ' ', b[0], ' ', b[2], ' ', a[1]);
  b := Copy(a, 3);
  WriteLn(Length(b), ' ', b[1]);
  b := Copy(a, 7, 2);
  WriteLn(Length(b));
  b := Copy(a, -2, 2);
  WriteLn(Length(b));
  b := Copy(a, -1, 3);
  WriteLn(Length(b), ' ', b[1]);
  SetLength(s, 2); s[0] := 'x'; s[1] := 'y';
  s := Copy(s, 1, 1);
  WriteLn(s[0]);
  SetLength(r, 1); r[0].A := 1;
  r2 := Copy(r, 0, 1); r2[0].A := 2;
  WriteLn(r[0].A, r2[0].A);
  WriteLn(Copy('hello', 2, 3));
end.
