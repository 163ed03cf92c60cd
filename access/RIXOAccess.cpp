#include "access/RIXOAccess.h"

#include <mutex>

#include "VUDA/VUDAGeneric/Factory.h"
#include "VUDA/VUDAGeneric/IMethodName.h"
#include "VUDA/VUDAGeneric/ISample.h"
#include "VUDA/VUDAZel/ZelFactory.h"
#include "ZRL/ZRLGeneric/DateTimeTZI.h"
#include "access/AccessConstants.h"
#include "access/ErrorMapping.h"
#include "access/RIXOSpectra.h"

namespace ZENIT::CORVANEACCESS {

using VUDA::CRetCode;

namespace {

constexpr int64_t SECONDS_PER_MINUTE = 60;

// The generic factory knows only the formats registered with it; the access layer is the first
// to open an analysis, so it registers them, once per process.
void RegisterAnalysisFormats() {
  static std::once_flag s_registered;
  std::call_once(s_registered, [] { VUDA::RegisterZelFormat(); });
}

// Reads one text of the analysis through a VUDA operation, mapped as the getters are.
template <class TRead>
std::string ReadText(const char* pszFunction, const std::string& strPath, TRead&& read) {
  return CallWrapped(pszFunction, [&] {
    std::string strText;
    RaiseMappedError(read(strText), pszFunction, strPath);
    return strText;
  });
}

}  // namespace

RIXOAccess::RIXOAccess(const std::string& strPath) : m_strPath(strPath) {
  CallWrapped(FN_CONSTRUCTOR, [&] {
    RegisterAnalysisFormats();
    const CRetCode retCode = VUDA::READ::CreateAnalysis(m_spAnalysis, m_strPath);
    RaiseMappedError(retCode, FN_ACCESS_CONSTRUCTOR, m_strPath);
    // Any other failure, and a format that is recognised but gives no analysis, would leave
    // every getter without an object to read through.
    if (retCode.HasError() || !m_spAnalysis) throw RIXOUnexpectedException(FN_CONSTRUCTOR);
  });
}

std::string RIXOAccess::GetAnalysisName() {
  return ReadText(FN_GET_ANALYSIS_NAME, m_strPath,
                  [&](std::string& strText) { return m_spAnalysis->GetAnalysisName(strText); });
}

std::string RIXOAccess::GetOperatorName() {
  return ReadText(FN_GET_OPERATOR_NAME, m_strPath,
                  [&](std::string& strText) { return m_spAnalysis->GetOperatorName(strText); });
}

std::string RIXOAccess::GetSampleName() {
  return ReadText(FN_GET_SAMPLE_NAME, m_strPath, [&](std::string& strText) {
    std::shared_ptr<VUDA::READ::ISample> spSample;
    const CRetCode retSample = m_spAnalysis->GetSample(spSample);
    RaiseMappedError(retSample, FN_GET_SAMPLE_NAME, m_strPath);
    // A sample that cannot be had fails with an unmapped code: the name stays empty.
    if (!spSample) return retSample;
    return spSample->GetSampleName(strText);
  });
}

std::string RIXOAccess::GetMethodName() {
  return ReadText(FN_GET_METHOD_NAME, m_strPath, [&](std::string& strText) {
    auto* pMethodName = dynamic_cast<VUDA::READ::IMethodName*>(m_spAnalysis.get());
    if (pMethodName == nullptr)
      throw RIXOAnalysisCorruptException(ERROR_KIND_SEEMS_CORRUPT, FN_GET_METHOD_NAME, m_strPath);
    return pMethodName->GetMethodName(strText);
  });
}

int32_t RIXOAccess::GetAnalysisDateTime() {
  return CallWrapped(FN_GET_ANALYSIS_DATE_TIME, [&] {
    // The result is not examined: a failed read leaves the zero date-time or what was filled in.
    ZRL::GENERIC::CDateTimeTZI dateTime;
    m_spAnalysis->GetAcquisitionDateTime(dateTime);
    const int64_t nSeconds =
        dateTime.GetSecondsSince1970() + SECONDS_PER_MINUTE * int64_t{dateTime.GetZone()};
    // Kept to 32 bits as clients store it; a time outside that range wraps.
    return static_cast<int32_t>(nSeconds);
  });
}

ISpectra* RIXOAccess::GetSpectraInterface() {
  return CallWrapped(FN_GET_SPECTRA_INTERFACE,
                     [&]() -> ISpectra* { return new RIXOSpectra(m_spAnalysis, m_strPath); });
}

void RIXOAccess::ReleaseSpectraInterface(ISpectra* pSpectra) { delete pSpectra; }

IAnalysis* CreateAnalysisAccess(const std::string& strPath) {
  return CallWrapped(FN_CONSTRUCTOR, [&]() -> IAnalysis* { return new RIXOAccess(strPath); });
}

void DestroyAnalysisAccess(IAnalysis* pAnalysis) { delete pAnalysis; }

}  // namespace ZENIT::CORVANEACCESS
