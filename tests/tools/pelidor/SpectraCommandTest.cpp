/*
 * Writes synthetic analyses and checks the spectra command's TSV and JSON tables against
 * ListSpectra, the library listing run with the same selection, which serves as the reference row
 * for row. The text of each TSV row is rebuilt from the reference with the NumberText helpers, so
 * column order and number formatting are both pinned down. The second test covers the edge cases:
 * a spectrum with no data, and a selection that matches nothing.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "query/SpectrumListing.h"
#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/JsonValue.h"
#include "tools/pelidor/NumberText.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

using namespace QUERY;

TEST(SpectraCommand, WritesARowPerSelectedSpectrumInTsvAndJson) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "run.d";
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 100;
  WriteAnalysis(strPath, settings, 12);
  SQueryRun run;
  // "2-" is an open range, MS level 2 and above; together with scans 1-10 this gives the six rows
  // asserted below.
  run.selection.optMsLevels = CIntegerSet::Parse("2-");
  run.selection.optScans = CIntegerSet::Parse("1-10");
  const std::vector<SSpectrumRow> vecRows = ListSpectra(strPath, run);
  ASSERT_EQ(vecRows.size(), 6u);  // MS2 and MS3 of three cycles

  const SRun tsv = RunTool({"spectra", strPath, "--ms-level", "2-", "--scans", "1-10"});
  ASSERT_EQ(tsv.nStatus, 0) << tsv.strErr;
  std::istringstream in(tsv.strOut);
  std::string strLine;
  // The first line is the header; the rows must follow in the order that ListSpectra returns them.
  std::getline(in, strLine);
  EXPECT_EQ(strLine, "scan\tms_level\tretention_time\tprecursors\tpoints\ttic\tbase_peak_mz\tbase_peak_intensity");
  for (const SSpectrumRow& row : vecRows) {
    ASSERT_TRUE(std::getline(in, strLine));
    std::string strPrecursors;
    // Precursors and the line spectrum's base peak as the floats they are stored as; computed
    // values as doubles.
    for (double d : row.vecPrecursors) strPrecursors += (strPrecursors.empty() ? "" : ",") + StoredFloatText(d);
    EXPECT_EQ(strLine, std::to_string(row.Scan()) + "\t" + std::to_string(row.nMsLevel) + "\t" +
                           DoubleText(row.dRetentionTime) + "\t" + strPrecursors + "\t" +
                           std::to_string(row.summary.nPoints) + "\t" + DoubleText(row.summary.dTotalIonCurrent) +
                           "\t" + StoredFloatText(row.summary.dBasePeakMz) + "\t" +
                           StoredFloatText(row.summary.dBasePeakIntensity));
    // Each MS level above 1 carries one more precursor: MS1 none, MS2 one, MS3 two.
    EXPECT_EQ(row.vecPrecursors.size(), static_cast<size_t>(row.nMsLevel - 1));
  }
  // Nothing may follow the last expected row.
  EXPECT_FALSE(std::getline(in, strLine));

  // With three threads the command must still give the rows in the order of the single reference
  // listing.
  const SRun json = RunTool({"spectra", strPath, "--ms-level", "2-", "--scans", "1-10", "--format", "json", "--threads", "3"});
  ASSERT_EQ(json.nStatus, 0) << json.strErr;
  const SJsonValue document = ParseJson(json.strOut);
  ASSERT_EQ(document["spectra"].vecElements.size(), vecRows.size());
  for (size_t i = 0; i < vecRows.size(); ++i) {
    const SJsonValue& row = document["spectra"][i];
    EXPECT_EQ(row["scan"].dValue, vecRows[i].Scan());
    EXPECT_EQ(row["ms_level"].dValue, vecRows[i].nMsLevel);
    EXPECT_EQ(row["precursors"].vecElements.size(), vecRows[i].vecPrecursors.size());
    EXPECT_EQ(row["points"].dValue, vecRows[i].summary.nPoints);
    EXPECT_EQ(row["tic"].dValue, vecRows[i].summary.dTotalIonCurrent);
    EXPECT_EQ(row["base_peak_mz"].dValue, vecRows[i].summary.dBasePeakMz);
  }
}

TEST(SpectraCommand, ASpectrumWithoutDataHasNoBasePeakAndNoSpectraIsAnEmptyTable) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "run.d";
  ZELWRITER::SAnalysisSettings settings;
  // With no profile coding, the spectra are written without profile data, so reading them with
  // --profile finds no points.
  settings.eProfile = ZELWRITER::EProfileCoding::None;
  WriteAnalysis(strPath, settings, 2);
  const SRun tsv = RunTool({"spectra", strPath, "--profile", "--scans", "1"});
  ASSERT_EQ(tsv.nStatus, 0) << tsv.strErr;
  // The row for scan 1 at MS level 1, found at the start of a line.
  EXPECT_NE(tsv.strOut.find("\n1\t1\t"), std::string::npos) << tsv.strOut;
  // Zero points, a total ion current of 0.0, and two empty base-peak fields end the row.
  EXPECT_NE(tsv.strOut.find("\t0\t0.0\t\t\n"), std::string::npos) << tsv.strOut;
  const SRun json = RunTool({"spectra", strPath, "--profile", "--format", "json"});
  ASSERT_EQ(json.nStatus, 0) << json.strErr;
  // In JSON the absent base peak is null rather than a number.
  EXPECT_TRUE(ParseJson(json.strOut)["spectra"][0]["base_peak_mz"].IsNull());

  // No written spectrum has a precursor at this m/z, so the selection matches nothing.
  const SRun none = RunTool({"spectra", strPath, "--precursor-mz", "1234.5", "--format", "json"});
  EXPECT_EQ(none.nStatus, 0) << none.strErr;
  // An empty selection still exits 0, with an empty "spectra" array rather than an error.
  EXPECT_TRUE(ParseJson(none.strOut)["spectra"].vecElements.empty());
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
