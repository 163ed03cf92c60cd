#include "access/RIXOSpectra.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "VUDA/VUDAGeneric/ISpecData.h"
#include "VUDA/VUDAGeneric/Parameter.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "access/AccessConstants.h"
#include "access/ErrorMapping.h"
#include "access/SingleParameter.h"

namespace ZENIT::CORVANEACCESS {

using VUDA::CParameter;
using VUDA::CRetCode;
using VUDA::READ::ISpecData;
using VUDA::READ::ISpectrum;
using VUDA::READ::IVarTab;

namespace {

bool IsWhitelisted(std::string_view strName) {
  return std::find(PARAMETER_WHITELIST.begin(), PARAMETER_WHITELIST.end(), strName) !=
         PARAMETER_WHITELIST.end();
}

// The client parameter of a whitelisted entry, or nothing for a value of another kind (not set,
// an integer): an integer ion polarity is a code clients could not read.
std::unique_ptr<ISingleParameter> MakeClientParameter(const CParameter& parameter) {
  static const std::string s_strNone;
  const auto Attribute = [&](const char* pszKey) -> const std::string& {
    const std::string* pValue = parameter.FindAttribute(pszKey);
    return pValue != nullptr ? *pValue : s_strNone;
  };
  const std::string& strDisplayName = Attribute(ATTRIBUTE_DISPLAY_NAME);
  if (!IsWhitelisted(Attribute(ATTRIBUTE_INTERNAL_NAME)) && !IsWhitelisted(strDisplayName)) return nullptr;
  if (!parameter.IsSet()) return nullptr;
  const std::string& strGroup = Attribute(ATTRIBUTE_GROUP);
  if (const std::string* pText = parameter.Get<std::string>())
    return std::make_unique<CSingleParameter>(strDisplayName, strGroup, *pText);
  if (const float* pNumber = parameter.Get<float>())
    return std::make_unique<CSingleParameter>(strDisplayName, strGroup, static_cast<double>(*pNumber));
  return nullptr;
}

}  // namespace

RIXOSpectra::RIXOSpectra(std::shared_ptr<VUDA::READ::IAnalysis> spAnalysis, const std::string& strPath)
    : m_spAnalysis(std::move(spAnalysis)), m_strPath(strPath) {
  const CRetCode retCode =
      m_spAnalysis->GetSpecCollection(m_spCollection, VUDA::READ::ESpecCollectionKind::Spectra);
  RaiseMappedError(retCode, FN_CONSTRUCTOR, m_strPath);
  // Without a collection every later call would have nothing to read through.
  if (!m_spCollection) throw RIXOUnexpectedException(FN_CONSTRUCTOR);
}

std::shared_ptr<ISpectrum> RIXOSpectra::GetMappedSpectrum(int nIndex, const char* pszFunction) {
  std::shared_ptr<ISpectrum> spSpectrum;
  if (!IsCountedIndex(nIndex)) return spSpectrum;
  RaiseMappedError(m_spCollection->GetSpectrum(spSpectrum, nIndex), pszFunction, m_strPath);
  return spSpectrum;
}

int32_t RIXOSpectra::GetNumberOfSpectra() {
  return CallWrapped(FN_GET_NUMBER_OF_SPECTRA, [&] {
    RaiseMappedError(m_spCollection->GetSpectrumCount(m_nNumberOfSpectra), FN_GET_NUMBER_OF_SPECTRA,
                     m_strPath);
    return m_nNumberOfSpectra;
  });
}

bool RIXOSpectra::GetXYValuesForSpectrum(int nMode, int nIndex, std::vector<double>* pX,
                                         std::vector<double>* pY) {
  return CallWrapped(FN_GET_XY_VALUES, [&] {
    if (!IsCountedIndex(nIndex) || pX == nullptr || pY == nullptr) return false;
    if (nMode != SPECTRUM_MODE_LINE && nMode != SPECTRUM_MODE_PROFILE) return false;
    std::shared_ptr<ISpectrum> spSpectrum;
    if (m_spCollection->GetSpectrum(spSpectrum, nIndex).HasError() || !spSpectrum) return false;
    std::shared_ptr<ISpecData> spData;
    if (spSpectrum->GetSpecData(spData, nMode).HasError() || !spData) return false;
    // Both objects are this call's own and end with it: the arrays are handed over, not copied.
    spData->TakeXYValues(*pX, *pY, VUDA::UNIT_DEFAULT);
    return true;
  });
}

std::vector<ISingleParameter*> RIXOSpectra::GetSpectrumParameters(int nIndex) {
  return CallWrapped(FN_GET_SPECTRUM_PARAMETERS, [&]() -> std::vector<ISingleParameter*> {
    if (!IsCountedIndex(nIndex)) return {};
    std::shared_ptr<ISpectrum> spSpectrum;
    const CRetCode retSpectrum = m_spCollection->GetSpectrum(spSpectrum, nIndex);
    if (retSpectrum.HasError() || !spSpectrum) {
      RaiseMappedError(retSpectrum, FN_GET_SPECTRUM_PARAMETERS, m_strPath);
      return {};
    }
    // A table that cannot be had leaves the spectrum without client parameters; it is no reason
    // to refuse the spectrum.
    std::shared_ptr<IVarTab> spTable;
    if (spSpectrum->GetVarTab(spTable).HasError() || !spTable) return {};
    return ExtractParameters(*spTable);
  });
}

std::vector<ISingleParameter*> RIXOSpectra::ExtractParameters(IVarTab& table) {
  return CallWrapped(FN_EXTRACT_PARAMETERS, [&]() -> std::vector<ISingleParameter*> {
    int32_t nCount = 0;
    const CRetCode retCount = table.GetParameterCount(nCount);
    if (retCount.HasError()) {
      RaiseMappedError(retCount, FN_EXTRACT_PARAMETERS, m_strPath);
      return {};
    }
    // Owned until the end, so that a later entry that raises cannot leak the earlier ones.
    std::vector<std::unique_ptr<ISingleParameter>> vecMade;
    for (int32_t nPosition = 0; nPosition < nCount; ++nPosition) {
      // Clients get a few parameters of many: the others are not made at all.
      std::string_view svInternalName, svDisplayName;
      if (table.PeekParameterNamesAt(nPosition, svInternalName, svDisplayName) && !IsWhitelisted(svInternalName) &&
          !IsWhitelisted(svDisplayName))
        continue;
      CParameter parameter;
      const CRetCode retEntry = table.GetParameterAt(parameter, nPosition);
      if (retEntry.HasError()) {
        RaiseMappedError(retEntry, FN_EXTRACT_PARAMETERS, m_strPath);
        continue;
      }
      if (auto pMade = MakeClientParameter(parameter)) vecMade.push_back(std::move(pMade));
    }
    std::vector<ISingleParameter*> vecResult;
    vecResult.reserve(vecMade.size());
    for (auto& pMade : vecMade) vecResult.push_back(pMade.release());
    return vecResult;
  });
}

int32_t RIXOSpectra::GetMSMSLevel(int nIndex) {
  return CallWrapped(FN_GET_MSMS_LEVEL, [&] {
    const std::shared_ptr<ISpectrum> spSpectrum = GetMappedSpectrum(nIndex, FN_GET_MSMS_LEVEL);
    if (!spSpectrum) return MSMS_LEVEL_UNKNOWN;
    std::vector<double> vecPrecursors;
    RaiseMappedError(spSpectrum->GetPrecursors(vecPrecursors), FN_GET_MSMS_LEVEL, m_strPath);
    return static_cast<int32_t>(vecPrecursors.size());
  });
}

std::vector<double> RIXOSpectra::GetParents(int nIndex) {
  return CallWrapped(FN_GET_PARENTS, [&] {
    std::vector<double> vecPrecursors;
    if (!IsCountedIndex(nIndex)) return vecPrecursors;
    // The spectrum request's own result is not examined: a spectrum that cannot be had simply
    // has no parents here.
    std::shared_ptr<ISpectrum> spSpectrum;
    m_spCollection->GetSpectrum(spSpectrum, nIndex);
    if (!spSpectrum) return vecPrecursors;
    RaiseMappedError(spSpectrum->GetPrecursors(vecPrecursors), FN_GET_PARENTS, m_strPath);
    return vecPrecursors;
  });
}

double RIXOSpectra::GetRetentionTime(int nIndex) {
  return CallWrapped(FN_GET_RETENTION_TIME, [&] {
    const std::shared_ptr<ISpectrum> spSpectrum = GetMappedSpectrum(nIndex, FN_GET_RETENTION_TIME);
    if (!spSpectrum) return RETENTION_TIME_UNKNOWN;
    double dSeconds = RETENTION_TIME_UNKNOWN;
    RaiseMappedError(spSpectrum->GetRetentionTime(dSeconds), FN_GET_RETENTION_TIME, m_strPath);
    return dSeconds;
  });
}

}  // namespace ZENIT::CORVANEACCESS
