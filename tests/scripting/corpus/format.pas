program Formats;
uses SysUtils, Classes;
var
  i: Integer;
  big: Int64;
  s: string;
  x, y: Double;
begin
  WriteLn(Format('[%d] [%5d] [%-5d] [%.3d] [%5.3d] [%d]', [42, 42, 42, 7, 7, -42]));
  WriteLn(Format('[%.4d] [%0.4d] [%8.4d] [%-8.4d]|', [-7, 12, -123, 5]));
  WriteLn(Format('[%u] [%u] [%6u]', [42, -1, 17]));
  WriteLn(Format('[%x] [%X] [%4x] [%.4X] [%0.4X] [%-6x]| [%.8x]', [255, 255, 10, 4660, 171, 255, -1]));
  WriteLn(Format('[%s] [%10s] [%-10s] [%.2s] [%8.3s] [%s]', ['abc', 'right', 'left', 'truncate', 'cut', '']));
  WriteLn(Format('[%f] [%.0f] [%.1f] [%8.2f] [%-8.2f] [%.3f]', [3.14159, 2.5, -0.05, 12.345, 1.5, 1.0005]));
  WriteLn(Format('[%n] [%.0n] [%.1n] [%n] [%12.2n]', [1234567.891, 999.5, -1234.25, 12.0, 1000000.0]));
  WriteLn(Format('[%.6e] [%.3e] [%10.2e] [%.4e] [%-12.4e]| [%.15e]', [1234.5678, 0.000123, -5.5, 0.0, 0.5, 1.0 / 8]));
  WriteLn(Format('[%p] [%.0f] [%.1f] [%.0n] [%.2f]', [nil, 0.5, -0.04, 2.5, 1.005]));
  WriteLn(Format('[%g] [%g] [%g] [%.3g] [%g] [%g]', [1.5, 0.0001, 1234567.0, 3.14159, 100.0, 1e20]));
  WriteLn(Format('[%d%%] [%%s] [100%%]', [50]));
  WriteLn(Format('%1:s %0:s %1:s', ['a', 'b']));
  WriteLn(Format('%s=%d, %s=%d', ['x', 1, 'y', 2]));
  WriteLn(Format('[%*d] [%-*d] [%.*f] [%*.*f]', [6, 42, 4, 7, 2, 3.14159, 8, 3, 2.5]));
  big := 1234567890123;
  WriteLn(Format('[%d] [%x] [%u] [%20d]', [big, big, big, -big]));
  WriteLn(Format('[%s] [%d]', ['x', Ord('A')]));
  WriteLn(Format('%.2f%%', [99.5]));
  WriteLn(-0.04:0:1, ' ', 2.5:0:0, ' ', 1.0005:0:3, ' ', 0.125:0:2, ' ', -1.5:6:1, '|');
  x := 3.14159;
  y := 2.5;
  WriteLn(x:12, '|', x:0, '|', -x:10, '|', y:9, '|', y:30, '|', 5:3, '|', 'ab':5, '|', True:6, '|', 'long':2, '|');
  WriteLn(Format('Device %s: %d bytes at $%.4X', ['24C02', 256, 160]));
  WriteLn(Format(' %2.2x Errors: %u|Verify Error [%x] = %2.2x read %2.2x|%x - %2.2x| %d ', [$1F, 3, $1234, 5, $AB, 0, 255, 7]));
  WriteLn(Format('%-10s|%6.2f|%4d|', ['name', 1.0 / 3, 12]));
  s := '';
  for i := 0 to 3 do
    s := s + Format('%.2x ', [i * 85]);
  WriteLn(s);
  try
    WriteLn(Format('%d', ['text']));
  except
    on E: Exception do WriteLn('error: ', E.ClassName);
  end;
  try
    WriteLn(Format('%d %d', [1]));
  except
    on E: Exception do WriteLn('error: ', E.ClassName);
  end;
  try
    WriteLn(Format('%s', [1.5]));
  except
    on E: Exception do WriteLn('error: ', E.ClassName);
  end;
end.
