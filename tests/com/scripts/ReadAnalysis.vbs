' Reads an analysis through the automation server as a VBScript client does and prints what
' it sees, then provokes the error paths and prints their source and description.
' Usage: cscript //nologo ReadAnalysis.vbs <analysis folder> <missing folder>
Option Explicit

Dim strPath, strMissing, analysis, spectra, spectrum, parameters, parameter, x, y, n, i, k
strPath = WScript.Arguments(0)
strMissing = WScript.Arguments(1)

Function Two(n)
  Two = Right("0" & n, 2)
End Function

Function Stamp(d)
  Stamp = Year(d) & "-" & Two(Month(d)) & "-" & Two(Day(d)) & " " & Two(Hour(d)) & ":" & _
          Two(Minute(d)) & ":" & Two(Second(d))
End Function

' Retention times to the microsecond, as both script languages print them alike (Wine's Round
' ignores its digits).
Function Round6(d)
  Round6 = Int(d * 1000000 + 0.5) / 1000000
End Function

Function Describe(p)
  Describe = p.GroupName & "/" & p.ParameterName & " = " & p.ParameterValue & " (" & _
             TypeName(p.ParameterValue) & ")"
End Function

Sub ShowError(strWhat)
  WScript.Echo strWhat & ": " & Hex(Err.Number) & " " & Err.Source & ": " & Err.Description
  Err.Clear
End Sub

Set analysis = CreateObject("Pelidor.MSAnalysis")
analysis.Open strPath
WScript.Echo "AnalysisName: " & analysis.AnalysisName
WScript.Echo "OperatorName: " & analysis.OperatorName
WScript.Echo "SampleName: " & analysis.SampleName
WScript.Echo "MethodName: " & analysis.MethodName
WScript.Echo "AnalysisDateTime: " & Stamp(analysis.AnalysisDateTime)

Set spectra = analysis.MSSpectra
WScript.Echo "Count: " & spectra.Count
k = 0
For Each spectrum In spectra
  k = k + 1
  ' Wine's VBScript cannot index arrays of doubles: the counts and the array type are shown.
  n = spectrum.GetXYValues(0, x, y)
  WScript.Echo "Spectrum " & k & ": RetentionTime " & Round6(spectrum.RetentionTime) & _
               ", MSMSLevel " & spectrum.MSMSLevel & ", line points " & n & _
               ", profile points " & spectrum.GetXYValues(1, x, y) & _
               ", precursors " & spectrum.GetPrecursors(x) & ", array type " & VarType(x)
  Set parameters = spectrum.MSSpectrumParameters
  For i = 1 To parameters.Count
    WScript.Echo "  " & Describe(parameters.Item(i))
  Next
Next

Set spectrum = spectra.Item(1)
WScript.Echo "Item(1): RetentionTime " & spectrum.RetentionTime & ", default member " & _
             spectra(1).RetentionTime
Set parameters = spectrum.MSSpectrumParameters
If parameters.Count > 0 Then
  Set parameter = parameters(1)
  WScript.Echo "Parameter by number 1: " & Describe(parameter)
  WScript.Echo "Parameter by name """ & parameter.ParameterName & """: " & _
               Describe(parameters(parameter.ParameterName))
End If

On Error Resume Next
Dim missing
Set missing = CreateObject("Pelidor.MSAnalysis")
missing.Open strMissing
ShowError "Missing analysis"
n = missing.AnalysisName
ShowError "Field before Open"
analysis.Open strPath
ShowError "Second Open"
Set spectrum = spectra.Item(0)
ShowError "Item(0)"
Set spectrum = spectra.Item(spectra.Count + 1)
ShowError "Item(Count+1)"
Set parameter = parameters.Item("No Such Parameter")
ShowError "Unknown parameter name"
Set parameter = parameters.Item(0)
ShowError "Parameter 0"
WScript.Echo "Done"
