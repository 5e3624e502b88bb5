program Everyday;
uses SysUtils, Classes, Math;
type
  TMode = (mdRead, mdWrite, mdVerify);
var
  s: string;
  c: Char;
  i, n: Integer;
  m: TMode;
  x: Double;
  modes: set of TMode;

function Kind(const name: string): Integer;
begin
  case name of
    'read': Result := 1;
    'write', 'program': Result := 2;
  else
    Result := 0;
  end;
end;

function FirstNeg(const a: array of Integer): Integer;
var
  k: Integer;
begin
  for k := 0 to High(a) do
    if a[k] < 0 then
      Exit(k);
  Result := -1;
end;

function Check(v: Integer): Integer;
begin
  if v < 0 then
    raise EConvertError.CreateFmt('bad value %d (%s)', [v, 'neg']);
  Result := v * 2;
end;

begin
  WriteLn(Kind('read'), Kind('program'), Kind('x'));
  WriteLn(FirstNeg([3, 4, -1, 5]), ' ', FirstNeg([1]));
  try
    Check(-5);
  except
    on E: EConvertError do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    try
      raise Exception.Create('inner');
    except
      on E: Exception do
      begin
        WriteLn('caught ', E.Message);
        raise;
      end;
    end;
  except
    on E: Exception do WriteLn('again ', E.Message);
  end;
  s := 'Hello World';
  n := 0;
  for c in s do
    if c in ['A'..'Z'] then Inc(n);
  WriteLn(n, ' ', UpCase('q'), ' ', UpCase('Q'), ' ', UpCase('1'));
  c := 'a';
  Inc(c);
  Inc(c, 2);
  WriteLn(c, ' ', Succ(c), ' ', Pred(c), ' ', Chr(Ord(c) + 1));
  m := mdRead;
  Inc(m);
  WriteLn(m, ' ', Ord(m), ' ', Succ(m));
  modes := [mdRead, mdVerify];
  for m in modes do Write(m, ' ');
  WriteLn;
  for c in ['x', 'a', 'm'] do Write(c);
  for n in [200, 3, 255, 0] do
  begin
    if n = 255 then Break;
    Write(' ', n);
  end;
  modes := [];
  for m in modes do Write(m);
  WriteLn;
  WriteLn(Max(3, 7), ' ', Min(3, 7), ' ', Max(-1.5, 2.5):0:1, ' ', Min(2, -9), ' ', Ceil(1.2), ' ', Floor(-1.2), ' ', Power(2, 10):0:0, ' ', IntPower(3, 4):0:0);
  x := 7.5;
  WriteLn(Round(x), ' ', Trunc(x), ' ', Frac(x):0:2, ' ', Int(x):0:1, ' ', Abs(-x):0:1, ' ', Sqr(3), ' ', Sqrt(2):0:4, ' ', Round(-2.5), ' ', Round(3.5));
  WriteLn(Odd(3), ' ', Odd(4), ' ', Sign(-3), ' ', Sign(0), ' ', Sign(2.5));
  WriteLn(InRange(5, 1, 10), ' ', EnsureRange(15, 1, 10), ' ', Log10(1000):0:1, ' ', Log2(8):0:1, ' ', Ln(Exp(1)):0:1);
  s := '';
  for i := 10 downto 1 do
  begin
    if i mod 2 = 0 then Continue;
    if i < 4 then Break;
    s := s + IntToStr(i);
  end;
  WriteLn(s);
  i := 0;
  repeat
    Inc(i, 3);
  until i > 10;
  WriteLn(i);
  s := 'abc';
  s[2] := UpCase(s[2]);
  WriteLn(s, ' ', s[Length(s)], ' ', Ord(s[1]) - Ord('a'));
  WriteLn(IntToStr(Length(IntToStr(12345))), ' ', Format('%s', [IntToStr(-5)]));
end.
