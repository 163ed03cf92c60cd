/*
 * Builds the TIC and BPC traces of an analysis's selected spectra. ComputeChromatograms opens the
 * analysis, selects the spectrum indices and runs one query pass. In that pass the workers reduce
 * each spectrum to its total ion current and base peak intensity, and the calling thread appends
 * the two numbers to the builder's traces in index order. A converter can also feed the builder
 * directly with raw m/z and intensity arrays, and the builder summarizes them itself.
 */
#include "query/Chromatogram.h"

#include "query/QueryPass.h"

namespace ZENIT::QUERY {

namespace {

const char* const TIC_NAME = "TIC";
const char* const BPC_NAME = "BPC";

}  // namespace

CChromatogramBuilder::CChromatogramBuilder() {
  m_chromatograms.tic.strName = TIC_NAME;
  m_chromatograms.bpc.strName = BPC_NAME;
}

void CChromatogramBuilder::Add(int32_t nIndex, double dRetentionTime, std::span<const double> spanMz,
                               std::span<const double> spanIntensity) {
  Add(nIndex, dRetentionTime, SummarizeSpectrum(spanMz, spanIntensity));
}

void CChromatogramBuilder::Add(int32_t nIndex, double dRetentionTime, const SSpectrumSummary& summary) {
  m_chromatograms.tic.Append(nIndex, dRetentionTime, summary.dTotalIonCurrent);
  m_chromatograms.bpc.Append(nIndex, dRetentionTime, summary.dBasePeakIntensity);
}

SChromatograms ComputeChromatograms(const std::string& strPath, const SQueryRun& run) {
  const CQueryAnalysis analysis(strPath, run);
  const std::vector<int32_t> vecIndices = analysis.Select(run.selection);
  CChromatogramBuilder builder;
  RunQueryPass(
      analysis, run, vecIndices,
      [](BATCH::SBatchSpectrum& spectrum) {
        const SSpectrumSummary summary = SummarizeSpectrum(spectrum.vecMz, spectrum.vecIntensity);
        // Only two doubles come back from the worker: slot 0 is the total and slot 1 is the base
        // peak intensity. The visitor below must read them in this same order.
        spectrum.vecReduced.assign({summary.dTotalIonCurrent, summary.dBasePeakIntensity});
      },
      [&](const BATCH::SBatchSpectrum& spectrum) {
        SSpectrumSummary summary;
        summary.dTotalIonCurrent = spectrum.vecReduced[0];
        summary.dBasePeakIntensity = spectrum.vecReduced[1];
        builder.Add(spectrum.nIndex, spectrum.dRetentionTime, summary);
      });
  return builder.Take();
}

}  // namespace ZENIT::QUERY
