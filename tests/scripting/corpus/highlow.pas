program HighLow;
uses SysUtils, Classes;
type
  TColor = (clRed, clGreen, clBlue, clYellow);
  TDigit = 0..9;
  TLetter = 'a'..'z';
  TWarm = clRed..clGreen;
  TTable = array[2..7] of Integer;
  TByColor = array[TColor] of string;
  TMatrix = array[1..3, -1..1] of Byte;
  TShort = string[10];
var
  t: TTable;
  m: TMatrix;
  d: array of Integer;
  s: string;
  sh: TShort;
  c: TColor;
  i: Integer;
  digit: TDigit;
  letters: string;
  ch: TLetter;

function Span(const a: array of Integer): Integer;
begin
  Result := High(a) - Low(a) + 1;
end;

begin
  WriteLn(Low(Integer), ' ', High(Integer));
  WriteLn(Low(Byte), ' ', High(Byte), ' ', Low(ShortInt), ' ', High(ShortInt));
  WriteLn(Low(Word), ' ', High(Word), ' ', Low(SmallInt), ' ', High(SmallInt));
  WriteLn(Low(Cardinal), ' ', High(Cardinal), ' ', Low(LongInt), ' ', High(LongInt));
  WriteLn(Low(Int64), ' ', High(Int64));
  WriteLn(Ord(Low(Char)), ' ', Ord(High(Char)), ' ', Low(Boolean), ' ', High(Boolean));
  WriteLn(Low(TColor), ' ', High(TColor), ' ', Ord(High(TColor)));
  WriteLn(Low(TDigit), ' ', High(TDigit), ' ', Low(TLetter), ' ', High(TLetter), ' ', Low(TWarm), ' ', High(TWarm));
  WriteLn(Low(TTable), ' ', High(TTable), ' ', Low(t), ' ', High(t), ' ', Length(t));
  WriteLn(Low(TByColor), ' ', High(TByColor));
  WriteLn(Low(m), ' ', High(m), ' ', Low(m[1]), ' ', High(m[1]), ' ', Length(m[2]));
  SetLength(d, 4);
  WriteLn(Low(d), ' ', High(d), ' ', Length(d), ' ', Span(d), ' ', Span(t));
  SetLength(d, 0);
  WriteLn(Low(d), ' ', High(d), ' ', Length(d));
  s := 'hello';
  WriteLn(Low(s), ' ', High(s), ' ', Length(s));
  sh := 'abc';
  WriteLn(Length(sh), ' ', sh);
  for c := Low(TColor) to High(TColor) do
    Write(Ord(c));
  WriteLn;
  for digit := Low(TDigit) to High(TDigit) do
    Write(digit);
  WriteLn;
  letters := '';
  for ch := Low(TLetter) to High(TLetter) do
    letters := letters + ch;
  WriteLn(letters);
  i := High(Byte);
  WriteLn(i + 1, ' ', High(Integer) div 2, ' ', Succ(Low(TColor)), ' ', Pred(High(TDigit)));
end.
