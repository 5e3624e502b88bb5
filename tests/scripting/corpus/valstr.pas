program ValStr;
type
  TColour = (Red, Green, Blue);
  TSmall = set of 0..7;
  TPair = record
    Tag: Byte;
    Count: Integer;
  end;
  TMixed = record
    Flag: Boolean;
    Big: Int64;
    Name: string;
    Kind: TColour;
    Bits: TSmall;
    Rate: Single;
  end;
const
  PairSize = SizeOf(TPair);
  IntTexts: array[0..19] of string = ('123', '  42', '42  ', '', '-', '+5', '$FF', '0x1f', '%101',
    '&17', '-$10', '12x3', '$', '$G', '%102', '9223372036854775807', '9223372036854775808',
    '-9223372036854775808', '$FFFFFFFFFFFFFFFF', #9'7');
  RealTexts: array[0..12] of string = ('3.25', '3.2x5', '1e3', ' -2.5E-1', '.5', '5.', '', '1e',
    '$10', '1,5', '  1.5  ', '1e-400', '-Inf');
var
  i, code: Integer;
  b: Byte;
  w: Word;
  si: SmallInt;
  c: Cardinal;
  q: QWord;
  big: Int64;
  x: Double;
  s: string;
  k: Integer;
  colour: TColour;
  flag: Boolean;
  bytes: array[1..10] of Byte;
  list: array of Integer;
  pair: TPair;
  mixed: TMixed;
  grid: array[0..2, 0..3] of Word;
begin
  // Val of integers: the value and 0, or 0 and the position of the first bad character
  for k := Low(IntTexts) to High(IntTexts) do
  begin
    big := 77;
    Val(IntTexts[k], big, code);
    i := 77;
    Val(IntTexts[k], i, code);
    WriteLn(k, ': ', big, ' ', i, ' ', code);
  end;
  // narrower and unsigned targets keep the low bits; a sign is refused for unsigned ones
  b := 7; Val('255', b, code); WriteLn(b, ' ', code);
  b := 7; Val('256', b, code); WriteLn(b, ' ', code);
  b := 7; Val('-1', b, code); WriteLn(b, ' ', code);
  si := 7; Val('$FFFF', si, code); WriteLn(si, ' ', code);
  w := 7; Val('70000', w, code); WriteLn(w, ' ', code);
  c := 7; Val('4294967295', c, code); WriteLn(c, ' ', code);
  q := 7; Val('18446744073709551615', q, code); WriteLn(q, ' ', code);
  q := 7; Val('18446744073709551616', q, code); WriteLn(q, ' ', code);
  bytes[3] := 9; Val('12', bytes[3], pair.Count); WriteLn(bytes[3], ' ', pair.Count);
  // Val of reals
  for k := Low(RealTexts) to High(RealTexts) do
  begin
    x := 1;
    Val(RealTexts[k], x, code);
    WriteLn(k, ': ', x:0:4, ' ', code);
  end;
  x := 1; Val('0.1', x, code); WriteLn(x, ' ', code);
  // Str: the text Write gives, widths and decimals included
  i := -7;
  Str(i, s); WriteLn('[', s, ']');
  Str(i:5, s); WriteLn('[', s, ']');
  Str(12345:2, s); WriteLn('[', s, ']');
  x := -3.5;
  Str(x, s); WriteLn('[', s, ']');
  Str(x:8:2, s); WriteLn('[', s, ']');
  Str(x:12, s); WriteLn('[', s, ']');
  x := 1 / 3;
  Str(x:0:4, s); WriteLn('[', s, ']');
  k := 3;
  Str(k * 2:k, s); WriteLn('[', s, ']');
  q := High(QWord);
  Str(q, s); WriteLn('[', s, ']');
  WriteLn(High(QWord), ' ', High(Int64));
  colour := Blue;
  Str(colour, s); WriteLn('[', s, ']');
  flag := True;
  Str(flag:6, s); WriteLn('[', s, ']');
  Str(pair.Count, mixed.Name); WriteLn(mixed.Name);
  // Str and Val give each other back
  big := -1234567890123;
  Str(big, s);
  Val(s, q, code); WriteLn(s, ' ', q, ' ', code);
  Val(s, big, code); WriteLn(big, ' ', code);
  // Swap exchanges the halves of the value's own width
  w := $ABCD;
  WriteLn(Swap(w), ' ', Swap(Word($1234)));
  si := $1280;
  WriteLn(Swap(si));
  i := $12345678;
  WriteLn(Swap(i));
  i := -2;
  WriteLn(Swap(i));
  c := $80000001;
  WriteLn(Swap(c));
  b := $12;
  WriteLn(Swap(b));
  big := $0102030405060708;
  WriteLn(Swap(big));
  q := $1FFFFFFFF;
  WriteLn(Swap(q));
  // SizeOf of types and of variables
  WriteLn(SizeOf(Integer), ' ', SizeOf(Byte), ' ', SizeOf(Word), ' ', SizeOf(Int64), ' ',
    SizeOf(QWord), ' ', SizeOf(Cardinal), ' ', SizeOf(ShortInt), ' ', SizeOf(SmallInt));
  WriteLn(SizeOf(Double), ' ', SizeOf(Single), ' ', SizeOf(Extended), ' ', SizeOf(Currency), ' ',
    SizeOf(Real), ' ', SizeOf(Char), ' ', SizeOf(Boolean), ' ', SizeOf(string));
  WriteLn(SizeOf(TColour), ' ', SizeOf(TSmall), ' ', SizeOf(TPair), ' ', PairSize, ' ',
    SizeOf(TMixed), ' ', SizeOf(TObject), ' ', SizeOf(Variant));
  WriteLn(SizeOf(bytes), ' ', SizeOf(list), ' ', SizeOf(pair), ' ', SizeOf(grid), ' ',
    SizeOf(grid[1]), ' ', SizeOf(mixed.Bits), ' ', SizeOf(i), ' ', SizeOf(x), ' ', SizeOf(s));
  for k := 0 to SizeOf(TPair) - 1 do
    Write(k);
  WriteLn;
end.
