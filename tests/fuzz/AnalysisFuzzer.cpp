// A whole analysis through the access layer, as a client reads it: open, the descriptive fields,
// and for every spectrum its line and profile arrays, parameters, level, precursors and time.
// Only the access layer's own exceptions may come out; anything else is a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelEnvironment.h"
#include "access/AccessInterfaces.h"

namespace {

namespace fs = std::filesystem;
using namespace ZENIT::CORVANEACCESS;

// Reading every spectrum of an input is what finds faults, but a few hundred spectra already
// cover every decoder path; more would only slow each execution down.
constexpr int32_t MAX_SPECTRA = 256;

int64_t s_nClock = 0;
int64_t TestClock() { return s_nClock; }

fs::path BaseDirectory() {
  static const fs::path base = [] {
    fs::path dir = fs::temp_directory_path() / ("pelidor-fuzz-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  return base;
}

void ReadSpectra(IAnalysis& analysis) {
  ISpectra* pSpectra = analysis.GetSpectraInterface();
  struct SRelease {
    IAnalysis& analysis;
    ISpectra* pSpectra;
    ~SRelease() { analysis.ReleaseSpectraInterface(pSpectra); }
  } release{analysis, pSpectra};
  const int32_t nCount = pSpectra->GetNumberOfSpectra();
  for (int32_t i = 0; i < nCount && i < MAX_SPECTRA; ++i) {
    std::vector<double> vecX, vecY;
    for (int nMode : {1, 2}) pSpectra->GetXYValuesForSpectrum(nMode, i, &vecX, &vecY);
    for (ISingleParameter* pParameter : pSpectra->GetSpectrumParameters(i)) {
      double dValue = 0;
      std::string strValue;
      pParameter->GetDoubleValue(dValue);
      pParameter->GetStringValue(strValue);
      pParameter->GetName();
      pParameter->GetGroupName();
      delete pParameter;
    }
    pSpectra->GetMSMSLevel(i);
    pSpectra->GetParents(i);
    pSpectra->GetRetentionTime(i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Tamrel::SetRuntimeClock(&TestClock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // A fresh directory per input: the container list knows paths it has seen, and each input must
  // be read from its bytes, not found in the list.
  static uint64_t s_nInput = 0;
  const fs::path dir = BaseDirectory() / std::to_string(++s_nInput);
  fs::create_directories(dir);
  {
    std::ofstream file(dir / "analysis.zel", std::ios::binary);
    file.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
  }
  try {
    IAnalysis* pAnalysis = CreateAnalysisAccess(dir.string());
    struct SDestroy {
      IAnalysis* p;
      ~SDestroy() { DestroyAnalysisAccess(p); }
    } destroy{pAnalysis};
    pAnalysis->GetAnalysisName();
    pAnalysis->GetOperatorName();
    pAnalysis->GetAnalysisDateTime();
    pAnalysis->GetSampleName();
    pAnalysis->GetMethodName();
    ReadSpectra(*pAnalysis);
  } catch (const RIXOBaseException&) {
    // The access layer's answer to a damaged analysis.
  }
  // Move the runtime's clock past its cache time, so housekeeping closes and forgets this
  // container before the next input: a long run must not collect one container per input.
  s_nClock += Tamrel::CACHE_IDLE_SECONDS + 1;
  Tamrel::CTamrel::ClearOldest();
  std::error_code error;
  fs::remove_all(dir, error);
  return 0;
}
