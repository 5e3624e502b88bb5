program MultiLength;
{ SetLength of arrays of arrays: every level at once. }
uses SysUtils;
var
  m: array of array of Integer;
  c: array of array of array of string;
  i, j: Integer;
begin
  SetLength(m, 2, 3);
  WriteLn(Length(m), ' ', Length(m[0]), ' ', Length(m[1]), ' ', m[1][2]);
  for i := 0 to 1 do
    for j := 0 to 2 do
      m[i][j] := i * 10 + j;
  SetLength(m, 3, 4);
  WriteLn(m[1][2], ' ', m[2][3], ' ', Length(m[2]));
  SetLength(m, 1, 2);
  WriteLn(Length(m), ' ', Length(m[0]), ' ', m[0][1]);
  SetLength(c, 2, 2, 2);
  c[1][1][1] := 'deep';
  WriteLn(c[1][1][1], '|', c[0][0][0], '|', Length(c[1][0]));
  SetLength(m, 0, 5);
  WriteLn(Length(m));
end.
