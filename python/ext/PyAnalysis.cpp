/*
 * Wraps one analysis opened through the access layer for the Python module. The constructor opens
 * the analysis, takes its spectra interface and counts the spectra, and Close releases both in
 * reverse order. Every public reader first takes the mutex through Lock, which refuses a closed
 * analysis, then checks indices against m_nCount; only the constructor and Refresh set that count.
 * Peaks and PeaksAt hand the selection to a batch reader built from the path, while Table and
 * TableAt walk the spectra one by one on this object's interface. ReadAllThroughAccess opens and
 * reads on its own, apart from any object.
 */
#include "python/ext/PyAnalysis.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "access/AccessConstants.h"
#include "access/AnalysisDirectory.h"
#include "batch/SpectrumBatchReader.h"
#include "VUDA/VUDAGeneric/Factory.h"
#include "platform/CodePage.h"
#include "platform/Memory.h"
#include "export/AnalysisReader.h"

namespace ZENIT::PYTHON {

using namespace CORVANEACCESS;

namespace {

// Marks a missing value in the table's columns: a spectrum without precursors, or one without
// points.
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

}  // namespace

CPyAnalysis::CPyAnalysis(const std::string& strPath) : m_strPath(strPath) {
  // Only access-layer exceptions are examined here. A non-empty reason from DescribeRefusal
  // replaces the exception with a CRefusedPathError, and an empty reason rethrows the original
  // unchanged.
  try {
    m_pAnalysis = CreateAnalysisAccess(strPath);
  } catch (const RIXOBaseException&) {
    // A file, a folder without an analysis, one that may not be read: said as the command line
    // says it, rather than as an analysis that does not exist or is corrupt.
    if (std::string strReason = DescribeRefusal(strPath); !strReason.empty())
      throw CRefusedPathError(strReason, strPath);
    throw;
  }
  // A throwing constructor never runs the destructor, so a failure here would leak the analysis.
  // The handler releases the interface only if it was obtained (it stays null when
  // GetSpectraInterface itself threw), destroys the analysis and rethrows.
  try {
    m_pSpectra = m_pAnalysis->GetSpectraInterface();
    // The spectra object refuses every index until it has counted once.
    m_nCount = m_pSpectra->GetNumberOfSpectra();
  } catch (...) {
    if (m_pSpectra != nullptr) m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
    DestroyAnalysisAccess(m_pAnalysis);
    throw;
  }
}

// An object that Python drops without close() still frees the access layer's objects.
CPyAnalysis::~CPyAnalysis() { Close(); }

void CPyAnalysis::Close() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  // Reset before the check, so a repeated Close still finds an empty optional and returns at the
  // next line.
  m_oVariables.reset();
  if (m_pAnalysis == nullptr) return;
  // The interface is released before its analysis is destroyed. Both pointers are then nulled,
  // which is what Lock and IsClosed test.
  m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
  DestroyAnalysisAccess(m_pAnalysis);
  m_pSpectra = nullptr;
  m_pAnalysis = nullptr;
}

bool CPyAnalysis::IsClosed() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_pAnalysis == nullptr;
}

// Callers keep the returned lock for their whole call, so a Close from another thread waits for
// the read to end. On the throw, the local lock is destroyed and the mutex is released.
std::unique_lock<std::mutex> CPyAnalysis::Lock() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_pAnalysis == nullptr) throw CClosedError();
  return lock;
}

// Checks against the count taken at opening or at the last Refresh. With 120 spectra counted, 0 to
// 119 pass, while -1 and 120 throw std::out_of_range.
void CPyAnalysis::CheckIndex(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount)
    throw std::out_of_range("spectrum index " + std::to_string(nIndex) + " out of range (" +
                            std::to_string(m_nCount) + " spectra)");
}

int32_t CPyAnalysis::Count() {
  const auto lock = Lock();
  return m_nCount;
}

int32_t CPyAnalysis::Refresh() {
  const auto lock = Lock();
  // Counting again makes new spectra indexable. The variable tables know only the spectra counted
  // when they were opened, so they are dropped and reopened on next use.
  m_nCount = m_pSpectra->GetNumberOfSpectra();
  m_oVariables.reset();
  return m_nCount;
}

std::string CPyAnalysis::Name() {
  const auto lock = Lock();
  // The name is the directory's, spelt as the path was given (UTF-8 from Python).
  return m_pAnalysis->GetAnalysisName();
}

std::string CPyAnalysis::Operator() {
  const auto lock = Lock();
  // Operator, sample and method come in the ANSI code page and are converted for Python; Name
  // returns its text without conversion.
  return PLATFORM::AnsiToUtf8(m_pAnalysis->GetOperatorName());
}

std::string CPyAnalysis::Sample() {
  const auto lock = Lock();
  return PLATFORM::AnsiToUtf8(m_pAnalysis->GetSampleName());
}

std::string CPyAnalysis::Method() {
  const auto lock = Lock();
  return PLATFORM::AnsiToUtf8(m_pAnalysis->GetMethodName());
}

std::pair<int64_t, int32_t> CPyAnalysis::AcquisitionTime() {
  const auto lock = Lock();
  // The access layer folds the zone into its count of seconds; the analysis data interface keeps
  // them apart. Its failure is raised the way the access layer raises it.
  const int32_t nLocalSeconds = m_pAnalysis->GetAnalysisDateTime();
  std::shared_ptr<VUDA::READ::IAnalysis> spAnalysis;
  ZRL::GENERIC::CDateTimeTZI dateTime;
  if (VUDA::READ::CreateAnalysis(spAnalysis, m_strPath).HasError() || !spAnalysis ||
      spAnalysis->GetAcquisitionDateTime(dateTime).HasError())
    return {nLocalSeconds, 0};
  return {dateTime.GetSecondsSince1970(), dateTime.GetZone()};
}

SSpectrumHeader CPyAnalysis::Header(int32_t nIndex) {
  const auto lock = Lock();
  CheckIndex(nIndex);
  SSpectrumHeader header;
  // The access layer counts precursor stages from 0 for a full scan; adding 1 gives the level
  // users write, so stage 1 becomes MS level 2.
  header.nMsLevel = m_pSpectra->GetMSMSLevel(nIndex) + 1;
  header.dRetentionTime = m_pSpectra->GetRetentionTime(nIndex);
  header.vecPrecursors = m_pSpectra->GetParents(nIndex);
  return header;
}

bool CPyAnalysis::ReadXY(int nMode, int32_t nIndex, std::vector<double>& vecMz, std::vector<double>& vecIntensity) {
  const auto lock = Lock();
  CheckIndex(nIndex);
  return m_pSpectra->GetXYValuesForSpectrum(nMode, nIndex, &vecMz, &vecIntensity);
}

std::vector<SParameterEntry> CPyAnalysis::Parameters(int32_t nIndex) {
  const auto lock = Lock();
  CheckIndex(nIndex);
  // Wrapping each returned parameter in a unique_ptr before any is read deletes every one of them
  // on return, even when a conversion throws partway.
  std::vector<std::unique_ptr<ISingleParameter>> vecOwned;
  for (ISingleParameter* p : m_pSpectra->GetSpectrumParameters(nIndex)) vecOwned.emplace_back(p);
  std::vector<SParameterEntry> vecEntries;
  for (const auto& pParameter : vecOwned) {
    SParameterEntry entry;
    entry.strGroup = PLATFORM::AnsiToUtf8(pParameter->GetGroupName());
    entry.strName = PLATFORM::AnsiToUtf8(pParameter->GetName());
    std::string strValue;
    // A parameter is a number when its double can be read, otherwise a text. When neither can be
    // read, the entry keeps bNumber false and an empty text.
    if (pParameter->GetDoubleValue(entry.dNumber)) entry.bNumber = true;
    else if (pParameter->GetStringValue(strValue)) entry.strText = PLATFORM::AnsiToUtf8(strValue);
    vecEntries.push_back(std::move(entry));
  }
  return vecEntries;
}

std::vector<VUDA::CParameter> CPyAnalysis::Variables(int32_t nIndex) {
  const auto lock = Lock();
  CheckIndex(nIndex);
  // Opened on the first call, and again on the first call after a Refresh reset it.
  if (!m_oVariables) m_oVariables.emplace(m_strPath);
  return m_oVariables->Read(nIndex);
}

SPeakArrays CPyAnalysis::Peaks(int nMode, int32_t nMsLevel) {
  const auto lock = Lock();
  // Only the spectra of the level are decoded; the levels come from the index, without data.
  std::vector<int32_t> vecSelected;
  // A level of 0 or below passes a null pointer, and ReadPeaks then reads spectra 0 to m_nCount.
  // The level filter reads only the index, not the points.
  if (nMsLevel > 0)
    for (int32_t nIndex = 0; nIndex < m_nCount; ++nIndex)
      if (m_pSpectra->GetMSMSLevel(nIndex) + 1 == nMsLevel) vecSelected.push_back(nIndex);
  return ReadPeaks(nMode, nMsLevel > 0 ? &vecSelected : nullptr);
}

SPeakArrays CPyAnalysis::PeaksAt(int nMode, const std::vector<int32_t>& vecIndices) {
  const auto lock = Lock();
  // Every index is checked before any is read, so one bad index fails the whole call without
  // partial results.
  for (int32_t nIndex : vecIndices) CheckIndex(nIndex);
  return ReadPeaks(nMode, &vecIndices);
}

// Every counted spectrum without pIndices. The caller holds the lock.
SPeakArrays CPyAnalysis::ReadPeaks(int nMode, const std::vector<int32_t>* pIndices) {
  SPeakArrays peaks;
  // Starting at 0 puts spectrum k's points between vecOffsets[k] and vecOffsets[k + 1], so there
  // is one offset more than spectra.
  peaks.vecOffsets.push_back(0);
  // The spectra are decoded on every core, each worker with an analysis object of its own, and
  // come back in the order asked. The flat arrays are sized from the first spectrum with points,
  // so that they seldom grow (growing copies and faults their memory in again).
  const size_t nSelected = pIndices ? pIndices->size() : static_cast<size_t>(m_nCount);
  auto append = [&](const BATCH::SBatchSpectrum& spectrum) {
    // The reservation is made once, at the first spectrum with points, assuming the rest are as
    // long. For example, 1000 selected, two empty ones already appended and 500 points here give
    // 500 × 998 = 499000 slots per array.
    if (peaks.vecMz.capacity() == 0 && !spectrum.vecMz.empty()) {
      const size_t nEstimate = spectrum.vecMz.size() * (nSelected - peaks.vecIndex.size());
      peaks.vecMz.reserve(nEstimate);
      peaks.vecIntensity.reserve(nEstimate);
      PLATFORM::AdviseHugePages(peaks.vecMz.data(), peaks.vecMz.capacity() * sizeof(double));
      PLATFORM::AdviseHugePages(peaks.vecIntensity.data(), peaks.vecIntensity.capacity() * sizeof(double));
    }
    peaks.vecMz.insert(peaks.vecMz.end(), spectrum.vecMz.begin(), spectrum.vecMz.end());
    peaks.vecIntensity.insert(peaks.vecIntensity.end(), spectrum.vecIntensity.begin(), spectrum.vecIntensity.end());
    // The offset is pushed even for an empty spectrum, which then gets a row whose neighbouring
    // offsets are equal.
    peaks.vecOffsets.push_back(static_cast<int64_t>(peaks.vecMz.size()));
    peaks.vecIndex.push_back(spectrum.nIndex);
  };
  const BATCH::CSpectrumBatchReader reader(m_strPath);
  if (pIndices)
    reader.Read(*pIndices, nMode, append);
  else
    reader.Read(0, m_nCount, nMode, append);
  return peaks;
}

SSpectraTable CPyAnalysis::Table(int nMode) {
  const auto lock = Lock();
  return ReadTable(nMode, nullptr);
}

SSpectraTable CPyAnalysis::TableAt(int nMode, const std::vector<int32_t>& vecIndices) {
  const auto lock = Lock();
  for (int32_t nIndex : vecIndices) CheckIndex(nIndex);
  return ReadTable(nMode, &vecIndices);
}

// Every counted spectrum without pIndices. The caller holds the lock.
SSpectraTable CPyAnalysis::ReadTable(int nMode, const std::vector<int32_t>* pIndices) {
  SSpectraTable table;
  table.vecPrecursorOffsets.push_back(0);
  // One buffer serves every row. It is cleared before each read so that its capacity is kept and
  // the previous row's points never mix in.
  EXPORT::SExportSpectrum spectrum;
  const size_t nRows = pIndices ? pIndices->size() : static_cast<size_t>(m_nCount);
  for (size_t nRow = 0; nRow < nRows; ++nRow) {
    const int32_t nIndex = pIndices ? (*pIndices)[nRow] : static_cast<int32_t>(nRow);
    table.vecIndex.push_back(nIndex);
    table.vecMsLevel.push_back(m_pSpectra->GetMSMSLevel(nIndex) + 1);
    table.vecRetentionTime.push_back(m_pSpectra->GetRetentionTime(nIndex));
    const std::vector<double> vecPrecursors = m_pSpectra->GetParents(nIndex);
    // Only the first precursor fills the column, while all of them go into the flat array. Rows
    // with 0 and then 2 precursors give offsets 0, 0, 2.
    table.vecPrecursor.push_back(vecPrecursors.empty() ? NOT_A_NUMBER : vecPrecursors.front());
    table.vecPrecursors.insert(table.vecPrecursors.end(), vecPrecursors.begin(), vecPrecursors.end());
    table.vecPrecursorOffsets.push_back(static_cast<int64_t>(table.vecPrecursors.size()));
    const EXPORT::EPolarity ePolarity = EXPORT::ReadPolarity(*m_pSpectra, nIndex);
    table.vecPolarity.push_back(ePolarity == EXPORT::EPolarity::Positive   ? int8_t{1}
                                : ePolarity == EXPORT::EPolarity::Negative ? int8_t{-1}
                                                                           : int8_t{0});
    spectrum.vecMz.clear();
    spectrum.vecIntensity.clear();
    // The result is not checked: a spectrum without data of this kind leaves the buffer empty,
    // giving 0 points and NaN base peak values.
    m_pSpectra->GetXYValuesForSpectrum(nMode, nIndex, &spectrum.vecMz, &spectrum.vecIntensity);
    const EXPORT::SSpectrumFigures figures = EXPORT::ComputeFigures(spectrum);
    table.vecPoints.push_back(static_cast<int64_t>(spectrum.vecMz.size()));
    table.vecTic.push_back(figures.dTotalIonCurrent);
    table.vecBasePeakMz.push_back(figures.bHasPoints ? figures.dBasePeakMz : NOT_A_NUMBER);
    table.vecBasePeakIntensity.push_back(figures.bHasPoints ? figures.dBasePeakIntensity : NOT_A_NUMBER);
  }
  return table;
}

std::vector<int32_t> CPyAnalysis::Select(const QUERY::SSpectrumSelection& selection) {
  const auto lock = Lock();
  return QUERY::SelectSpectra(*m_pSpectra, m_nCount, selection);
}

int32_t CPyAnalysis::Nearest(double dSeconds, int32_t nMsLevel) {
  const auto lock = Lock();
  int32_t nBest = -1;
  double dBestDistance = 0;
  // A linear scan over the counted spectra. Only a strictly smaller distance replaces the best, so
  // ties keep the earlier index.
  for (int32_t nIndex = 0; nIndex < m_nCount; ++nIndex) {
    if (nMsLevel > 0 && m_pSpectra->GetMSMSLevel(nIndex) + 1 != nMsLevel) continue;
    const double dDistance = std::fabs(m_pSpectra->GetRetentionTime(nIndex) - dSeconds);
    // A NaN or infinite retention time, or such a dSeconds, makes the distance non-finite and the
    // spectrum is skipped. If every candidate is skipped, -1 is returned.
    if (!std::isfinite(dDistance)) continue;
    if (nBest < 0 || dDistance < dBestDistance) {
      nBest = nIndex;
      dBestDistance = dDistance;
    }
  }
  return nBest;
}

std::string CPyAnalysis::OpenPath() {
  const auto lock = Lock();
  // Taken under the lock only so that a closed analysis throws; the path never changes after
  // construction.
  return m_strPath;
}

// Opens its own analysis and sums the points of both modes, so a spectrum with 300 profile and 40
// line points adds 340.
int64_t ReadAllThroughAccess(const std::string& strPath) {
  IAnalysis* pAnalysis = CreateAnalysisAccess(strPath);
  ISpectra* pSpectra = nullptr;
  int64_t nPoints = 0;
  try {
    pSpectra = pAnalysis->GetSpectraInterface();
    const int32_t nCount = pSpectra->GetNumberOfSpectra();
    for (int32_t nIndex = 0; nIndex < nCount; ++nIndex) {
      for (int nMode : {SPECTRUM_MODE_PROFILE, SPECTRUM_MODE_LINE}) {
        std::vector<double> vecMz, vecIntensity;
        pSpectra->GetXYValuesForSpectrum(nMode, nIndex, &vecMz, &vecIntensity);
        nPoints += static_cast<int64_t>(vecMz.size());
      }
    }
  } catch (...) {
    // The same cleanup as the constructor: release the interface only if it was obtained, destroy
    // the analysis, rethrow.
    if (pSpectra != nullptr) pAnalysis->ReleaseSpectraInterface(pSpectra);
    DestroyAnalysisAccess(pAnalysis);
    throw;
  }
  pAnalysis->ReleaseSpectraInterface(pSpectra);
  DestroyAnalysisAccess(pAnalysis);
  return nPoints;
}

}  // namespace ZENIT::PYTHON
