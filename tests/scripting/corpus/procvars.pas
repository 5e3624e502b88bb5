program ProcVars;
{ Calls through procedure and function variables. }
uses SysUtils;
type
  TShow = procedure(x: Integer);
  TCalc = function(a, b: Integer): Integer;
  TNoArgs = procedure;
var
  p: TShow;
  f: TCalc;
  n: TNoArgs;
  ops: array[0..1] of TCalc;
  i: Integer;

procedure Show(x: Integer);
begin
  WriteLn('show ', x);
end;

procedure Hello;
begin
  WriteLn('hello');
end;

function Add(a, b: Integer): Integer;
begin
  Result := a + b;
end;

function Mul(a, b: Integer): Integer;
begin
  Result := a * b;
end;

procedure Apply(g: TCalc; a, b: Integer);
begin
  WriteLn(g(a, b));
end;

begin
  p := @Show;
  p(3);
  n := @Hello;
  n;
  n();
  f := @Add;
  WriteLn(f(2, 5));
  f(1, 1);
  Apply(@Mul, 6, 7);
  ops[0] := @Add;
  ops[1] := @Mul;
  for i := 0 to 1 do
  begin
    f := ops[i];
    WriteLn(f(3, 4));
  end;
  p := nil;
  if not Assigned(p) then
    WriteLn('unassigned');
end.
