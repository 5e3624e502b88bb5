program Replace;
uses SysUtils, Classes;
{ StringReplace with its flags and the comma text of string lists. }
var
  sl: TStringList;
  i: integer;
begin
  WriteLn(StringReplace('aXbXc', 'x', '-', [rfReplaceAll, rfIgnoreCase]));
  WriteLn(StringReplace('aXbXc', 'X', '-', []));
  WriteLn(StringReplace('aXbXc', 'x', '-', [rfReplaceAll]));
  WriteLn(StringReplace('aaa', 'a', 'aa', [rfReplaceAll]));
  WriteLn(StringReplace('Hello hello', 'HELLO', 'bye', [rfIgnoreCase]));
  WriteLn(StringReplace('abc', '', 'z', [rfReplaceAll]));
  sl := TStringList.Create;
  sl.CommaText := 'c,a,b';
  sl.Sort;
  Write(sl.Text);
  WriteLn(sl.IndexOf('b'), ' ', sl.CommaText);
  sl.CommaText := 'one "two three",four';
  for i := 0 to sl.Count - 1 do
    WriteLn(i, ':', sl[i]);
  sl.Clear;
  sl.Add('x y');
  sl.Add('q"r');
  sl.Add('plain');
  WriteLn(sl.CommaText);
  sl.Free;
end.
