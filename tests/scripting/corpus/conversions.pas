program Conversions;
uses SysUtils, Classes;
var
  i: Integer;
  b: Byte;
  w: Word;
  big: Int64;
  c: Cardinal;
  s: string;
  ok: Boolean;
  x: Double;
begin
  WriteLn(IntToHex(0, 0), ' ', IntToHex(0, 4), ' ', IntToHex(255, 1), ' ', IntToHex(255, 6), ' ', IntToHex($ABCDEF, 2));
  WriteLn(IntToHex(-1, 8), ' ', IntToHex(-1, 2), ' ', IntToHex(-256, 4));
  big := $123456789A;
  WriteLn(IntToHex(big, 4), ' ', IntToHex(big, 16), ' ', IntToHex(-big, 16));
  b := 200;
  w := 65000;
  WriteLn(IntToHex(b, 2), ' ', IntToHex(w, 4), ' ', IntToHex(High(Integer), 8), ' ', IntToHex(Low(Integer), 8));
  WriteLn(StrToIntDef('42', 0), ' ', StrToIntDef(' 42', -1), ' ', StrToIntDef('4 2', -1), ' ', StrToIntDef('', 7),
    ' ', StrToIntDef('$FF', 0), ' ', StrToIntDef('-17', 0), ' ', StrToIntDef('+5', 0), ' ', StrToIntDef('0x10', -1),
    ' ', StrToIntDef('1e3', -1), ' ', StrToIntDef('2147483647', 0), ' ', StrToIntDef('$7FFFFFFF', 0));
  WriteLn(StrToInt('$10'), ' ', StrToInt('-0'), ' ', StrToInt('007'), ' ', StrToInt64('9000000000'), ' ', StrToInt64Def('x', -2));
  try
    i := StrToInt('12a');
    WriteLn(i);
  except
    on E: EConvertError do WriteLn('EConvertError ', E.Message);
  end;
  try
    i := StrToInt('');
    WriteLn(i);
  except
    on E: EConvertError do WriteLn('EConvertError ', E.Message);
  end;
  WriteLn(FloatToStr(0), ' ', FloatToStr(1), ' ', FloatToStr(-1.25), ' ', FloatToStr(1 / 4), ' ', FloatToStr(2 / 3));
  WriteLn(FloatToStr(1e15), ' ', FloatToStr(1e14), ' ', FloatToStr(123456.789), ' ', FloatToStr(0.00001), ' ', FloatToStr(0.000001));
  WriteLn(FloatToStr(1.5e300), ' ', FloatToStr(-2.5e-10), ' ', FloatToStr(100 * 1.1), ' ', FloatToStr(1 / 3 * 3));
  WriteLn(StrToFloat('1.5') * 2:0:2, ' ', StrToFloat(' 2.25 ') + 1:0:2, ' ', StrToFloat('1e3'):0:1, ' ', StrToFloat('-.5'):0:2);
  WriteLn(StrToFloatDef('x', 1.5):0:1, ' ', StrToFloatDef('2.5', 0):0:1);
  try
    WriteLn(StrToFloat('1,5'):0:2);
  except
    on E: EConvertError do WriteLn('EConvertError ', E.Message);
  end;
  WriteLn(BoolToStr(True), ' ', BoolToStr(False), ' ', BoolToStr(True, True), ' ', BoolToStr(False, True), ' ', BoolToStr(1 > 2, False));
  WriteLn(StrToBool('true'), ' ', StrToBool('FALSE'), ' ', StrToBool('1'), ' ', StrToBool('0'), ' ', StrToBoolDef('maybe', True));
  ok := TryStrToInt('123', i);
  WriteLn(ok, ' ', i);
  ok := TryStrToInt('12.3', i);
  WriteLn(ok, ' ', i);
  ok := TryStrToInt64('9000000000', big);
  WriteLn(ok, ' ', big, ' ', TryStrToInt64('x', big), ' ', big);
  x := 0;
  WriteLn(TryStrToFloat('2.5e1', x), ' ', x:0:1, ' ', TryStrToFloat('2.5.1', x), ' ', x:0:1);
  c := 4000000000;
  WriteLn(c, ' ', IntToStr(c), ' ', IntToHex(c, 8));
  WriteLn(IntToStr(Low(Int64)), ' ', IntToStr(High(Int64)));
  WriteLn(Chr(65), Chr(97), ' ', Ord('A'), ' ', Ord(#10), ' ', Ord(High(Char)));
  s := IntToStr(255) + '/' + IntToHex(255, 2) + '/' + Format('%d', [255]);
  WriteLn(s);
end.
