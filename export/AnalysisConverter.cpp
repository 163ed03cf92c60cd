#include "export/AnalysisConverter.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "batch/OrderedWork.h"
#include "export/ExportConstants.h"
#include "export/MgfWriter.h"
#include "export/MzmlWriter.h"
#include "export/OutputFile.h"
#include "export/SourceFile.h"
#include "export/SpectrumParameters.h"

namespace ZENIT::EXPORT {

namespace {

// Progress is reported in steps of this many spectra, so that reporting costs nothing beside
// the conversion.
constexpr int32_t PROGRESS_STEP = 64;

// Tells the progress in steps and the rest at the end, whichever way the conversion ends.
class CProgressSteps {
public:
  explicit CProgressSteps(IConvertProgress* pProgress) : m_pProgress(pProgress) {}
  ~CProgressSteps() {
    if (!m_pProgress) return;
    if (m_nPending) m_pProgress->SpectraDone(m_nPending);
    m_pProgress->FileDone();
  }
  CProgressSteps(const CProgressSteps&) = delete;
  CProgressSteps& operator=(const CProgressSteps&) = delete;

  void Add(int64_t nSpectra) {
    if (m_pProgress) m_pProgress->AddSpectra(nSpectra);
  }
  void Done() {
    if (m_pProgress && ++m_nPending == PROGRESS_STEP) {
      m_pProgress->SpectraDone(m_nPending);
      m_nPending = 0;
    }
  }

private:
  IConvertProgress* m_pProgress;
  int32_t m_nPending = 0;
};

void NoteLevel(std::vector<int32_t>& vecLastOfLevel, int32_t nIndex, int32_t nMsLevel) {
  if (static_cast<size_t>(nMsLevel) > vecLastOfLevel.size()) vecLastOfLevel.resize(static_cast<size_t>(nMsLevel), -1);
  vecLastOfLevel[static_cast<size_t>(nMsLevel - 1)] = nIndex;
}

}  // namespace

bool CAnalysisConverter::IsSelected(CAnalysisReader& reader, int32_t nIndex, int32_t nMsLevel) const {
  // MGF holds fragment spectra only.
  if (m_options.eFormat == EFormat::Mgf && nMsLevel < 2) return false;
  const QUERY::SSpectrumSelection& selection = m_options.selection;
  if (!selection.NeedsSpectrumInfo()) return true;
  // Only what the selection looks at is read.
  QUERY::SSpectrumInfo info;
  info.nIndex = nIndex;
  info.nMsLevel = nMsLevel;
  if (selection.optRetentionTime) info.dRetentionTime = reader.GetRetentionTime(nIndex);
  if (selection.optPrecursor) info.vecPrecursors = reader.GetPrecursors(nIndex);
  return selection.Matches(info);
}

SConversionResult CAnalysisConverter::Convert(const std::string& strInput, const std::string& strOutput,
                                              IConvertProgress* pProgress) const {
  if (m_options.eFormat == EFormat::Parquet) throw std::logic_error("Parquet is written by the Python package");
  CProgressSteps progress(pProgress);
  CAnalysisReader reader(strInput);
  const int32_t nCount = reader.GetSpectrumCount();
  // A scan set that ends early ends the survey there: "1-10" of a long analysis looks at ten.
  const QUERY::SSpectrumSelection& selection = m_options.selection;
  int32_t nEnd = nCount;
  if (selection.optScans && selection.optScans->Last() < nEnd) nEnd = static_cast<int32_t>(selection.optScans->Last());
  progress.Add(nEnd);

  // The spectra to write, in order; a spectrum left out is done once it is known to be.
  std::vector<int32_t> vecSelected;
  SMzmlRun run;
  const bool bMzml = m_options.eFormat == EFormat::Mzml;
  // mzML names the spectrum each precursor was selected from: the analysis does not record it,
  // so it is the nearest spectrum before of the stage's level (a full scan for the first). The
  // survey follows every spectrum's level for that; a source left out of the file is not named.
  std::vector<int32_t> vecLastOfLevel;       // [level - 1]: the latest spectrum of that level
  std::vector<char> vecWritten;              // [index]: whether the spectrum is among vecSelected
  std::vector<int32_t> vecSources;           // the precursors' sources of the selected spectra
  std::vector<size_t> vecSourcesStart{0};    // [selected]: where its sources start in vecSources
  if (bMzml) vecWritten.assign(static_cast<size_t>(nEnd), 0);
  for (int32_t i = 0; i < nEnd; ++i) {
    const bool bScan = selection.MatchesScan(int64_t{i} + 1);
    if (!bScan && !bMzml) {
      progress.Done();
      continue;
    }
    const int32_t nMsLevel = reader.GetMsLevel(i);
    if (!bScan || !IsSelected(reader, i, nMsLevel)) {
      if (bMzml) NoteLevel(vecLastOfLevel, i, nMsLevel);
      progress.Done();
      continue;
    }
    vecSelected.push_back(i);
    if (!bMzml) continue;
    vecWritten[static_cast<size_t>(i)] = 1;
    for (int32_t nLevel = 1; nLevel < nMsLevel; ++nLevel) {
      const int32_t nSource = static_cast<size_t>(nLevel) <= vecLastOfLevel.size() ? vecLastOfLevel[static_cast<size_t>(nLevel - 1)] : -1;
      vecSources.push_back(nSource >= 0 && vecWritten[static_cast<size_t>(nSource)] ? nSource : -1);
    }
    vecSourcesStart.push_back(vecSources.size());
    NoteLevel(vecLastOfLevel, i, nMsLevel);
    (nMsLevel == 1 ? run.bHasMs1 : run.bHasMsn) = true;
    if (m_options.eData == EDataChoice::Line) run.bHasCentroid = true;
    else if (m_options.eData == EDataChoice::Profile) run.bHasProfile = true;
    // Once both kinds have turned up there is nothing more to learn from reading line data.
    else if (!(run.bHasCentroid && run.bHasProfile)) (reader.HasLineData(i) ? run.bHasCentroid : run.bHasProfile) = true;
  }
  if (m_options.eFormat == EFormat::Mzml) {
    run.strRunId = reader.GetAnalysisName();
    run.nStartTime = reader.GetAcquisitionTime();
    run.nSpectra = static_cast<int32_t>(vecSelected.size());
    run.metadata.source = DescribeAnalysisFile(strInput);
    run.metadata.strOperator = reader.GetOperatorName();
    run.metadata.strSample = reader.GetSampleName();
    run.metadata.strMethod = reader.GetMethodName();
    const std::string strInstrument(PARAMETER_INSTRUMENT);
    for (int32_t i = 0; i < nCount && !run.instrument; ++i) run.instrument = reader.GetParameter(i, strInstrument);
  }

  COutputFile file(strOutput, m_options.bGzip);
  std::optional<CMzmlWriter> mzml;
  std::optional<CMgfWriter> mgf;
  if (m_options.eFormat == EFormat::Mzml) mzml.emplace(file, SMzmlOptions{m_options.bIndexed, m_options.bZlib, m_options.eMzNumpress, m_options.eIntensityNumpress}, run);
  else mgf.emplace(file, reader.GetAnalysisName());

  // What a worker hands to the writing thread: the spectrum as read and as formatted.
  struct SSlot {
    SExportSpectrum spectrum;
    bool bHasData = false;
    CMzmlWriter::SSpectrumText mzmlText;
    std::string strMgfText;
  };
  // Each worker opens the analysis for itself; the parameter tables after the reader, which
  // they rely on (see CSpectrumParameters).
  struct SWorker {
    CAnalysisReader reader;
    std::optional<CSpectrumParameters> parameters;
    std::vector<size_t> vecFilterScratch;
    SWorker(const std::string& strPath, bool bParameters) : reader(strPath) {
      if (bParameters) parameters.emplace(strPath);
    }
  };
  const bool bParameters = mzml && m_options.bParameters;
  SConversionResult result;
  BATCH::RunInOrder<SSlot>(
      static_cast<int64_t>(vecSelected.size()), m_options.nThreads,
      [&] { return std::make_unique<SWorker>(strInput, bParameters); },
      [&](std::unique_ptr<SWorker>& pWorker, int64_t nItem, SSlot& slot) {
        const int32_t nIndex = vecSelected[static_cast<size_t>(nItem)];
        slot.bHasData = pWorker->reader.Read(nIndex, m_options.eData, slot.spectrum);
        if (m_options.filters.Any())
          ApplyIntensityFilters(m_options.filters, slot.spectrum.vecMz, slot.spectrum.vecIntensity, pWorker->vecFilterScratch);
        if (pWorker->parameters) pWorker->parameters->Read(nIndex, slot.spectrum.vecParameters);
        if (mzml)
          slot.spectrum.vecPrecursorSources.assign(vecSources.begin() + static_cast<ptrdiff_t>(vecSourcesStart[static_cast<size_t>(nItem)]),
                                                   vecSources.begin() + static_cast<ptrdiff_t>(vecSourcesStart[static_cast<size_t>(nItem) + 1]));
        if (mzml) mzml->FormatSpectrum(slot.spectrum, static_cast<int32_t>(nItem), slot.mzmlText);
        else mgf->FormatSpectrum(slot.spectrum, slot.strMgfText);
      },
      [&](int64_t, const SSlot& slot) {
        if (!slot.bHasData) ++result.nSpectraWithoutData;
        if (mzml) mzml->WriteFormatted(slot.mzmlText);
        else if (!slot.strMgfText.empty()) mgf->WriteFormatted(slot.strMgfText);
        ++result.nSpectraWritten;
        progress.Done();
      });
  if (mzml) {
    mzml->Finish();
    result.nArraysWithoutNumpress = mzml->GetArraysWithoutNumpress();
  }
  file.Commit();
  return result;
}

}  // namespace ZENIT::EXPORT
