program TypedConsts;
uses SysUtils, Classes;
type
  TColor = (clRed, clGreen, clBlue);
  TPoint = record
    X, Y: Integer;
  end;
  TPart = record
    Name: string;
    Size: Integer;
    PageSize: Word;
    Corner: TPoint;
  end;
  TGrid = array[0..1, 0..2] of Integer;
  TColors = set of TColor;
  TDev = record
    Name: string;
    Ids: array[0..1] of Byte;
    Colors: TColors;
    Scale: Double;
  end;
const
  Count: Integer = 3;
  Title: string = 'parts';
  Ratio: Double = 1.5;
  Letter: Char = 'q';
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Names: array[1..3] of string = ('one', 'two', 'three');
  ColorNames: array[TColor] of string = ('red', 'green', 'blue');
  Flags: array[Boolean] of Char = ('n', 'y');
  Origin: TPoint = (X: 0; Y: -1);
  Grid: TGrid = ((1, 2, 3), (4, 5, 6));
  Parts: array[0..2] of TPart = (
    (Name: '24C02'; Size: 256; PageSize: 8; Corner: (X: 1; Y: 2)),
    (Name: '24C16'; Size: 2048; PageSize: 16; Corner: (X: 3; Y: 4)),
    (Name: '24C64'; Size: 8192; PageSize: 32; Corner: (X: 5; Y: 6)));
  Mask = $F0;
  Masks: array[0..1] of Byte = (Mask, Mask shr 4);
  Sizes: array[0..2] of Integer = (1 shl 8, 2 * 1024, -(4 + 4));
  Devs: array[1..2] of TDev = (
    (Name: 'a'; Ids: (1, 2); Colors: [clRed, clBlue]; Scale: 1),
    (Name: 'b'; Ids: ($10, $20); Colors: []; Scale: 2.5));
  Warm: TColors = [clRed..clGreen];
  Digits: set of Char = ['0'..'9'];
  Dyn: array of Integer = (4, 5, 6);
  Partial: TDev = (Name: 'p');
  OnePoint: array[0..0] of TPoint = ((X: 1; Y: 2));
  OneRow: array[0..0, 0..1] of Integer = ((3, 4));
  OneSum: array[0..0] of Integer = ((1 + 2) * 3);
  OneItem: array[0..0] of Integer = (7);
  Paren: Integer = ((2));
  FirstPrime = Low(Primes);
  LastPrime = High(Primes);
var
  i, sum: Integer;
  c: TColor;
  p: TPart;
  pt: TPoint;
  s: string;

function NextId: Integer;
const
  Last: Integer = 100;
begin
  Last := Last + 1;
  Result := Last;
end;

function DayName(d: Integer): string;
const
  Days: array[0..6] of string = ('Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat');
begin
  Result := Days[d mod 7];
end;

function Total(const a: array of Integer): Integer;
var
  k: Integer;
begin
  Result := 0;
  for k := Low(a) to High(a) do
    Result := Result + a[k];
end;

begin
  WriteLn(Count, ' ', Title, ' ', Ratio:0:2, ' ', Letter);
  sum := 0;
  for i := Low(Primes) to High(Primes) do
    sum := sum + Primes[i];
  WriteLn('primes ', sum, ' ', Length(Primes), ' ', Total(Primes));
  for i := 1 to 3 do
    Write(Names[i], ' ');
  WriteLn;
  for c := Low(TColor) to High(TColor) do
    Write(ColorNames[c], '=', Ord(c), ' ');
  WriteLn;
  WriteLn(Flags[False], Flags[True], Flags[3 > 2]);
  WriteLn(Origin.X, ' ', Origin.Y);
  WriteLn(Grid[0, 2], ' ', Grid[1][0], ' ', High(Grid), ' ', High(Grid[0]));
  for i := 0 to High(Parts) do
    with Parts[i] do
      WriteLn(Name, ' ', Size, ' ', PageSize, ' ', Corner.X + Corner.Y);
  p := Parts[1];
  p.Name := 'copy';
  WriteLn(p.Name, ' ', Parts[1].Name);
  pt := Parts[2].Corner;
  WriteLn(pt.X, ',', pt.Y);
  WriteLn(Masks[0], ' ', Masks[1], ' ', Sizes[0], ' ', Sizes[1], ' ', Sizes[2]);
  WriteLn(NextId, ' ', NextId, ' ', NextId);
  WriteLn(DayName(0), ' ', DayName(8));
  s := '';
  for i in Primes do
    s := s + IntToStr(i) + ';';
  WriteLn(s);
  Primes[0] := 13;
  WriteLn(Primes[0]);
  for i := 1 to 2 do
  begin
    Write(Devs[i].Name, ' ', Devs[i].Ids[0] + Devs[i].Ids[1], ' ', Devs[i].Scale:0:1);
    for c := Low(TColor) to High(TColor) do
      Write(' ', c in Devs[i].Colors);
    WriteLn;
  end;
  WriteLn(clGreen in Warm, ' ', clBlue in Warm, ' ', '5' in Digits, ' ', 'x' in Digits);
  WriteLn(Length(Dyn), ' ', Dyn[2], ' ', Partial.Name, ' ', Partial.Ids[1], ' ', Partial.Scale:0:1);
  WriteLn(FirstPrime, ' ', LastPrime, ' ', Primes[LastPrime]);
  WriteLn(OnePoint[0].X + OnePoint[0].Y, ' ', OneRow[0, 1], ' ', OneSum[0], ' ', OneItem[0], ' ', Paren);
end.
