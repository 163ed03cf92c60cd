/*
 * Lists one row per selected spectrum, holding its index, MS level, retention time, precursors and
 * peak summary. The workers summarize each spectrum and pack four numbers into vecReduced by slot.
 * The calling thread unpacks them into one reused row and hands that row to the callback in index
 * order. The vector overload collects copies of those rows.
 */
#include "query/SpectrumListing.h"

#include "query/QueryPass.h"

namespace ZENIT::QUERY {

namespace {

// The summary travels from the worker in vecReduced in this order.
enum ESummarySlot { SLOT_POINTS, SLOT_TOTAL, SLOT_BASE_MZ, SLOT_BASE_INTENSITY, SLOT_COUNT };

}  // namespace

void ListSpectra(const std::string& strPath, const SQueryRun& run,
                 const std::function<void(const SSpectrumRow&)>& fnRow) {
  const CQueryAnalysis analysis(strPath, run);
  const std::vector<int32_t> vecIndices = analysis.Select(run.selection);
  // One row is reused for every spectrum, with each field overwritten. A callback must copy
  // whatever it keeps, as the vector overload does.
  SSpectrumRow row;
  RunQueryPass(
      analysis, run, vecIndices,
      [](BATCH::SBatchSpectrum& spectrum) {
        const SSpectrumSummary summary = SummarizeSpectrum(spectrum.vecMz, spectrum.vecIntensity);
        // The worker and the visitor share the slot enum, so adding a field means adding a slot
        // before SLOT_COUNT.
        spectrum.vecReduced.resize(SLOT_COUNT);
        // A point count fits a double exactly far beyond any spectrum's size.
        spectrum.vecReduced[SLOT_POINTS] = static_cast<double>(summary.nPoints);
        spectrum.vecReduced[SLOT_TOTAL] = summary.dTotalIonCurrent;
        spectrum.vecReduced[SLOT_BASE_MZ] = summary.dBasePeakMz;
        spectrum.vecReduced[SLOT_BASE_INTENSITY] = summary.dBasePeakIntensity;
      },
      [&](const BATCH::SBatchSpectrum& spectrum) {
        row.nIndex = spectrum.nIndex;
        // The level is nMsmsLevel plus one, so a spectrum with nMsmsLevel 0 is listed as MS level
        // 1.
        row.nMsLevel = spectrum.nMsmsLevel + 1;
        row.dRetentionTime = spectrum.dRetentionTime;
        row.vecPrecursors = spectrum.vecParents;
        row.bHasData = spectrum.bHasData;
        row.summary.nPoints = static_cast<int64_t>(spectrum.vecReduced[SLOT_POINTS]);
        row.summary.dTotalIonCurrent = spectrum.vecReduced[SLOT_TOTAL];
        row.summary.dBasePeakMz = spectrum.vecReduced[SLOT_BASE_MZ];
        row.summary.dBasePeakIntensity = spectrum.vecReduced[SLOT_BASE_INTENSITY];
        fnRow(row);
      });
}

std::vector<SSpectrumRow> ListSpectra(const std::string& strPath, const SQueryRun& run) {
  std::vector<SSpectrumRow> vecRows;
  ListSpectra(strPath, run, [&vecRows](const SSpectrumRow& row) { vecRows.push_back(row); });
  return vecRows;
}

}  // namespace ZENIT::QUERY
