// Reads an analysis through the automation server as a JScript client does and prints what it
// sees, then provokes the error paths and prints their number and description.
// Usage: cscript //nologo ReadAnalysis.js <analysis folder> <missing folder>

var strPath = WScript.Arguments(0);
var strMissing = WScript.Arguments(1);

function Two(n) {
  return (n < 10 ? "0" : "") + n;
}

function Stamp(vtDate) {
  var d = new Date(vtDate);
  return d.getFullYear() + "-" + Two(d.getMonth() + 1) + "-" + Two(d.getDate()) + " " +
         Two(d.getHours()) + ":" + Two(d.getMinutes()) + ":" + Two(d.getSeconds());
}

// Retention times to the microsecond, as both script languages print them alike.
function Round6(d) {
  return Math.round(d * 1e6) / 1e6;
}

function Describe(p) {
  return p.GroupName + "/" + p.ParameterName + " = " + p.ParameterValue + " (" +
         typeof p.ParameterValue + ")";
}

// The value of f(), or the error it raises as "error <number>".
function Try(f) {
  try {
    return f();
  } catch (e) {
    return "error " + (e.number >>> 0).toString(16).toUpperCase();
  }
}

function ShowError(strWhat, f) {
  try {
    f();
    WScript.Echo(strWhat + ": no error");
  } catch (e) {
    WScript.Echo(strWhat + ": " + (e.number >>> 0).toString(16).toUpperCase() + " " +
                 e.description);
  }
}

var analysis = new ActiveXObject("Pelidor.MSAnalysis");
analysis.Open(strPath);
WScript.Echo("AnalysisName: " + analysis.AnalysisName);
WScript.Echo("OperatorName: " + analysis.OperatorName);
WScript.Echo("SampleName: " + analysis.SampleName);
WScript.Echo("MethodName: " + analysis.MethodName);
WScript.Echo("AnalysisDateTime: " + Stamp(analysis.AnalysisDateTime));

var spectra = analysis.MSSpectra;
WScript.Echo("Count: " + spectra.Count);
var k = 0;
for (var e = new Enumerator(spectra); !e.atEnd(); e.moveNext()) {
  var spectrum = e.item();
  ++k;
  // JScript cannot pass out arguments, so the type library's dispatcher refuses the calls
  // that have them (type mismatch); the C++ and VBScript clients read those values.
  WScript.Echo("Spectrum " + k + ": RetentionTime " + Round6(spectrum.RetentionTime) + ", MSMSLevel " +
               spectrum.MSMSLevel + ", line points " +
               Try(function () { return spectrum.GetXYValues(0, null, null); }) +
               ", profile points " +
               Try(function () { return spectrum.GetXYValues(1, null, null); }) +
               ", precursors " + Try(function () { return spectrum.GetPrecursors(null); }));
  var parameters = spectrum.MSSpectrumParameters;
  for (var i = 1; i <= parameters.Count; ++i)
    WScript.Echo("  " + Describe(parameters.Item(i)));
}

var first = spectra.Item(1);
WScript.Echo("Item(1): RetentionTime " + first.RetentionTime + ", default member " +
             spectra(1).RetentionTime);
var parameters = first.MSSpectrumParameters;
if (parameters.Count > 0) {
  var parameter = parameters(1);
  WScript.Echo("Parameter by number 1: " + Describe(parameter));
  WScript.Echo("Parameter by name \"" + parameter.ParameterName + "\": " +
               Describe(parameters(parameter.ParameterName)));
}

var missing = new ActiveXObject("Pelidor.MSAnalysis");
ShowError("Missing analysis", function () { missing.Open(strMissing); });
ShowError("Field before Open", function () { return missing.AnalysisName; });
ShowError("Second Open", function () { analysis.Open(strPath); });
ShowError("Item(0)", function () { return spectra.Item(0); });
ShowError("Item(Count+1)", function () { return spectra.Item(spectra.Count + 1); });
ShowError("Unknown parameter name", function () { return parameters.Item("No Such Parameter"); });
ShowError("Parameter 0", function () { return parameters.Item(0); });
WScript.Echo("Done");
