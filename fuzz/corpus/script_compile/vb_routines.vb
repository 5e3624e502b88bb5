' Subs and functions, arrays, strings and numbers.
Dim squares(5) As Integer
Dim names(2)

Function Square(n As Integer) As Integer
  Square = n * n
End Function

Function Factorial(n)
  If n <= 1 Then
    Return 1
  End If
  Return n * Factorial(n - 1)
End Function

Sub Fill()
  Dim k As Integer
  For k = 0 To 5
    squares(k) = Square(k)
  Next
End Sub

Sub AddOne(ByRef x)
  x = x + 1
End Sub

Fill
WriteLn(squares(5), " ", squares(3) + squares(4))
WriteLn("10! = " & Factorial(10))
Dim v
v = 41
AddOne v
Call AddOne(v)
WriteLn("v " & v)
names(0) = "ann"
names(1) = "bob"
names(2) = "cy"
Dim joined
joined = ""
Dim k
For k = 0 To 2
  If k > 0 Then joined = joined & ", "
  joined = joined & UpperCase(names(k))
Next
WriteLn(joined)
WriteLn(7 \ 2, " ", 7 / 2, " ", -7 Mod 3, " ", 2 + 3 * 4, " ", (2 + 3) * 4)
WriteLn("a" & 1 + 2, " ", 1.5 + 1, " ", &HFF, " ", "x" = "X")
Dim t As Boolean
t = 3 > 2
WriteLn(t, " ", Not t)

Function Total(n)
  Dim j
  Total = 0
  For j = 1 To n
    Total = Total + j
  Next
End Function
WriteLn("total " & Total(10))
