' If forms, loops and Select Case.
Dim i As Integer, total
total = 0
For i = 1 To 10
  If i Mod 2 = 0 Then total = total + i
Next i
WriteLn("even sum " & total)

Dim s As String
s = ""
For i = 10 To 1 Step -3
  s = s & i & " "
Next
WriteLn("down " & s)

Dim n
n = 0
Do While n < 5
  n = n + 2
Loop
WriteLn("do while " & n)
Do Until n <= 0
  n = n - 3
Loop
WriteLn("do until " & n)
Do
  n = n + 10
Loop While n < 25
WriteLn("loop while " & n)
Do
  n = n - 1
Loop Until n Mod 7 = 0
WriteLn("loop until " & n)
While n > 3
  n = n \ 2
Wend
WriteLn("wend " & n)

For i = 0 To 6
  Select Case i
    Case 0
      s = "zero"
    Case 1, 2
      s = "small"
    Case 3 To 4
      s = "middle"
    Case Is >= 6
      s = "large"
    Case Else
      s = "five"
  End Select
  If i = 0 Then
    WriteLn(i & " first " & s)
  ElseIf i < 3 Then
    WriteLn(i & " low " & s)
  ElseIf i < 5 Then
    WriteLn(i & " mid " & s)
  Else
    WriteLn(i & " high " & s)
  End If
Next

Dim count
count = 0
For i = 1 To 100
  If i > 20 Then Exit For
  If i Mod 3 <> 0 Then Continue For
  count = count + 1
Next
WriteLn("multiples of three " & count)
If count = 6 And Not (count < 0) Then WriteLn("yes") Else WriteLn("no")
If count = 7 Or count > 100 Then WriteLn("yes") Else WriteLn("no")
