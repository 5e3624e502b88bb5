program DeviceLike;
uses SysUtils, Classes;
type
  TRange = record
    First, Last: Integer;
  end;
  TRanges = array of TRange;
const
  PageSizes: array[0..3] of Word = (8, 16, 32, 64);
  Header = 'Addr  Data';
var
  lines, report: TStringList;
  ranges: TRanges;
  i, addr, value, total: Integer;
  text, key: string;
  mem: array[0..255] of Byte;

function ParseHex(const s: string; out v: Integer): Boolean;
begin
  Result := TryStrToInt('$' + Trim(s), v);
end;

procedure AddRange(var rs: TRanges; a, b: Integer);
begin
  SetLength(rs, Length(rs) + 1);
  rs[High(rs)].First := a;
  rs[High(rs)].Last := b;
end;

function Dump(first, count: Integer): string;
var
  k: Integer;
begin
  Result := Format('%4.4x:', [first]);
  for k := first to first + count - 1 do
    Result := Result + ' ' + IntToHex(mem[k], 2);
end;

begin
  lines := TStringList.Create;
  report := TStringList.Create;
  try
    lines.Text := '10=AA'#10'11=bb'#10'zz=01'#10'12 = 7f'#10'13=100';
    for i := 0 to lines.Count - 1 do
    begin
      key := Trim(lines.Names[i]);
      text := lines.ValueFromIndex[i];
      if ParseHex(key, addr) and ParseHex(text, value) and (value <= $FF) then
      begin
        mem[addr] := value;
        report.Add(Format('set %2.2x := %2.2x', [addr, value]));
      end
      else
        report.Add('skipped line ' + IntToStr(i + 1) + ': ' + QuotedStr(lines[i]));
    end;
    AddRange(ranges, $10, $13);
    AddRange(ranges, 0, 3);
    total := 0;
    for i := 0 to High(ranges) do
      with ranges[i] do
        Inc(total, Last - First + 1);
    report.Add(Header);
    report.Add(Dump($10, 4));
    report.Add(Format('%d ranges, %d bytes, page %d', [Length(ranges), total, PageSizes[High(PageSizes)]]));
    Write(report.Text);
  finally
    report.Free;
    lines.Free;
  end;
end.
