// A stand-in access layer with a few analyses held in memory, chosen by the last part of the
// path, so that the server's tests reach every outcome of the access layer: good data, each
// exception kind from each call, missing objects, growing acquisitions. Any other path is a
// missing analysis.

#include <map>
#include <memory>
#include <stdexcept>

#include "access/AccessInterfaces.h"

namespace ZENIT::CORVANEACCESS {

namespace {

// Indexed by the error kind passed to RIXOBaseException, 0 to 3. The constructor puts the analysis
// path in place of the first %1, and kind 3 has no %1 to replace.
const char* const aMessages[] = {"The analysis %1 does not exist.",
                                 "The analysis file %1\\analysis.zel is corrupt.",
                                 "The analysis file %1\\analysis.zel seems to be corrupt.",
                                 "Something unexpected happened."};

struct SParameter {
  std::string strName, strGroup;
  int nType;  // 1 number, 2 text, anything else is a value the server cannot take
  // dValue is read only when nType is 1, and strValue only when nType is 2; the other field is
  // ignored.
  double dValue;
  std::string strValue;
};

// GetMSMSLevel reports the size of vecPrecursors, so an empty list is level 0. The line arrays
// answer mode 1 and the profile arrays answer mode 2.
struct SSpectrum {
  double dRetentionTime;
  std::vector<double> vecPrecursors;
  std::vector<double> vecLineX, vecLineY, vecProfileX, vecProfileY;
  std::vector<SParameter> vecParameters;
};

// How a scenario fails; each names the call that raises and what it raises.
enum class EFailure { None, Corrupt, SeemsCorrupt, Unexpected, Foreign, Null };

struct SScenario {
  // Raised by CreateAnalysisAccess, where Null makes it return no analysis instead of throwing.
  EFailure eOpen = EFailure::None;
  // Only Null is looked at, by GetSpectraInterface, which then returns no object; any other value
  // has no effect.
  EFailure eSpectraObject = EFailure::None;
  EFailure eCount = EFailure::None;
  EFailure eMethodName = EFailure::None;
  EFailure eSampleName = EFailure::None;
  // Returned unchanged by GetAnalysisDateTime; scenarios set it to 0 and to -86400, one day of
  // seconds below zero, to reach the edge cases.
  std::int32_t nDateTime = 1079338830;
  // When set, the first count of each spectra object is one short and later counts are full, as if
  // a spectrum arrived between them.
  bool bGrowing = false;
  // Per-spectrum calls of spectrum k raise aBroken[k] (None: normal data).
  std::vector<EFailure> vecBroken;
  std::vector<SSpectrum> vecSpectra;
};

// The spectra report levels 0, 1 and 2. The first has line and profile data, with a zero and a
// negative profile intensity. The second has a one-point line spectrum only, two conflicting "Ion
// Polarity" parameters and a parameter with an empty group. The third has no arrays and no
// parameters.
std::vector<SSpectrum> GoodSpectra() {
  return {
      {100.0,
       {},
       {300.0, 341.37, 382.74},
       {1000.0, 2753.5, 1751.5},
       {100.0, 100.05, 100.1, 100.15},
       {0.0, 12.0, 250.0, -3.0},
       {{"Ion Source Type", "Source", 2, 0.0, "APCI"},
        {"Ion Polarity", "Source", 2, 0.0, "Positive"},
        {"Instrument", "Instrument", 1, 3.0, ""}}},
      {160.5,
       {445.3},
       {150.2},
       {77.0},
       {},
       {},
       {{"Ion Polarity", "Source", 2, 0.0, "Negative"},
        {"Ion Polarity", "Source", 2, 0.0, "Positive"},
        {"Mass Range Mode", "", 1, 1.5, ""}}},
      {221.25, {445.3, 300.1}, {}, {}, {}, {}, {}},
  };
}

const std::map<std::string, SScenario>& Scenarios() {
  // Built once, on the first call. Every scenario except good.d is a copy of good.d with one field
  // changed, so each one isolates a single outcome.
  static const std::map<std::string, SScenario> mapScenarios = [] {
    std::map<std::string, SScenario> m;
    SScenario good;
    good.vecSpectra = GoodSpectra();
    m["good.d"] = good;
    // The four ways opening can fail: a kind-1 corrupt exception, an unexpected exception, a
    // std::runtime_error, or a null analysis.
    for (auto [strName, eFailure] :
         {std::pair{"corrupt.d", EFailure::Corrupt}, {"unexpected.d", EFailure::Unexpected},
          {"foreign.d", EFailure::Foreign}, {"null.d", EFailure::Null}}) {
      SScenario s = good;
      s.eOpen = eFailure;
      m[strName] = s;
    }
    m["nospectra.d"] = good;
    m["nospectra.d"].eSpectraObject = EFailure::Null;
    m["countfails.d"] = good;
    m["countfails.d"].eCount = EFailure::Corrupt;
    m["nomethod.d"] = good;
    m["nomethod.d"].eMethodName = EFailure::SeemsCorrupt;
    m["strangemethod.d"] = good;
    m["strangemethod.d"].eMethodName = EFailure::Foreign;
    m["nosample.d"] = good;
    m["nosample.d"].eSampleName = EFailure::Unexpected;
    m["before1970.d"] = good;
    m["before1970.d"].nDateTime = -86400;
    m["epoch.d"] = good;
    m["epoch.d"].nDateTime = 0;
    m["growing.d"] = good;
    m["growing.d"].bGrowing = true;
    m["broken.d"] = good;
    // Spectra 0, 1 and 2 raise a corrupt exception, an unexpected exception and a runtime_error
    // respectively, from every per-spectrum call, once they are within the count.
    m["broken.d"].vecBroken = {EFailure::Corrupt, EFailure::Unexpected, EFailure::Foreign};
    // The type-3 parameter is inserted between the first spectrum's first and second parameters,
    // so readers meet it among valid ones.
    SScenario badParameter = good;
    badParameter.vecSpectra[0].vecParameters.insert(
        badParameter.vecSpectra[0].vecParameters.begin() + 1, {"Odd", "Other", 3, 0.0, ""});
    m["badparameter.d"] = badParameter;
    return m;
  }();
  return mapScenarios;
}

// Corrupt and SeemsCorrupt give kind-1 and kind-2 corrupt exceptions carrying the path. Unexpected
// gives an exception without a path. Foreign, and any other value, gives a std::runtime_error
// naming only the function, outside the RIXO family.
[[noreturn]] void Raise(EFailure eFailure, const std::string& strFunction,
                        const std::string& strPath) {
  switch (eFailure) {
    case EFailure::Corrupt:
      throw RIXOAnalysisCorruptException(1, strFunction, strPath);
    case EFailure::SeemsCorrupt:
      throw RIXOAnalysisCorruptException(2, strFunction, strPath);
    case EFailure::Unexpected:
      throw RIXOUnexpectedException(strFunction);
    default:
      throw std::runtime_error(strFunction);
  }
}

// None and Null never raise here; Null has an effect only where a caller checks for it and returns
// a null pointer.
void RaiseIf(EFailure eFailure, const std::string& strFunction, const std::string& strPath) {
  if (eFailure != EFailure::None && eFailure != EFailure::Null)
    Raise(eFailure, strFunction, strPath);
}

// Holds its own copy of the parameter, so it does not depend on the spectra object that made it;
// the caller deletes it.
class CFakeParameter : public ISingleParameter {
public:
  explicit CFakeParameter(const SParameter& parameter) : m_parameter(parameter) {}
  // Returns false and leaves dValue untouched unless the type is 1. GetStringValue does the same
  // for type 2, so a type-3 parameter fills neither.
  bool GetDoubleValue(double& dValue) override {
    if (m_parameter.nType != 1)
      return false;
    dValue = m_parameter.dValue;
    return true;
  }
  bool GetStringValue(std::string& strValue) override {
    if (m_parameter.nType != 2)
      return false;
    strValue = m_parameter.strValue;
    return true;
  }
  std::int32_t GetType() override { return m_parameter.nType; }
  std::string GetName() override { return m_parameter.strName; }
  std::string GetGroupName() override { return m_parameter.strGroup; }

private:
  SParameter m_parameter;
};

// Like the real one, it refuses every index until the spectra have been counted once.
class CFakeSpectra : public ISpectra {
public:
  CFakeSpectra(std::shared_ptr<const SScenario> pScenario, const std::string& strPath)
      : m_pScenario(std::move(pScenario)), m_strPath(strPath) {}
  // Scribbled over so that a server reading through a destroyed object sees wrong data.
  ~CFakeSpectra() override {
    m_pScenario.reset();
    m_nCount = -1;
  }

  // When eCount is set, this raises before counting, so m_nCount stays 0 and every index stays
  // refused. Growing example: good data has 3 spectra, so the first call returns 2 and later calls
  // return 3. Index 2 is refused until the second count. m_nCalls advances only in growing mode.
  std::int32_t GetNumberOfSpectra() override {
    RaiseIf(m_pScenario->eCount, "GetNumberOfSpectra", m_strPath);
    std::int32_t nAll = std::int32_t(m_pScenario->vecSpectra.size());
    if (m_pScenario->bGrowing)
      m_nCount = m_nCalls++ == 0 ? nAll - 1 : nAll;
    else
      m_nCount = nAll;
    return m_nCount;
  }
  // A refused index, or a mode other than 1 or 2, returns false without touching the vectors. A
  // broken spectrum raises before the mode is checked. The third good spectrum returns true with
  // empty vectors.
  bool GetXYValuesForSpectrum(int nMode, int nIndex, std::vector<double>* pX,
                              std::vector<double>* pY) override {
    const SSpectrum* pSpectrum = Spectrum(nIndex, "GetXYValuesForSpectrum");
    if (!pSpectrum || (nMode != 1 && nMode != 2))
      return false;
    *pX = nMode == 1 ? pSpectrum->vecLineX : pSpectrum->vecProfileX;
    *pY = nMode == 1 ? pSpectrum->vecLineY : pSpectrum->vecProfileY;
    return true;
  }
  // Each element is allocated here and owned by the caller; a refused index gives an empty vector.
  std::vector<ISingleParameter*> GetSpectrumParameters(int nIndex) override {
    std::vector<ISingleParameter*> vecResult;
    if (const SSpectrum* pSpectrum = Spectrum(nIndex, "GetSpectrumParameters"))
      for (const SParameter& parameter : pSpectrum->vecParameters)
        vecResult.push_back(new CFakeParameter(parameter));
    return vecResult;
  }
  // -1 marks a refused index; otherwise the result is the precursor count.
  std::int32_t GetMSMSLevel(int nIndex) override {
    const SSpectrum* pSpectrum = Spectrum(nIndex, "GetMSMSLevel");
    return pSpectrum ? std::int32_t(pSpectrum->vecPrecursors.size()) : -1;
  }
  std::vector<double> GetParents(int nIndex) override {
    const SSpectrum* pSpectrum = Spectrum(nIndex, "GetParents");
    return pSpectrum ? pSpectrum->vecPrecursors : std::vector<double>();
  }
  double GetRetentionTime(int nIndex) override {
    const SSpectrum* pSpectrum = Spectrum(nIndex, "GetRetentionTime");
    return pSpectrum ? pSpectrum->dRetentionTime : 0.0;
  }

private:
  // The range check comes first: an index outside [0, m_nCount) gives nullptr without raising,
  // even if vecBroken has an entry for it. pszFunction names the call in any exception raised.
  const SSpectrum* Spectrum(int nIndex, const char* pszFunction) {
    if (nIndex < 0 || nIndex >= m_nCount)
      return nullptr;
    if (size_t(nIndex) < m_pScenario->vecBroken.size())
      RaiseIf(m_pScenario->vecBroken[nIndex], pszFunction, m_strPath);
    return &m_pScenario->vecSpectra[nIndex];
  }

  std::shared_ptr<const SScenario> m_pScenario;
  std::string m_strPath;
  // Zero until the first successful GetNumberOfSpectra, so every index is refused before that.
  std::int32_t m_nCount = 0;
  int m_nCalls = 0;
};

class CFakeAnalysis : public IAnalysis {
public:
  CFakeAnalysis(std::shared_ptr<const SScenario> pScenario, const std::string& strPath)
      : m_pScenario(std::move(pScenario)), m_strPath(strPath) {}
  std::string GetAnalysisName() override {
    // Takes the text after the last slash or backslash. With neither, find_last_of gives npos,
    // npos + 1 wraps to 0, and the whole path is returned.
    return m_strPath.substr(m_strPath.find_last_of("\\/") + 1);
  }
  std::string GetOperatorName() override { return "Dr. Smith"; }
  std::int32_t GetAnalysisDateTime() override { return m_pScenario->nDateTime; }
  std::string GetSampleName() override {
    RaiseIf(m_pScenario->eSampleName, "GetSampleName", m_strPath);
    return "BSA 100 fmol";
  }
  std::string GetMethodName() override {
    RaiseIf(m_pScenario->eMethodName, "GetMethodName", m_strPath);
    return "Tryptic digest";
  }
  // Each call makes a new spectra object with its own count, so it must be counted again; it is
  // released through ReleaseSpectraInterface.
  ISpectra* GetSpectraInterface() override {
    if (m_pScenario->eSpectraObject == EFailure::Null)
      return nullptr;
    return new CFakeSpectra(m_pScenario, m_strPath);
  }
  void ReleaseSpectraInterface(ISpectra* pSpectra) override { delete pSpectra; }

private:
  std::shared_ptr<const SScenario> m_pScenario;
  std::string m_strPath;
};

}  // namespace

// nKind indexes aMessages directly, so it must lie in 0 to 3.
RIXOBaseException::RIXOBaseException(std::int32_t nKind, const std::string& strFunction,
                                     const std::string& strPath)
    : m_nKind(nKind), m_strFunction(strFunction), m_strMessage(aMessages[nKind]),
      m_strPath(strPath) {
  size_t nPos = m_strMessage.find("%1");
  if (nPos != std::string::npos)
    m_strMessage.replace(nPos, 2, strPath);
}

IAnalysis* CreateAnalysisAccess(const std::string& strPath) {
  // The key is the last path component: "C:\data\good.d" selects good.d. A path ending in a
  // separator gives an empty key, which finds no scenario.
  auto it = Scenarios().find(strPath.substr(strPath.find_last_of("\\/") + 1));
  if (it == Scenarios().end())
    throw RIXONoAnalysisException("IAccess::IAccess", strPath);
  // A Null open returns no analysis instead of an exception.
  if (it->second.eOpen == EFailure::Null)
    return nullptr;
  RaiseIf(it->second.eOpen, "IAccess::IAccess", strPath);
  // Each analysis gets its own copy of the scenario, kept alive while the analysis or any of its
  // spectra objects holds it.
  return new CFakeAnalysis(std::make_shared<const SScenario>(it->second), strPath);
}

void DestroyAnalysisAccess(IAnalysis* pAnalysis) { delete pAnalysis; }

}  // namespace ZENIT::CORVANEACCESS
