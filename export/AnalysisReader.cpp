/*
 * Wraps one analysis opened through the access layer. It keeps the analysis and its spectra
 * interface until destruction. Call turns each access-layer exception into std::runtime_error; a
 * failure to open becomes CCannotOpenError, and descriptive fields that cannot be read become
 * empty. CParameterList owns the parameter objects of one spectrum and looks values up by name.
 */
#include "export/AnalysisReader.h"

#include <stdexcept>
#include <vector>

#include "access/AccessConstants.h"
#include "access/AnalysisDirectory.h"
#include "access/AccessInterfaces.h"
#include "export/ExportConstants.h"
#include "export/XmlText.h"

namespace ZENIT::EXPORT {

using CORVANEACCESS::ISingleParameter;
using CORVANEACCESS::RIXOBaseException;

namespace {

// The parameters of a spectrum, deleted when the list goes.
class CParameterList {
public:
  // Takes ownership of the parameter objects; the destructor deletes each one.
  explicit CParameterList(std::vector<ISingleParameter*> vecParameters) : m_vecParameters(std::move(vecParameters)) {}
  ~CParameterList() {
    for (ISingleParameter* pParameter : m_vecParameters) delete pParameter;
  }
  CParameterList(const CParameterList&) = delete;
  CParameterList& operator=(const CParameterList&) = delete;

  std::optional<SParameterValue> Find(const std::string& strName) const {
    for (ISingleParameter* pParameter : m_vecParameters) {
      // Names are compared exactly, and the first match wins.
      if (pParameter->GetName() != strName) continue;
      SParameterValue value;
      double dNumber = 0.0;
      // A value readable as a number is kept as number text. Any other value is read as a string
      // and made safe for XML.
      if (pParameter->GetDoubleValue(dNumber)) {
        value.bNumber = true;
        value.strText = DoubleText(dNumber);
      } else {
        std::string strText;
        pParameter->GetStringValue(strText);
        value.strText = XmlSafeTextFromAnalysis(strText);
      }
      return value;
    }
    return std::nullopt;
  }

private:
  std::vector<ISingleParameter*> m_vecParameters;
};

EPolarity PolarityOf(const std::optional<SParameterValue>& value) {
  // A missing or numeric polarity, or text other than the two known names, counts as unknown.
  if (!value || value->bNumber) return EPolarity::Unknown;
  if (value->strText == POLARITY_POSITIVE) return EPolarity::Positive;
  if (value->strText == POLARITY_NEGATIVE) return EPolarity::Negative;
  return EPolarity::Unknown;
}

}  // namespace

EPolarity ReadPolarity(CORVANEACCESS::ISpectra& spectra, int32_t nIndex) {
  const CParameterList parameters(spectra.GetSpectrumParameters(nIndex));
  return PolarityOf(parameters.Find(std::string(PARAMETER_ION_POLARITY)));
}

template <class TOperation>
decltype(auto) CAnalysisReader::Call(TOperation&& operation) {
  try {
    return operation();
  } catch (const RIXOBaseException& e) {
    throw std::runtime_error(e.GetErrorMessage());
  }
}

CAnalysisReader::CAnalysisReader(const std::string& strPath) : m_strPath(strPath) {
  // A constructor that throws gets no destructor call, so the catch releases whatever was acquired
  // before rethrowing.
  try {
    m_pAnalysis = CORVANEACCESS::CreateAnalysisAccess(strPath);
    m_pSpectra = m_pAnalysis->GetSpectraInterface();
    m_nSpectra = m_pSpectra->GetNumberOfSpectra();
  } catch (const RIXOBaseException& e) {
    if (m_pAnalysis) m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
    CORVANEACCESS::DestroyAnalysisAccess(m_pAnalysis);
    throw CCannotOpenError(e.GetErrorMessage(), CORVANEACCESS::DescribeRefusal(strPath));
  }
}

CAnalysisReader::~CAnalysisReader() {
  m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
  CORVANEACCESS::DestroyAnalysisAccess(m_pAnalysis);
}

int32_t CAnalysisReader::Refresh() {
  // Re-reads the count from the access layer and updates the cached value.
  m_nSpectra = Call([&] { return m_pSpectra->GetNumberOfSpectra(); });
  return m_nSpectra;
}

std::string CAnalysisReader::GetAnalysisName() {
  return Call([&] { return TextFromPath(m_pAnalysis->GetAnalysisName()); });
}

int64_t CAnalysisReader::GetAcquisitionTime() {
  return Call([&] { return int64_t{m_pAnalysis->GetAnalysisDateTime()}; });
}

namespace {

template <class TGetter>
std::optional<std::string> DescriptiveText(TGetter&& getter) {
  try {
    std::string strText = getter();
    // An empty field counts as absent. Unlike Call, read failures are swallowed here.
    if (strText.empty()) return std::nullopt;
    return XmlSafeTextFromAnalysis(strText);
  } catch (const RIXOBaseException&) {
    // A field that cannot be read is left out of the file, as it is out of the analysis.
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> CAnalysisReader::GetOperatorName() {
  return DescriptiveText([&] { return m_pAnalysis->GetOperatorName(); });
}
std::optional<std::string> CAnalysisReader::GetSampleName() {
  return DescriptiveText([&] { return m_pAnalysis->GetSampleName(); });
}
std::optional<std::string> CAnalysisReader::GetMethodName() {
  return DescriptiveText([&] { return m_pAnalysis->GetMethodName(); });
}

int32_t CAnalysisReader::GetMsLevel(int32_t nIndex) {
  return Call([&] {
    const int32_t nStages = m_pSpectra->GetMSMSLevel(nIndex);
    // A refused index answers -1; every index here lies below the count read at opening.
    if (nStages < 0) throw std::runtime_error("spectrum " + std::to_string(nIndex + 1) + " cannot be read");
    // The access layer counts MS/MS stages, so 0 stages is MS level 1 and 1 stage is level 2. The
    // error above numbers spectra from one: index 4 is reported as spectrum 5.
    return nStages + 1;
  });
}

double CAnalysisReader::GetRetentionTime(int32_t nIndex) {
  return Call([&] { return m_pSpectra->GetRetentionTime(nIndex); });
}

std::vector<double> CAnalysisReader::GetPrecursors(int32_t nIndex) {
  return Call([&] { return m_pSpectra->GetParents(nIndex); });
}

bool CAnalysisReader::HasLineData(int32_t nIndex) {
  // The points are fetched only to learn whether line data exists; they are discarded.
  std::vector<double> vecMz, vecIntensity;
  return Call([&] {
    return m_pSpectra->GetXYValuesForSpectrum(CORVANEACCESS::SPECTRUM_MODE_LINE, nIndex, &vecMz, &vecIntensity);
  });
}

std::optional<SParameterValue> CAnalysisReader::GetParameter(int32_t nIndex, const std::string& strName) {
  // The temporary list deletes its parameters once Find has copied the value out.
  return Call([&] { return CParameterList(m_pSpectra->GetSpectrumParameters(nIndex)).Find(strName); });
}

bool CAnalysisReader::Read(int32_t nIndex, EDataChoice eChoice, SExportSpectrum& spectrum) {
  return Call([&] {
    spectrum.nIndex = nIndex;
    spectrum.nMsLevel = GetMsLevel(nIndex);
    spectrum.dRetentionTime = m_pSpectra->GetRetentionTime(nIndex);
    spectrum.vecPrecursors = m_pSpectra->GetParents(nIndex);
    spectrum.ePolarity = ReadPolarity(*m_pSpectra, nIndex);
    spectrum.vecMz.clear();
    spectrum.vecIntensity.clear();
    // The fetch fills the spectrum's own arrays, which were cleared above, so nothing from a
    // previous spectrum remains.
    auto fetch = [&](int nMode) {
      return m_pSpectra->GetXYValuesForSpectrum(nMode, nIndex, &spectrum.vecMz, &spectrum.vecIntensity);
    };
    // Line data is tried first unless only profile is asked for, and profile only if line data was
    // not found. With LineElseProfile and no line data, the spectrum ends up with profile points
    // and bCentroid false.
    bool bFound = false;
    if (eChoice != EDataChoice::Profile) {
      spectrum.bCentroid = true;
      bFound = fetch(CORVANEACCESS::SPECTRUM_MODE_LINE);
    }
    if (!bFound && eChoice != EDataChoice::Line) {
      spectrum.bCentroid = false;
      bFound = fetch(CORVANEACCESS::SPECTRUM_MODE_PROFILE);
    }
    if (!bFound) {
      // A failed fetch may have left partial points, so both arrays are emptied. The spectrum is
      // then reported as having no data.
      spectrum.vecMz.clear();
      spectrum.vecIntensity.clear();
    }
    return bFound;
  });
}

}  // namespace ZENIT::EXPORT
