// The reader as the page and the JavaScript package call it: the commands of the tool, run on a
// path of the module's file system (which the JavaScript side backs with the user's File), and
// an open analysis whose spectra come out as typed arrays. Everything runs on the calling thread;
// the page calls it from a Web Worker.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "access/AccessConstants.h"
#include "access/RIXOExceptions.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/OpenAnalysis.h"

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

val CopiedArray(const std::vector<double>& vec) {
  // A copy owned by JavaScript: a view of the module's memory would change under it.
  val array = val::global("Float64Array").new_(vec.size());
  array.call<void>("set", val(emscripten::typed_memory_view(vec.size(), vec.data())));
  return array;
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
  emscripten::function("exceptionMessage", &ExceptionMessage);
  emscripten::class_<CAnalysis>("Analysis")
      .smart_ptr<std::shared_ptr<CAnalysis>>("AnalysisPtr")
      .function("count", &CAnalysis::Count)
      .function("retentionTime", &CAnalysis::RetentionTime)
      .function("msLevel", &CAnalysis::MsLevel)
      .function("precursors", &CAnalysis::Precursors)
      .function("arrays", &CAnalysis::Arrays);
}

}  // namespace ZENIT::WASM
