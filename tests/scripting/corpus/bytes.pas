program Bytes;
uses SysUtils, Classes;
type
  TBuffer = array[0..15] of Byte;
var
  buf: TBuffer;
  i, n: Integer;
  b: Byte;
  w: Word;
  c: Cardinal;
  sum8: Byte;
  sum16: Word;
  crc: Cardinal;
  big: Int64;
  line: string;
  si: ShortInt;
  sm: SmallInt;

function Crc8(const data: TBuffer; count: Integer): Byte;
var
  k, bit: Integer;
  r: Byte;
begin
  r := 0;
  for k := 0 to count - 1 do
  begin
    r := r xor data[k];
    for bit := 1 to 8 do
      if (r and $80) <> 0 then
        r := (r shl 1) xor $07
      else
        r := r shl 1;
  end;
  Result := r;
end;

function Crc32(const data: TBuffer; count: Integer): Cardinal;
var
  k, bit: Integer;
begin
  Result := $FFFFFFFF;
  for k := 0 to count - 1 do
  begin
    Result := Result xor data[k];
    for bit := 1 to 8 do
      if (Result and 1) <> 0 then
        Result := (Result shr 1) xor $EDB88320
      else
        Result := Result shr 1;
  end;
  Result := not Result;
end;

begin
  for i := 0 to High(buf) do
    buf[i] := (i * 37 + 11) and $FF;
  line := '';
  for i := 0 to High(buf) do
    line := line + IntToHex(buf[i], 2) + ' ';
  WriteLn(line);
  sum8 := 0;
  sum16 := 0;
  for i := 0 to High(buf) do
  begin
    sum8 := sum8 + buf[i];
    sum16 := sum16 + buf[i] * 300;
  end;
  WriteLn(sum8, ' ', sum16, ' ', IntToHex(Crc8(buf, 16), 2), ' ', IntToHex(Crc32(buf, 16), 8));
  b := 250;
  b := b + 10;
  WriteLn(b);
  b := 5;
  b := b - 10;
  WriteLn(b);
  Inc(b, 300);
  WriteLn(b);
  w := $FFFF;
  Inc(w);
  WriteLn(w);
  c := 0;
  Dec(c);
  WriteLn(c);
  c := $80000000;
  WriteLn(c shr 31, ' ', c shl 1, ' ', c div 3, ' ', c mod 7);
  si := 127;
  Inc(si);
  WriteLn(si);
  sm := -32768;
  Dec(sm);
  WriteLn(sm);
  WriteLn(-7 div 2, ' ', -7 mod 2, ' ', 7 div -2, ' ', 7 mod -2);
  WriteLn($F0 shr 4, ' ', 1 shl 10, ' ', $AB and $0F, ' ', $A0 or $05, ' ', $FF xor $0F, ' ', not 0);
  big := 1;
  for i := 1 to 40 do
    big := big * 2;
  WriteLn(big, ' ', big shr 20, ' ', big and $FFFFF, ' ', big div 1000000007);
  w := $1234;
  WriteLn(Hi(w), ' ', Lo(w), ' ', Hi($12345678), ' ', Lo($12345678), ' ', Hi(b), ' ', Lo(b), ' ', Hi(big), ' ', Lo(big));
  n := (buf[1] shl 8) or buf[2];
  WriteLn(n, ' ', IntToHex(n, 4), ' ', (n shr 8) and $FF, ' ', n and $FF);
  WriteLn(Ord('A') + 1, ' ', Chr(Ord('a') + 2), ' ', Byte('z'), ' ', Char(66));
  WriteLn(Integer($FFFFFFFF), ' ', Byte(300), ' ', Word(-1), ' ', ShortInt(200), ' ', Cardinal(-1));
  b := 200;
  WriteLn(b * 2, ' ', b + b, ' ', -b);
  WriteLn(High(buf) - Low(buf) + 1, ' ', Length(buf));
  i := 1;
  c := $80000000;
  w := $FFFF;
  n := High(Integer);
  WriteLn(-1 and $FF, ' ', -i and $FF, ' ', not i and 3, ' ', -i * -i, ' ', - i - i, ' ', -i mod 3, ' ', -7 div 2);
  WriteLn(c shl 1, ' ', n shl 1, ' ', w shl 16, ' ', 2 shl 31, ' ', 1 shl 40, ' ', i shl 31, ' ', c shr 31, ' ', n + 1, ' ', c + c);
  WriteLn((c shl 1) = 0, ' ', IntToHex(n shl 4, 8), ' ', IntToHex(c shr 4, 8));
end.
