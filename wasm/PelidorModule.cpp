// The reader as the page and the JavaScript package call it: the commands of the tool, run on a
// path of the module's file system (which the JavaScript side backs with the user's File), and
// an open analysis whose spectra come out as typed arrays, and the data of the report's views as
// typed arrays for the viewer page. Everything runs on the calling thread; the page calls it from
// a Web Worker.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/AccessConstants.h"
#include "access/RIXOExceptions.h"
#include "export/AnalysisReader.h"
#include "export/ExportSpectrum.h"
#include "report/ProfileDownsampling.h"
#include "report/ReportData.h"
#include "report/ReportJson.h"
#include "report/ReportPage.h"
#include "tools/pelidor/AnalysisHeader.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/VerifyCommand.h"

namespace ZENIT::WASM {

namespace {

using emscripten::val;
using namespace PELIDOR;

const SCommand* FindCommand(const std::string& strName) {
  // The commands that read an analysis and write text; convert, watch and the overview need a
  // file system and a network a page does not have.
  static const SCommand* const s_pCommands[] = {&INFO_COMMAND,         &DUMP_COMMAND, &VERIFY_COMMAND,
                                                &SPECTRUM_COMMAND,     &XIC_COMMAND,  &CHROMATOGRAM_COMMAND,
                                                &SPECTRA_COMMAND,      &REPORT_COMMAND};
  for (const SCommand* pCommand : s_pCommands)
    if (strName == pCommand->pszName) return pCommand;
  return nullptr;
}

// Runs a command of the tool as `pelidor <name> <args>` would: {status, out, err}.
val RunCommand(const std::string& strName, const std::vector<std::string>& vecArgs) {
  std::ostringstream out, err;
  int nStatus = 2;
  const SCommand* pCommand = FindCommand(strName);
  if (pCommand == nullptr) {
    err << "pelidor: unknown command '" << strName << "'\n";
  } else {
    try {
      nStatus = pCommand->fnRun(vecArgs, out, err);
    } catch (const CUsageError& e) {
      err << "pelidor " << strName << ": " << e.what() << '\n';
      nStatus = 2;
    } catch (const std::exception& e) {
      err << "pelidor " << strName << ": " << e.what() << '\n';
      nStatus = 1;
    }
  }
  val result = val::object();
  result.set("status", nStatus);
  result.set("out", out.str());
  result.set("err", err.str());
  return result;
}

// `pelidor verify <path>` taken a number of blocks at a time, so that the worker gets back to its
// event loop between steps: the pieces of the file read in one long call of the whole check were
// freed only after it, and a large file's took the tab's memory far past the file's pieces kept.
// The result is the command's {status, out, err}, text for text.
class CVerifying {
public:
  explicit CVerifying(const std::string& strPath) : m_strPath(strPath) {
    Guarded([&] { m_pVerification = std::make_unique<CAnalysisVerification>(strPath); });
  }

  // Checks up to nBlocks more blocks; true when done.
  bool Step(uint32_t nBlocks) {
    if (m_pVerification) Guarded([&] { m_bDone = m_pVerification->Step(std::max<uint32_t>(nBlocks, 1)); });
    return m_bDone || !m_pVerification;
  }

  val Result() const {
    std::ostringstream out, err;
    int nStatus = 1;
    if (m_strError.empty() && m_pVerification && m_bDone) {
      nStatus = WriteVerification(m_strPath, m_pVerification->Result(), out, err);
    } else {
      err << "pelidor " << VERIFY_COMMAND.pszName << ": " << (m_strError.empty() ? "not finished" : m_strError) << '\n';
    }
    val result = val::object();
    result.set("status", nStatus);
    result.set("out", out.str());
    result.set("err", err.str());
    return result;
  }

private:
  // A failure ends the check, as the command ends with it (RunCommand's message and status).
  template <class F>
  void Guarded(F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      m_strError = e.what();
      m_pVerification.reset();
    }
  }

  std::string m_strPath;
  std::unique_ptr<CAnalysisVerification> m_pVerification;
  std::string m_strError;
  bool m_bDone = false;
};

// A copy owned by JavaScript: a view of the module's memory would change under it.
template <class T>
val CopiedArray(const char* pszType, const T* p, size_t nSize) {
  val array = val::global(pszType).new_(nSize);
  array.call<void>("set", val(emscripten::typed_memory_view(nSize, p)));
  return array;
}

val CopiedArray(const std::vector<double>& vec) { return CopiedArray("Float64Array", vec.data(), vec.size()); }

// What the report's views show of an analysis, for the viewer page, which hands it to the views
// as typed arrays rather than as the report's JSON text (a page of thousands of spectra held as
// text, parsed and copied took the tab to several hundred megabytes): the header as the report's
// JSON text, the spectrum columns, and the line spectra as one m/z and one intensity array with
// each spectrum's first point in lineStart (count + 1 entries). Read a block of spectra per call
// of Read, so that the worker gets back to its event loop between blocks: the pieces of the file
// read so far are collected there, not inside one long call. Profiles are left to
// CAnalysis::DrawnProfile, asked for per spectrum; the container's integrity to the caller, after
// the views are drawn.
class CReportReading {
public:
  explicit CReportReading(const std::string& strPath) : m_reader(strPath) {
    m_analysis.header = PELIDOR::ReadHeaderFields(strPath);
    m_analysis.header.strIntegrity = "being checked";
  }

  int32_t Count() const { return m_reader.GetSpectrumCount(); }
  int32_t Done() const { return static_cast<int32_t>(m_analysis.Count()); }
  // Reads up to nSpectra more; returns how many are read in all.
  int32_t Read(int32_t nSpectra) {
    try {
      const int32_t nEnd = std::min(Count(), Done() + std::max(nSpectra, 1));
      for (int32_t i = Done(); i < nEnd; ++i) REPORT::AppendSpectrum(m_reader, i, {}, m_analysis, m_scratch);
    } catch (const CORVANEACCESS::RIXOBaseException& e) {
      throw std::runtime_error(e.GetErrorMessage());
    }
    return Done();
  }

  val Data() const {
    val result = val::object();
    std::string strHeader;
    REPORT::WriteHeaderJson(m_analysis, [&](std::string_view sv) { strHeader += sv; });
    result.set("header", strHeader);
    result.set("rt", CopiedArray(m_analysis.vecRetentionTime));
    result.set("level", CopiedArray("Int32Array", m_analysis.vecMsLevel.data(), m_analysis.vecMsLevel.size()));
    result.set("tic", CopiedArray(m_analysis.vecTotalIonCurrent));
    result.set("bpi", CopiedArray(m_analysis.vecBasePeakIntensity));
    result.set("bpmz", CopiedArray(m_analysis.vecBasePeakMz));
    result.set("precursor", CopiedArray(m_analysis.vecPrecursorMz));
    std::vector<uint32_t> vecStart{0};
    size_t nPoints = 0;
    for (const REPORT::SPeaks& peaks : m_analysis.vecLines)
      vecStart.push_back(static_cast<uint32_t>(nPoints += peaks.vecMz.size()));
    val mz = val::global("Float64Array").new_(nPoints);
    val intensity = val::global("Float64Array").new_(nPoints);
    for (size_t i = 0; i < m_analysis.vecLines.size(); ++i) {
      const REPORT::SPeaks& peaks = m_analysis.vecLines[i];
      if (peaks.vecMz.empty()) continue;
      mz.call<void>("set", val(emscripten::typed_memory_view(peaks.vecMz.size(), peaks.vecMz.data())), vecStart[i]);
      intensity.call<void>("set", val(emscripten::typed_memory_view(peaks.vecIntensity.size(), peaks.vecIntensity.data())),
                           vecStart[i]);
    }
    result.set("lineStart", CopiedArray("Uint32Array", vecStart.data(), vecStart.size()));
    result.set("lineMz", mz);
    result.set("lineIntensity", intensity);
    return result;
  }

private:
  EXPORT::CAnalysisReader m_reader;
  REPORT::SReportAnalysis m_analysis;
  EXPORT::SExportSpectrum m_scratch;
};

// A CReportReading of the analysis, or {error} where it cannot be read.
val OpenReportReading(const std::string& strPath) {
  try {
    return val(std::make_shared<CReportReading>(strPath));
  } catch (const CORVANEACCESS::RIXOBaseException& e) {
    val failure = val::object();
    failure.set("error", e.GetErrorMessage());
    return failure;
  } catch (const std::exception& e) {
    val failure = val::object();
    failure.set("error", std::string(e.what()));
    return failure;
  }
}

// The report's page holding no spectrum yet, named strName, with strLive (markup) at its end:
// the viewer's script there fills it with what CReportReading gives.
std::string EmptyReportPage(const std::string& strName, const std::string& strLive) {
  REPORT::SReportAnalysis analysis;
  analysis.header.strName = strName;
  analysis.header.strIntegrity = "being checked";
  std::string strPage;
  REPORT::WriteReportPage({analysis}, [&](std::string_view sv) { strPage += sv; }, strLive);
  return strPage;
}

// An open analysis. Errors reach JavaScript as exceptions carrying the access layer's message.
class CAnalysis {
public:
  explicit CAnalysis(const std::string& strPath) : m_open(strPath) {}

  // Access-layer failures become errors with its message.
  template <class F>
  static auto Checked(F&& fn) {
    try {
      return fn();
    } catch (const CORVANEACCESS::RIXOBaseException& e) {
      throw std::runtime_error(e.GetErrorMessage());
    }
  }

  int32_t Count() const { return m_open.Count(); }
  double RetentionTime(int32_t nIndex) { return Checked([&] { return m_open.Spectra().GetRetentionTime(nIndex); }); }
  // The MS level as every other client counts it (1 for full scans); the access layer counts
  // precursor stages (0 for full scans), as pelidor dump's msms_level shows.
  int32_t MsLevel(int32_t nIndex) { return Checked([&] { return m_open.Spectra().GetMSMSLevel(nIndex) + 1; }); }
  val Precursors(int32_t nIndex) {
    return Checked([&] { return CopiedArray(m_open.Spectra().GetParents(nIndex)); });
  }
  // {mz, intensity} as Float64Arrays, or null where the spectrum has no such data.
  val Arrays(int32_t nIndex, bool bProfile) {
    return Checked([&] {
      std::vector<double> vecMz, vecIntensity;
      const int nMode = bProfile ? CORVANEACCESS::SPECTRUM_MODE_PROFILE : CORVANEACCESS::SPECTRUM_MODE_LINE;
      if (!m_open.Spectra().GetXYValuesForSpectrum(nMode, nIndex, &vecMz, &vecIntensity)) return val::null();
      val result = val::object();
      result.set("mz", CopiedArray(vecMz));
      result.set("intensity", CopiedArray(vecIntensity));
      return result;
    });
  }

  // The profile of the spectrum at nIndex as the report draws it: at most nBudget points, every
  // peak's apex kept; null without a profile.
  val DrawnProfile(int32_t nIndex, uint32_t nBudget) {
    return Checked([&] {
      std::vector<double> vecMz, vecIntensity;
      if (!m_open.Spectra().GetXYValuesForSpectrum(CORVANEACCESS::SPECTRUM_MODE_PROFILE, nIndex, &vecMz, &vecIntensity) ||
          vecMz.empty())
        return val::null();
      const std::vector<size_t> vecKept = REPORT::ProfilePointsToDraw(vecMz, vecIntensity, nBudget);
      std::vector<double> vecKeptMz, vecKeptIntensity;
      vecKeptMz.reserve(vecKept.size());
      vecKeptIntensity.reserve(vecKept.size());
      for (const size_t i : vecKept) {
        vecKeptMz.push_back(vecMz[i]);
        vecKeptIntensity.push_back(vecIntensity[i]);
      }
      val result = val::object();
      result.set("mz", CopiedArray(vecKeptMz));
      result.set("intensity", CopiedArray(vecKeptIntensity));
      return result;
    });
  }

private:
  COpenAnalysis m_open;
};

// JavaScript sees a C++ exception as a pointer; this turns it into its message.
std::string ExceptionMessage(intptr_t pException) {
  return reinterpret_cast<const std::exception*>(pException)->what();
}

// An analysis that cannot be opened: {kind, message} as `pelidor dump` reports it.
val OpenAnalysis(const std::string& strPath) {
  try {
    return val(std::make_shared<CAnalysis>(strPath));
  } catch (const CAnalysisOpenError& e) {
    val failure = val::object();
    failure.set("kind", e.GetKind());
    failure.set("message", std::string(e.what()));
    return failure;
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(pelidor) {
  emscripten::register_vector<std::string>("StringVector");
  emscripten::function("runCommand", &RunCommand);
  emscripten::function("openAnalysis", &OpenAnalysis);
  emscripten::function("openReportReading", &OpenReportReading);
  emscripten::function("emptyReportPage", &EmptyReportPage);
  emscripten::function("exceptionMessage", &ExceptionMessage);
  emscripten::class_<CAnalysis>("Analysis")
      .smart_ptr<std::shared_ptr<CAnalysis>>("AnalysisPtr")
      .function("count", &CAnalysis::Count)
      .function("retentionTime", &CAnalysis::RetentionTime)
      .function("msLevel", &CAnalysis::MsLevel)
      .function("precursors", &CAnalysis::Precursors)
      .function("arrays", &CAnalysis::Arrays)
      .function("drawnProfile", &CAnalysis::DrawnProfile);
  emscripten::class_<CReportReading>("ReportReading")
      .smart_ptr<std::shared_ptr<CReportReading>>("ReportReadingPtr")
      .function("count", &CReportReading::Count)
      .function("done", &CReportReading::Done)
      .function("read", &CReportReading::Read)
      .function("data", &CReportReading::Data);
  emscripten::class_<CVerifying>("Verifying")
      .constructor<std::string>()
      .function("step", &CVerifying::Step)
      .function("result", &CVerifying::Result);
}

}  // namespace ZENIT::WASM
