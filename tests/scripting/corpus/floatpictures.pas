program FloatPictures;
uses SysUtils;
var
  x, y, z, n, big, small: Double;
  i: Integer;
begin
  x := 1234.5678; y := -0.5; z := 0; n := -1234.5; big := 1234567.891; small := 0.0456;
  WriteLn(FormatFloat('0', x), '|', FormatFloat('0.00', x), '|', FormatFloat('#.##', x), '|', FormatFloat('#,##0.00', big), '|', FormatFloat('000000', x), '|', FormatFloat('0.000', small));
  WriteLn(FormatFloat('#.##', small), '|', FormatFloat('#', z), '|', FormatFloat('0.0#', 2.5), '|', FormatFloat('0.0#', 2.567), '|', FormatFloat('0.00', y), '|', FormatFloat('0', y), '|', FormatFloat('#,##0', n));
  WriteLn(FormatFloat('0.00 V', 3.3), '|', FormatFloat('$#,##0.00', big), '|', FormatFloat('"Temp: "0.0', 21.25), '|', FormatFloat('0.00;(0.00);zero', n), '|', FormatFloat('0.00;(0.00);zero', z));
  WriteLn(FormatFloat('0.00E+00', x), '|', FormatFloat('0.###E-0', small), '|', FormatFloat('00.0', 1.25), '|', FormatFloat('0.0', 0.05), '|', FormatFloat('', x), '|', FormatFloat('0%', 12));
  WriteLn(FormatFloat('#,##0', 999), '|', FormatFloat('#,##0', 1000), '|', FormatFloat('0,000', 12), '|', FormatFloat('.00', 0.5), '|', FormatFloat('0.00', 1.005), '|', FormatFloat('00-00', 1234));
  for i := -2 to 2 do
    Write(FormatFloat('+0.0;-0.0;"nil"', i * 0.75), ' ');
  WriteLn;
  WriteLn(FormatFloat('#,##0.000', 0.5), '|', FormatFloat('0.0', 1e15), '|', FormatFloat('0.00', -99.995), '|', FormatFloat('"x"#', 7), '|', FormatFloat('0.0E+000', -12345.0));
end.
