program ForIn;
{ for..in over strings, dynamic and static arrays, with break and continue. }
uses SysUtils;
var
  Primes: array[1..4] of Integer;
  a: array of Integer;
  names: array of string;
  c: Char;
  i, total: Integer;
  s: string;

procedure Local;
var
  x: Integer;
  t: string;
begin
  t := '';
  for x in Primes do
    t := t + IntToStr(x) + ';';
  WriteLn(t);
end;

begin
  Primes[1] := 2;
  Primes[2] := 3;
  Primes[3] := 5;
  Primes[4] := 7;
  SetLength(a, 4);
  for i := 0 to 3 do
    a[i] := i * i;
  total := 0;
  for i in a do
    total := total + i;
  WriteLn(total);
  for c in 'abc' do
    Write(UpperCase(c));
  WriteLn;
  SetLength(names, 3);
  names[0] := 'x';
  names[1] := 'skip';
  names[2] := 'z';
  for s in names do
  begin
    if s = 'skip' then
      Continue;
    Write(s);
  end;
  WriteLn;
  for i in a do
  begin
    if i > 1 then
      Break;
    Write(i, ' ');
  end;
  WriteLn;
  SetLength(a, 0);
  for i in a do
    WriteLn('never');
  for i in Primes do
    Write(i);
  WriteLn;
  Local;
end.
