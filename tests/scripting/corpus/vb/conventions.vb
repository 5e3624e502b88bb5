' VB's conventions: reals rounded half to even into Integers, reals written
' with 15 significant digits, True and False, the ^ operator, and several
' Catch clauses tried in order.
Dim i As Integer
i = 7.5
WriteLn(i)
i = 6.5
WriteLn(i)
i = -2.5
WriteLn(i & " " & CInt(2.5) & " " & CInt(3.5) & " " & CInt(-3.5) & " " & CLng(1.4))
Dim d As Double
d = 0.1 + 0.2
WriteLn(d)
WriteLn(1 / 3)
WriteLn(2 / 3 & " " & 10 / 4 & " " & 1 / 8)
WriteLn(1000000 * 1000000.0 * 1000)
WriteLn(123456789012345.0 & " " & 0.0001 & " " & 0.00001)
Dim b As Boolean
b = 3 > 2
WriteLn(b)
WriteLn("flag " & (1 > 2) & " " & (Not b))
WriteLn(2 ^ 10)
WriteLn(2 ^ 0.5)
WriteLn(-2 ^ 2)
WriteLn(2 ^ 3 ^ 2)
WriteLn(2 ^ -1)

Function Parse(s)
  Try
    If s = "" Then Throw New Exception("empty")
    Parse = StrToInt(s)
  Catch e As EConvertError
    Parse = -1
  Catch e As Exception
    WriteLn("other: " & e.Message)
    Parse = -2
  End Try
End Function

Function Kind(n)
  Try
    If n = 1 Then Throw New EConvertError("one")
    If n = 2 Then Throw New Exception("two")
    Kind = "none"
  Catch e As EConvertError
    Kind = "convert " & e.Message
  Catch
    Kind = "anything"
  End Try
End Function

WriteLn(Parse("42") & " " & Parse("x4") & " " & Parse(""))
WriteLn(Kind(0) & ", " & Kind(1) & ", " & Kind(2))
