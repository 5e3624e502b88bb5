program ExceptionClasses;
uses SysUtils, Classes, Math;
var x, y: Double; i, j: Integer; a: array of Integer; sl: TStringList;
begin
  x := 1; y := 0; i := 1; j := 0;
  try x := x / y; except on E: Exception do WriteLn(E.ClassName, ' ', E is EMathError); end;
  try i := i div j; except on E: Exception do WriteLn(E.ClassName, ' ', E is EMathError); end;
  try i := i mod j; except on E: Exception do WriteLn(E.ClassName); end;
  try x := 1 / y; except on E: EZeroDivide do WriteLn('zero ', E.ClassName); end;
  try i := 5 div j; except on E: EIntError do WriteLn('int ', E.Message); end;
  try i := StrToInt('x'); except on E: Exception do WriteLn(E.ClassName); end;
  try x := StrToFloat('x'); except on E: Exception do WriteLn(E.ClassName); end;
  x := 1e30;
  try i := Round(x); except on E: Exception do WriteLn(E.ClassName); end;
  sl := TStringList.Create;
  try sl.Delete(3); except on E: Exception do WriteLn(E.ClassName); end;
  sl.Free;
  try raise EConvertError.Create('c'); except on E: EConvertError do WriteLn(E.Message); end;
end.
