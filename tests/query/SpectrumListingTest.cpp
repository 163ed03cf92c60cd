/*
 * Writes a 30-spectrum analysis and lists a scan selection with ListSpectra, in line and profile
 * modes and with 1 and 3 threads. Each row is compared against the reference read spectrum by
 * spectrum through the access layer: MS level, retention time, precursors, data flag, point count,
 * and the summary that SummarizeSpectrum computes from the reference points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/AccessConstants.h"
#include "query/SpectrumListing.h"
#include "tests/platform/TempDir.h"
#include "tests/query/QueryTestSupport.h"

namespace ZENIT::QUERY {
namespace {

using namespace CORVANEACCESS;

TEST(SpectrumListing, GivesARowPerSelectedSpectrumAsTheAccessLayerDescribesIt) {
  ::ZENIT::TEST::CTempDir dir;
  const std::string strPath = TEST::WriteQueryAnalysis(dir / "run.d");
  SSpectrumSelection selection;
  // Scans are numbered from 1, so the open "25-" stops at the last of the 30 spectra and the
  // expected list ends at 30.
  selection.optScans = CIntegerSet::Parse("2-4,10,25-");
  for (int nMode : {SPECTRUM_MODE_LINE, SPECTRUM_MODE_PROFILE}) {
    const std::vector<TEST::SReferenceSpectrum> vecSpectra = TEST::ReadReference(strPath, nMode);
    for (int nThreads : {1, 3}) {
      SQueryRun run;
      run.selection = selection;
      run.nMode = nMode;
      run.nThreads = nThreads;
      const std::vector<SSpectrumRow> vecRows = ListSpectra(strPath, run);
      std::vector<int64_t> vecScans;
      for (const SSpectrumRow& row : vecRows) {
        vecScans.push_back(row.Scan());
        // nIndex is zero-based into the reference, and at() throws rather than reading past it on
        // a bad index.
        const TEST::SReferenceSpectrum& s = vecSpectra.at(static_cast<size_t>(row.nIndex));
        const SSpectrumSummary summary = SummarizeSpectrum(s.vecMz, s.vecIntensity);
        EXPECT_EQ(row.nMsLevel, s.nMsLevel);
        // Exact equality throughout: the listing must give the same doubles the reference gives,
        // not merely close ones.
        EXPECT_EQ(row.dRetentionTime, s.dRetentionTime);
        EXPECT_EQ(row.vecPrecursors, s.vecPrecursors);
        EXPECT_EQ(row.bHasData, s.bHasData);
        EXPECT_EQ(row.summary.nPoints, static_cast<int64_t>(s.vecMz.size()));
        EXPECT_EQ(row.summary.dTotalIonCurrent, summary.dTotalIonCurrent);
        EXPECT_EQ(row.summary.dBasePeakMz, summary.dBasePeakMz);
        EXPECT_EQ(row.summary.dBasePeakIntensity, summary.dBasePeakIntensity);
      }
      // The rows must come back in scan order whatever the thread count.
      EXPECT_EQ(vecScans, (std::vector<int64_t>{2, 3, 4, 10, 25, 26, 27, 28, 29, 30})) << nMode << " " << nThreads;
    }
  }
}

}  // namespace
}  // namespace ZENIT::QUERY
