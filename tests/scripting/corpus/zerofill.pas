program ZeroFill;
type
  TInner = record
    Name: string;
    Cells: array[0..2] of Integer;
  end;
  TOuter = record
    Count: Integer;
    Ratio: Double;
    Inner: TInner;
    Flag: Boolean;
  end;
var
  o, o2: TOuter;
  grid: array[0..2, 0..3] of Word;
  names: array[0..1] of TInner;
  k: Integer;
begin
  o.Count := 3; o.Ratio := 1.5; o.Inner.Name := 'x'; o.Inner.Cells[1] := 7; o.Flag := True;
  o2 := o;
  FillChar(o, SizeOf(o), 0);
  WriteLn(o.Count, ' ', o.Ratio:0:1, ' [', o.Inner.Name, '] ', o.Inner.Cells[1], ' ', o.Flag);
  WriteLn(o2.Count, ' ', o2.Ratio:0:1, ' [', o2.Inner.Name, '] ', o2.Inner.Cells[1], ' ', o2.Flag);
  o.Inner.Cells[2] := 4;
  FillChar(o2, SizeOf(TOuter), 0);
  WriteLn(o.Inner.Cells[2], ' ', o2.Inner.Cells[2]);
  grid[1, 2] := 5;
  FillChar(grid, SizeOf(grid), 0);
  grid[2, 3] := 6;
  for k := 0 to 3 do Write(grid[1, k], ' ', grid[2, k], ' ');
  WriteLn;
  names[1].Name := 'abc';
  FillChar(names, SizeOf(names), 0);
  WriteLn('[', names[1].Name, ']');
end.
