' Try, Catch, Finally and Throw.
Function Checked(n)
  If n > 2 Then Throw "too big: " & n
  Checked = n * 2
End Function

Function Guarded(n)
  Dim r
  Try
    r = "ok " & Checked(n)
  Catch e
    r = "caught " & e.Message
  Finally
    r = r & " (done)"
  End Try
  Guarded = r
End Function

Dim i
For i = 1 To 4
  WriteLn(Guarded(i))
Next
Try
  Try
    Checked(9)
  Finally
    WriteLn("inner finally")
  End Try
Catch err As Exception
  WriteLn("outer " & err.Message)
End Try
Try
  Throw New EConvertError("bad number")
Catch
  WriteLn("plain catch")
End Try
