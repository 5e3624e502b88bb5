program TextRoutines;
uses SysUtils, Classes, StrUtils;
var
  s, t: string;
  i: Integer;

procedure Show(const Name, Value: string);
begin
  WriteLn(Name, '=[', Value, ']');
end;

begin
  Show('Trim', Trim(#9'  a b  '#13#10));
  Show('TrimLeft', TrimLeft('   x  '));
  Show('TrimRight', TrimRight('   x  '));
  Show('TrimEmpty', Trim('    '));
  Show('TrimNone', Trim('abc'));
  Show('Upper', UpperCase('MiXeD 123 äbc'));
  Show('Lower', LowerCase('MiXeD 123 ÄBC'));
  WriteLn(CompareText('abc', 'ABC'), ' ', CompareText('abc', 'abd') < 0, ' ', CompareText('b', 'A') > 0, ' ', CompareText('', 'a') < 0, ' ', CompareText('ab', 'a') > 0);
  WriteLn(CompareStr('abc', 'ABC') > 0, ' ', CompareStr('a', 'a'), ' ', SameText('Hello', 'hELLO'), ' ', SameText('a', 'b'));
  WriteLn(AnsiCompareText('x', 'X'), ' ', AnsiUpperCase('abc'), ' ', AnsiLowerCase('ABC'));
  Show('StringOfChar', StringOfChar('*', 5));
  Show('StringOfChar0', StringOfChar('*', 0));
  Show('StringOfCharNeg', StringOfChar('*', -3));
  s := 'abcdef';
  Show('Copy', Copy(s, 2, 3));
  Show('CopyPastEnd', Copy(s, 5, 100));
  Show('CopyZeroIndex', Copy(s, 0, 2));
  Show('CopyNegCount', Copy(s, 2, -1));
  Show('CopyBeyond', Copy(s, 7, 1));
  Show('CopyNegIndex', Copy(s, -5, 7));
  Show('CopyRest', Copy(s, 3) + '|' + Copy(s, 7) + '|' + Copy(s, 0));
  WriteLn(Pos('c', s, 2), ' ', Pos('c', s, 4), ' ', Pos('a', s, 0), ' ', Pos('f', s, 6), ' ', Pos('', s, 1), ' ', Pos('a', s, 99));
  WriteLn(Pos('cd', s), ' ', Pos('', s), ' ', Pos('x', s), ' ', Pos('abcdefg', s), ' ', Pos('f', s), ' ', Pos('a', ''));
  t := s;
  Delete(t, 1, 1);
  Show('DeleteFirst', t);
  t := s;
  Delete(t, 5, 100);
  Show('DeleteTail', t);
  t := s;
  Delete(t, 0, 2);
  Show('DeleteZero', t);
  t := s;
  Delete(t, 10, 2);
  Show('DeleteBeyond', t);
  t := s;
  Delete(t, 3, 0);
  Show('DeleteNone', t);
  t := s;
  Insert('XY', t, 1);
  Show('InsertFront', t);
  t := s;
  Insert('XY', t, 7);
  Show('InsertEnd', t);
  t := s;
  Insert('XY', t, 100);
  Show('InsertBeyond', t);
  t := s;
  Insert('XY', t, 0);
  Show('InsertZero', t);
  t := '';
  Insert('a', t, 1);
  Show('InsertEmpty', t);
  Show('Replace', StringReplace('a-b-c', '-', '+', []));
  Show('ReplaceAll', StringReplace('a-b-c', '-', '+', [rfReplaceAll]));
  Show('ReplaceCase', StringReplace('aXbxc', 'x', '_', [rfReplaceAll, rfIgnoreCase]));
  Show('QuotedStr', QuotedStr('it''s'));
  Show('IntToStrPad', Format('%.3d', [7]));
  s := '';
  for i := 1 to 3 do
    s := s + IntToStr(i) + StringOfChar(' ', i);
  Show('Build', s);
  WriteLn(Length(''), ' ', Length('abc'), ' ', Length(#0#0), ' ', Ord(s[1]));
  s := 'a,b,,c';
  i := Pos(',', s);
  while i > 0 do
  begin
    Write(Copy(s, 1, i - 1), '|');
    Delete(s, 1, i);
    i := Pos(',', s);
  end;
  WriteLn(s);
  Show('LastChar', Copy('device', Length('device'), 1));
  Show('Dup', DupeString('ab', 3));
  Show('Reverse', ReverseString('abc'));
  WriteLn(PosEx('a', 'banana', 3), ' ', LastDelimiter('.', 'file.name.hex'), ' ', ExtractFileExt('dir/file.hex'), ' ', ChangeFileExt('a.bin', '.hex'), ' ', ExtractFileName('/tmp/x/y.bin'));
  WriteLn(ExtractFileName('C:\dir\f.hex'), ' ', ExtractFilePath('C:\dir\f.hex'), ' ', ExtractFileExt('a\b.c\d'), ' ', ChangeFileExt('dir.x/file', '.hex'), ' ', ExtractFileExt('.bashrc'), ' ', ExtractFileName('dir/'), ' ', ExtractFileExt('a.'), ' ', ChangeFileExt('a.b.c', ''));
  WriteLn(PosEx('a', 'banana'), ' ', PosEx('a', 'banana', 0), ' ', PosEx('a', 'banana', 7), ' ', PosEx('', 'banana', 2), ' ', LastDelimiter('/\', 'a/b\c'), ' ', LastDelimiter('x', 'abc'));
  WriteLn(QuotedStr(''), ' ', DupeString('x', 0), '|', DupeString('x', -1), '|', ReverseString(''), '|', AnsiCompareText('abc', 'ABD'), ' ', AnsiCompareStr('a', 'b'), ' ', AnsiSameText('Ab', 'aB'));
  WriteLn(ExtractFileDir('/a/b/c.txt'), ' ', ExtractFileDir('c.txt'), '|', IncludeTrailingPathDelimiter('/a'), ' ', ExcludeTrailingPathDelimiter('/a/'), ' ', IncludeTrailingPathDelimiter('/a/'));
  WriteLn(LeftStr('abcdef', 2), ' ', RightStr('abcdef', 2), ' ', MidStr('abcdef', 2, 3), ' ', RightStr('ab', 5), ' ', LeftStr('ab', -1), '|', AnsiContainsText('Hello', 'ELL'), ' ', AnsiStartsText('he', 'Hello'), ' ', AnsiEndsText('LO', 'Hello'));
  WriteLn(StartsText('de', 'Device'), ' ', EndsText('CE', 'device'), ' ', ContainsText('device', 'VIC'), ' ', StartsStr('de', 'Device'), ' ', EndsStr('ce', 'device'), ' ', ContainsStr('device', 'VIC'), ' ', StartsText('', 'x'));
end.
