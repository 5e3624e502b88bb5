program FillMove;
type
  TBuf = array[0..3] of Byte;
  TPacket = record
    Id: Word;
    Data: TBuf;
  end;
var
  p: TPacket;
  grid: array[0..1] of TBuf;
  b: array[1..8] of Byte;
  w: array[0..3] of Word;
  si: array[0..3] of SmallInt;
  q: array[0..1] of Int64;
  cs: array[0..5] of Char;
  flags: array[0..2] of Boolean;
  d: array of Byte;
  e: array of Byte;
  s, t: string;
  k: Integer;

procedure Clear(var buf: TBuf; value: Byte);
begin
  FillChar(buf, SizeOf(buf), value);
end;

begin
  FillChar(b, SizeOf(b), $AA);
  for k := 1 to 8 do Write(b[k], ' '); WriteLn;
  FillChar(b[3], 4, 0);
  for k := 1 to 8 do Write(b[k], ' '); WriteLn;
  FillChar(w, 5, $FF);
  for k := 0 to 3 do Write(w[k], ' '); WriteLn;
  FillChar(si, SizeOf(si), $80);
  for k := 0 to 3 do Write(si[k], ' '); WriteLn;
  FillChar(q, SizeOf(q), 1);
  WriteLn(q[0], ' ', q[1]);
  FillChar(cs, SizeOf(cs), 'x');
  cs[5] := '!';
  for k := 0 to 5 do Write(cs[k]); WriteLn;
  FillChar(flags, SizeOf(flags), 1);
  WriteLn(flags[0], ' ', flags[2]);
  s := 'hello world';
  FillChar(s[7], 5, '*');
  WriteLn(s);
  SetLength(d, 6);
  e := d;
  FillChar(d[0], Length(d), 7);
  WriteLn(d[5], ' ', e[0]);
  t := 'ABCDEF';
  Move(t[2], b[1], 3);
  for k := 1 to 8 do Write(b[k], ' '); WriteLn;
  Move(b[1], b[2], 4);
  for k := 1 to 8 do Write(b[k], ' '); WriteLn;
  Move(b[3], b[1], 4);
  for k := 1 to 8 do Write(b[k], ' '); WriteLn;
  s := 'abcdefgh';
  Move(s[1], s[3], 4);
  WriteLn(s);
  Move(cs[0], s[1], 3);
  WriteLn(s);
  b[1] := 72; b[2] := 105;
  Move(b[1], s[1], 2);
  WriteLn(s);
  Move(s[1], d[0], 0);
  Move(b, cs, 6);
  for k := 0 to 5 do Write(Ord(cs[k]), ' '); WriteLn;
  // a record's field, a var parameter, an element of an array of arrays
  p.Id := 5;
  FillChar(p.Data, SizeOf(p.Data), 9);
  WriteLn(p.Id, ' ', p.Data[0], ' ', p.Data[3]);
  Clear(p.Data, 3);
  WriteLn(p.Data[0], ' ', p.Data[3]);
  Clear(grid[1], 4);
  FillChar(grid[0][1], 2, 8);
  for k := 0 to 3 do Write(grid[0][k], ' ', grid[1][k], ' ');
  WriteLn;
  t := 'abcd';
  Move(p.Data, t[1], 2);
  WriteLn(Ord(t[1]), ' ', t[3]);
end.
