// pelidor._core: the few entry points the Python package is built on. Reading and decoding run
// without the interpreter lock; arrays are handed to numpy by moving the C++ buffer into an owner
// capsule, never by copying. Names, docstrings and the pythonic surface live in the package.

#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "access/AccessConstants.h"
#include "access/AnalysisDirectory.h"
#include "platform/CodePage.h"
#include "python/ext/PyAnalysis.h"
#include "python/ext/PyArrays.h"
#include "python/ext/PyErrors.h"
#include "python/ext/PyQuery.h"
#include "export/ConversionBatch.h"
#include "export/ConvertCommandLine.h"
#include "inspect/AcquisitionState.h"
#include "inspect/AnalysisVerification.h"

namespace nb = nanobind;
using namespace nb::literals;

namespace ZENIT::PYTHON {

namespace {

// Returns (MS level, retention time, precursor array); the precursors are moved into the array
// rather than copied.
nb::tuple Header(CPyAnalysis& analysis, int32_t nIndex) {
  SSpectrumHeader header;
  {
    // The inner braces end the release before any Python object is built, because nanobind objects
    // may only be made while the interpreter lock is held.
    nb::gil_scoped_release release;
    header = analysis.Header(nIndex);
  }
  return nb::make_tuple(header.nMsLevel, header.dRetentionTime, MoveToArray(std::move(header.vecPrecursors)));
}

// (mz, intensity), or None when the spectrum has no data of that kind.
nb::object ReadXY(CPyAnalysis& analysis, int nMode, int32_t nIndex) {
  std::vector<double> vecMz, vecIntensity;
  bool bPresent = false;
  {
    nb::gil_scoped_release release;
    bPresent = analysis.ReadXY(nMode, nIndex, vecMz, vecIntensity);
  }
  // A spectrum without data in the requested mode gives None, not a pair of empty arrays.
  if (!bPresent) return nb::none();
  return nb::make_tuple(MoveToArray(std::move(vecMz)), MoveToArray(std::move(vecIntensity)));
}

nb::list Parameters(CPyAnalysis& analysis, int32_t nIndex) {
  std::vector<SParameterEntry> vecEntries;
  {
    nb::gil_scoped_release release;
    vecEntries = analysis.Parameters(nIndex);
  }
  nb::list result;
  for (const SParameterEntry& entry : vecEntries) {
    // The entry's flag decides the Python type: numbers become float, and everything else becomes
    // str from strText.
    nb::object value = entry.bNumber ? nb::cast(entry.dNumber) : nb::cast(entry.strText);
    result.append(nb::make_tuple(entry.strGroup, entry.strName, value));
  }
  return result;
}

// Checks float, then long, then string. A float is widened to a Python float, a long becomes an
// int, and text is converted from the code page to UTF-8; a set value of any other type gives
// None, like an unset one.
nb::object VariableValue(const VUDA::CParameter& entry) {
  if (!entry.IsSet()) return nb::none();
  if (const float* pFloat = entry.Get<float>()) return nb::cast(static_cast<double>(*pFloat));
  if (const long* pInteger = entry.Get<long>()) return nb::cast(*pInteger);
  if (const std::string* pText = entry.Get<std::string>()) return nb::cast(PLATFORM::AnsiToUtf8(*pText));
  return nb::none();
}

// The entries as `pelidor dump --variables` lists them.
nb::list Variables(CPyAnalysis& analysis, int32_t nIndex) {
  std::vector<VUDA::CParameter> vecEntries;
  {
    nb::gil_scoped_release release;
    vecEntries = analysis.Variables(nIndex);
  }
  nb::list result;
  for (const VUDA::CParameter& entry : vecEntries) {
    nb::dict variable;
    // The variable ID travels as the decimal text of an attribute.
    const std::string strId = entry.GetAttribute("simplindex");
    char* pEnd = nullptr;
    // The end pointer must reach the terminator: "42" gives 42, while "42x" stops at 'x' and ""
    // fails the emptiness check, so both give None.
    const long long nId = std::strtoll(strId.c_str(), &pEnd, 10);
    variable["id"] = (!strId.empty() && *pEnd == '\0') ? nb::cast(nId) : nb::none();
    for (const char* pszAttribute : {"group", "displayname", "internalname", "unit", "description"})
      variable[pszAttribute] = PLATFORM::AnsiToUtf8(entry.GetAttribute(pszAttribute));
    variable["value"] = VariableValue(entry);
    // "text" keeps the raw value attribute beside the typed "value", so a value of another type
    // still has a readable form.
    variable["text"] = PLATFORM::AnsiToUtf8(entry.GetAttribute("value"));
    result.append(variable);
  }
  return result;
}

// Gives the arrays in the order mz, intensity, offsets, index, the same order PeaksAt uses.
nb::tuple Peaks(CPyAnalysis& analysis, int nMode, int32_t nMsLevel) {
  SPeakArrays peaks;
  {
    nb::gil_scoped_release release;
    peaks = analysis.Peaks(nMode, nMsLevel);
  }
  return nb::make_tuple(MoveToArray(std::move(peaks.vecMz)), MoveToArray(std::move(peaks.vecIntensity)),
                        MoveToArray(std::move(peaks.vecOffsets)), MoveToArray(std::move(peaks.vecIndex)));
}

// Takes the table by rvalue and moves every vector into its array, leaving the table's vectors
// emptied; the keys are the column names the package receives.
nb::dict Columns(SSpectraTable&& table) {
  nb::dict columns;
  columns["index"] = MoveToArray(std::move(table.vecIndex));
  columns["ms_level"] = MoveToArray(std::move(table.vecMsLevel));
  columns["retention_time"] = MoveToArray(std::move(table.vecRetentionTime));
  columns["precursor_mz"] = MoveToArray(std::move(table.vecPrecursor));
  columns["points"] = MoveToArray(std::move(table.vecPoints));
  columns["tic"] = MoveToArray(std::move(table.vecTic));
  columns["base_peak_mz"] = MoveToArray(std::move(table.vecBasePeakMz));
  columns["base_peak_intensity"] = MoveToArray(std::move(table.vecBasePeakIntensity));
  columns["polarity"] = MoveToArray(std::move(table.vecPolarity));
  columns["precursors"] = MoveToArray(std::move(table.vecPrecursors));
  columns["precursor_offsets"] = MoveToArray(std::move(table.vecPrecursorOffsets));
  return columns;
}

nb::dict Table(CPyAnalysis& analysis, int nMode) {
  SSpectraTable table;
  {
    nb::gil_scoped_release release;
    table = analysis.Table(nMode);
  }
  return Columns(std::move(table));
}

nb::dict TableAt(CPyAnalysis& analysis, int nMode, const TIndexArray& indices) {
  SSpectraTable table;
  {
    nb::gil_scoped_release release;
    // IndicesOf converts the index array into what TableAt takes; PeaksAt does the same.
    table = analysis.TableAt(nMode, IndicesOf(indices));
  }
  return Columns(std::move(table));
}

nb::tuple PeaksAt(CPyAnalysis& analysis, int nMode, const TIndexArray& indices) {
  SPeakArrays peaks;
  {
    nb::gil_scoped_release release;
    peaks = analysis.PeaksAt(nMode, IndicesOf(indices));
  }
  return nb::make_tuple(MoveToArray(std::move(peaks.vecMz)), MoveToArray(std::move(peaks.vecIntensity)),
                        MoveToArray(std::move(peaks.vecOffsets)), MoveToArray(std::move(peaks.vecIndex)));
}

// Whether the acquisition is still writing the analysis, read afresh from its record.
bool Acquiring(const std::string& strPath) {
  // The whole call runs without the lock, since its result is a plain bool built after the guard
  // is gone.
  nb::gil_scoped_release release;
  return PELIDOR::ReadAcquisitionState(strPath) == PELIDOR::EAcquisitionState::Running;
}

nb::dict Verify(const std::string& strPath) {
  PELIDOR::SVerification verification;
  {
    nb::gil_scoped_release release;
    verification = PELIDOR::VerifyAnalysis(strPath);
  }
  // Indexed by the verdict's enum value, so the order of these names must follow the enumerators'
  // order.
  static const char* const VERDICTS[] = {"clean", "damaged", "unreadable"};
  nb::dict result;
  result["status"] = VERDICTS[static_cast<int>(verification.eVerdict)];
  result["file"] = verification.report.strFile;
  result["file_opens"] = verification.report.bOpened;
  result["open_error"] = verification.report.strOpenError;
  result["sessions"] = verification.report.nSessions;
  result["blocks"] = verification.report.nBlocks;
  result["damage"] = verification.report.vecDamage;
  result["analysis_opens"] = verification.bAnalysisOpens;
  result["spectra"] = verification.nSpectra;
  result["analysis_error"] = verification.strAnalysisError;
  return result;
}

// Runs a conversion request given as the convert command's arguments, so that it is understood
// and checked exactly as on the command line. One dict per analysis, in order.
nb::list Convert(const std::vector<std::string>& vecArgs) {
  // Jobs and outcomes are declared outside the released block so that they outlive it. A throw
  // from parsing or the Parquet check unwinds the guard, which retakes the lock before the
  // exception reaches Python.
  std::vector<EXPORT::SConversionJob> vecJobs;
  std::vector<EXPORT::SJobOutcome> vecOutcomes;
  {
    nb::gil_scoped_release release;
    const EXPORT::SConvertRequest request = EXPORT::ParseConvertArguments(vecArgs);
    // A name ending in .parquet asks for what pelidor.to_parquet writes, not for an MGF under it.
    if (request.options.eFormat == EXPORT::EFormat::Parquet)
      throw EXPORT::CConvertUsageError("convert() writes mzML and MGF; Parquet output is pelidor.to_parquet's");
    vecJobs = EXPORT::PlanConversions(request);
    vecOutcomes = EXPORT::RunConversions(vecJobs, request.options, request.nJobs, nullptr);
  }
  nb::list result;
  // Outcome n is read as belonging to job n, so the two vectors are walked by one index.
  for (size_t n = 0; n < vecJobs.size(); ++n) {
    nb::dict outcome;
    outcome["input"] = vecJobs[n].strInput;
    outcome["output"] = vecJobs[n].strOutput;
    outcome["ok"] = vecOutcomes[n].bOk;
    outcome["cannot_open"] = vecOutcomes[n].bCannotOpen;
    outcome["error"] = vecOutcomes[n].strError;
    outcome["spectra_written"] = vecOutcomes[n].result.nSpectraWritten;
    outcome["spectra_without_data"] = vecOutcomes[n].result.nSpectraWithoutData;
    result.append(outcome);
  }
  return result;
}

}  // namespace

}  // namespace ZENIT::PYTHON

NB_MODULE(_core, m) {
  using namespace ZENIT::PYTHON;
  using Release = nb::call_guard<nb::gil_scoped_release>;
  m.doc() = "Pelidor's C++ entry points; use the pelidor package instead.";
  RegisterErrors(m);

  // These constants are the values the package passes back as the mode argument of xy, peaks,
  // table, peaks_at and table_at.
  m.attr("MODE_LINE") = ZENIT::CORVANEACCESS::SPECTRUM_MODE_LINE;
  m.attr("MODE_PROFILE") = ZENIT::CORVANEACCESS::SPECTRUM_MODE_PROFILE;

  // Opening an analysis runs with the lock released; the "path" property is the only member bound
  // here without the guard.
  nb::class_<CPyAnalysis>(m, "Analysis")
      .def(nb::init<const std::string&>(), "path"_a, Release())
      .def_prop_ro("path", &CPyAnalysis::Path)
      .def("close", &CPyAnalysis::Close, Release())
      .def_prop_ro("closed", &CPyAnalysis::IsClosed, Release())
      .def("count", &CPyAnalysis::Count, Release())
      .def("refresh", &CPyAnalysis::Refresh, Release())
      .def("name", &CPyAnalysis::Name, Release())
      .def("operator_name", &CPyAnalysis::Operator, Release())
      .def("sample", &CPyAnalysis::Sample, Release())
      .def("method", &CPyAnalysis::Method, Release())
      .def("acquisition_time", &CPyAnalysis::AcquisitionTime, Release())
      .def("header", &Header, "index"_a)
      .def("xy", &ReadXY, "mode"_a, "index"_a)
      .def("parameters", &Parameters, "index"_a)
      .def("variables", &Variables, "index"_a)
      .def("peaks", &Peaks, "mode"_a, "ms_level"_a)
      .def("table", &Table, "mode"_a)
      .def("peaks_at", &PeaksAt, "mode"_a, "indices"_a)
      .def("table_at", &TableAt, "mode"_a, "indices"_a);
  RegisterQuery(m);

  m.def("verify", &Verify, "path"_a);
  m.def("acquiring", &Acquiring, "path"_a);
  m.def("analysis_file", &ZENIT::CORVANEACCESS::FindAnalysisFile, "path"_a, Release());
  m.def("describe_refusal", &ZENIT::CORVANEACCESS::DescribeRefusal, "path"_a, Release());
  // The Python list is cast to the vector of strings before Convert runs, so the released block
  // sees only C++ data.
  m.def("convert", &Convert, "args"_a);
  m.def("read_all_through_access", &ReadAllThroughAccess, "path"_a, Release());
}
