/*
 * Reads an analysis spectrum by spectrum into the parallel columns of SReportAnalysis.
 * GatherAnalysis opens the reader, reserves each column for the spectrum count and calls
 * AppendSpectrum for every index in order, telling progress in batches. AppendSpectrum reads the
 * line spectrum, or the profile when there is no line spectrum, takes the chromatogram figures
 * from what it read, and adds the line arrays and a downsampled profile as the options ask. One
 * SExportSpectrum serves as scratch for all the reads.
 */
#include "report/ReportData.h"

#include "export/AnalysisConverter.h"
#include "export/AnalysisReader.h"
#include "export/ExportSpectrum.h"
#include "report/ProfileDownsampling.h"

namespace ZENIT::REPORT {

namespace {

// Progress is told in steps of this many spectra, so that a large analysis does not spend its
// time on the progress bar.
constexpr int32_t PROGRESS_STEP = 256;

// Copies the m/z and intensity of each index ProfilePointsToDraw keeps, in the order it returns
// them, so the two arrays stay paired.
SPeaks Downsampled(const EXPORT::SExportSpectrum& spectrum, size_t nBudget) {
  SPeaks peaks;
  const std::vector<size_t> vecKept = ProfilePointsToDraw(spectrum.vecMz, spectrum.vecIntensity, nBudget);
  peaks.vecMz.reserve(vecKept.size());
  peaks.vecIntensity.reserve(vecKept.size());
  for (size_t i : vecKept) {
    peaks.vecMz.push_back(spectrum.vecMz[i]);
    peaks.vecIntensity.push_back(spectrum.vecIntensity[i]);
  }
  return peaks;
}

}  // namespace

// Levels that no spectrum has get no entry; the map yields levels in ascending order.
std::map<int32_t, int32_t> SReportAnalysis::LevelCounts() const {
  std::map<int32_t, int32_t> mapCounts;
  for (int32_t nLevel : vecMsLevel) ++mapCounts[nLevel];
  return mapCounts;
}

SReportAnalysis GatherAnalysis(const std::string& strPath, const SReportHeader& header, const SReportOptions& options,
                               EXPORT::IConvertProgress* pProgress) {
  EXPORT::CAnalysisReader reader(strPath);
  const int32_t nCount = reader.GetSpectrumCount();
  if (pProgress) pProgress->AddSpectra(nCount);

  SReportAnalysis analysis;
  analysis.header = header;
  analysis.bProfiles = options.bProfiles;
  analysis.vecRetentionTime.reserve(nCount);
  analysis.vecMsLevel.reserve(nCount);
  analysis.vecTotalIonCurrent.reserve(nCount);
  analysis.vecBasePeakIntensity.reserve(nCount);
  analysis.vecBasePeakMz.reserve(nCount);
  analysis.vecPrecursorMz.reserve(nCount);
  analysis.vecLines.reserve(nCount);
  if (options.bProfiles) analysis.vecProfiles.reserve(nCount);

  EXPORT::SExportSpectrum spectrum;
  for (int32_t i = 0; i < nCount; ++i) {
    AppendSpectrum(reader, i, options, analysis, spectrum);
    // Example with 600 spectra: reports of 256 after 256 and after 512, then 600 % 256 = 88 after
    // the last, so the reports add up to 600. With 512 spectra the last report is 256, through the
    // first branch.
    if (pProgress && ((i + 1) % PROGRESS_STEP == 0 || i + 1 == nCount))
      pProgress->SpectraDone((i + 1) % PROGRESS_STEP == 0 ? PROGRESS_STEP : (i + 1) % PROGRESS_STEP);
  }
  // Called even for an analysis without spectra.
  if (pProgress) pProgress->FileDone();
  return analysis;
}

void AppendSpectrum(EXPORT::CAnalysisReader& reader, int32_t nIndex, const SReportOptions& options,
                    SReportAnalysis& analysis, EXPORT::SExportSpectrum& spectrum) {
  const bool bFound = reader.Read(nIndex, EXPORT::EDataChoice::LineElseProfile, spectrum);
  const EXPORT::SSpectrumFigures figures = EXPORT::ComputeFigures(spectrum);
  // The scalar columns get an entry whatever Read returned, so every column keeps one entry per
  // index.
  analysis.vecRetentionTime.push_back(spectrum.dRetentionTime);
  analysis.vecMsLevel.push_back(spectrum.nMsLevel);
  analysis.vecTotalIonCurrent.push_back(figures.dTotalIonCurrent);
  analysis.vecBasePeakIntensity.push_back(figures.dBasePeakIntensity);
  analysis.vecBasePeakMz.push_back(figures.dBasePeakMz);
  // Only the last precursor stage is kept; a spectrum without precursors gets 0.
  analysis.vecPrecursorMz.push_back(spectrum.vecPrecursors.empty() ? 0.0 : spectrum.vecPrecursors.back());
  // A spectrum counts as a line spectrum only when one was read and it is centroided; any other
  // spectrum gets an empty entry so that vecLines stays aligned with the other columns.
  const bool bLine = bFound && spectrum.bCentroid;
  if (bLine && options.bLines) {
    SPeaks& line = analysis.vecLines.emplace_back();
    // Copied, not moved: the reader's arrays keep the capacity of the largest spectrum so far,
    // which thousands of kept line spectra would all carry.
    line.vecMz.assign(spectrum.vecMz.begin(), spectrum.vecMz.end());
    line.vecIntensity.assign(spectrum.vecIntensity.begin(), spectrum.vecIntensity.end());
  } else if (options.bLines) {
    analysis.vecLines.emplace_back();
  }
  if (options.bProfiles) {
    // Without a line spectrum the profile is what has just been read.
    const bool bProfile = bLine ? reader.Read(nIndex, EXPORT::EDataChoice::Profile, spectrum) : bFound;
    analysis.vecProfiles.push_back(bProfile ? Downsampled(spectrum, options.nProfileBudget) : SPeaks{});
  }
}

}  // namespace ZENIT::REPORT
