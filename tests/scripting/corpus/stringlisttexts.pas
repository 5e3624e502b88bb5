program StringListsMore;
uses SysUtils, Classes;
var
  sl, other: TStringList;
  i: Integer;

procedure Dump(const Title: string; l: TStringList);
var
  k: Integer;
begin
  Write(Title, ' ', l.Count, ':');
  for k := 0 to l.Count - 1 do
    Write(' [', l[k], ']');
  WriteLn;
end;

begin
  sl := TStringList.Create;
  other := TStringList.Create;
  try
    sl.CommaText := 'one,two, three,"four five","six,seven",,"say ""hi"""';
    Dump('comma', sl);
    WriteLn(sl.CommaText);
    sl.CommaText := '';
    Dump('empty', sl);
    sl.CommaText := 'a b c';
    Dump('blanks', sl);
    sl.CommaText := '  x  ,  y  ';
    Dump('padded', sl);
    sl.Clear;
    sl.Add('has space');
    sl.Add('');
    sl.Add('plain');
    sl.Add('q"uote');
    WriteLn(sl.CommaText);
    sl.Text := 'line1'#10'line2'#13#10'line3';
    Dump('text', sl);
    Write(sl.Text);
    sl.Text := 'a'#10#10'b'#10;
    Dump('gaps', sl);
    sl.Text := '';
    Dump('none', sl);
    sl.Clear;
    sl.Add('Delta');
    sl.Add('alpha');
    sl.Add('Charlie');
    sl.Add('bravo');
    sl.Add('Alpha');
    sl.Sort;
    Dump('sorted', sl);
    WriteLn(sl.IndexOf('CHARLIE'), ' ', sl.IndexOf('echo'), ' ', sl.IndexOf('alpha'), ' ', sl.IndexOf(''));
    sl.Clear;
    sl.Sorted := True;
    sl.Add('m');
    sl.Add('c');
    sl.Add('x');
    WriteLn(sl.Add('d'), ' ', sl.IndexOf('x'));
    Dump('kept sorted', sl);
    sl.Sorted := False;
    sl.Clear;
    sl.Add('Size=256');
    sl.Add('Name=24C02');
    sl.Add('Page=8');
    WriteLn(sl.Values['Name'], ' ', sl.Values['size'], ' [', sl.Values['none'], '] ', sl.Names[2], ' ', sl.IndexOfName('page'), ' ', sl.ValueFromIndex[0]);
    sl.Values['Page'] := '16';
    sl.Values['Mode'] := 'fast';
    Dump('values', sl);
    sl.Values['Size'] := '';
    Dump('removed', sl);
    other.Add('z');
    other.AddStrings(sl);
    Dump('added', other);
    other.Move(0, 2);
    Dump('moved', other);
    other.Exchange(0, 1);
    Dump('exchanged', other);
    sl.Clear;
    sl.Delimiter := ';';
    sl.DelimitedText := 'a;b c;"d;e"';
    Dump('delimited', sl);
    WriteLn(sl.DelimitedText);
    sl.StrictDelimiter := True;
    sl.DelimitedText := 'a;b c; d';
    Dump('strict', sl);
    for i := sl.Count - 1 downto 0 do
      if Pos(' ', sl[i]) > 0 then sl.Delete(i);
    Dump('deleted', sl);
    sl.Clear;
    sl.StrictDelimiter := False;
    sl.Sorted := True;
    sl.Add('b');
    sl.Add('B');
    sl.Add('a');
    sl.Add('C');
    WriteLn(sl.Add('b'), ' ', sl.Add('c'), ' ', sl.CommaText);
    sl.Sorted := False;
    sl.Add('Zed');
    sl.Add('apple');
    sl.Sorted := True;
    WriteLn(sl.CommaText);
    try
      sl.Insert(0, 'z');
    except
      on E: Exception do WriteLn(E.ClassName);
    end;
    sl.Sorted := False;
    sl.Clear;
    sl.Add('');
    WriteLn(sl.CommaText, '|', sl.DelimitedText, '|', sl.Count);
    try
      WriteLn(sl[10]);
    except
      on E: EStringListError do WriteLn('EStringListError');
      on E: Exception do WriteLn(E.ClassName);
    end;
  finally
    sl.Free;
    other.Free;
  end;
end.
