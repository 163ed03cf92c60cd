/*
 * Builds selections from MS level, scan number, retention time and precursor m/z criteria, alone
 * and combined. The expected indices come from filtering the reference spectra with plain lambdas.
 * Both SelectSpectra on the file and Matches on each spectrum's info must agree with those
 * indices. Further tests check that an unopenable analysis raises the access layer's own
 * exception, and that ParseMz reads a precursor m/z and refuses one that is not above zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "access/AccessConstants.h"
#include "access/RIXOExceptions.h"
#include "query/QueryError.h"
#include "query/SpectrumSelection.h"
#include "tests/platform/TempDir.h"
#include "tests/query/QueryTestSupport.h"

namespace ZENIT::QUERY {
namespace {

TEST(SpectrumSelection, KeepsTheSpectraEveryCriterionGivenAccepts) {
  ::ZENIT::TEST::CTempDir dir;
  const std::string strPath = TEST::WriteQueryAnalysis(dir / "run.d");
  const std::vector<TEST::SReferenceSpectrum> vecSpectra = TEST::ReadReference(strPath, CORVANEACCESS::SPECTRUM_MODE_LINE);
  ASSERT_EQ(vecSpectra.size(), 30u);
  // The middle spectrum's time is an inclusive bound for both the late and the combined
  // selections.
  const double dMidTime = vecSpectra[15].dRetentionTime;
  // A precursor of an MS2 scan, and where a 10 ppm window around it ends.
  size_t nMs2 = 0;
  while (vecSpectra[nMs2].nMsLevel != 2) ++nMs2;
  const double dPrecursor = vecSpectra[nMs2].vecPrecursors.at(0);

  using VRef = std::vector<TEST::SReferenceSpectrum>;
  // Collects the zero-based indices of the spectra fn accepts, in file order, which is the order
  // SelectSpectra is expected to return.
  const auto where = [](const VRef& v, auto&& fn) {
    std::vector<int32_t> vec;
    for (const auto& s : v)
      if (fn(s)) vec.push_back(s.nIndex);
    return vec;
  };
  SSpectrumSelection all;
  SSpectrumSelection ms1;
  ms1.optMsLevels = CIntegerSet::Parse("1");
  SSpectrumSelection ms23Scans;
  ms23Scans.optMsLevels = CIntegerSet::Parse("2-");
  ms23Scans.optScans = CIntegerSet::Parse("1-5,20,28-");
  SSpectrumSelection late;
  late.optRetentionTime = SRetentionTimeRange{dMidTime, INFINITY};
  SSpectrumSelection precursor;
  precursor.optPrecursor = SPrecursorFilter{dPrecursor, {10, EToleranceUnit::Ppm}};
  SSpectrumSelection nothing;
  // Scan 31 onward lies beyond the 30 spectra.
  nothing.optScans = CIntegerSet::Parse("31-");
  // Starts as a copy of ms1, so the combined selection keeps the MS level 1 criterion.
  SSpectrumSelection combined = ms1;
  combined.optRetentionTime = SRetentionTimeRange{0, dMidTime};
  combined.optScans = CIntegerSet::Parse("4-");

  struct SExpect {
    const char* pszWhat;
    // Held by reference because the selections above outlive the case array.
    const SSpectrumSelection& selection;
    std::vector<int32_t> vecIndices;
  } arrCases[] = {
      {"everything", all, where(vecSpectra, [](const auto&) { return true; })},
      {"full scans", ms1, where(vecSpectra, [](const auto& s) { return s.nMsLevel == 1; })},
      {"MS2 and up among scans 1-5,20,28-", ms23Scans,
       where(vecSpectra, [](const auto& s) {
         // The scan number is the index plus one.
         const int n = s.nIndex + 1;
         return s.nMsLevel >= 2 && (n <= 5 || n == 20 || n >= 28);
       })},
      {"from the middle on, both ends included", late,
       where(vecSpectra, [&](const auto& s) { return s.dRetentionTime >= dMidTime; })},
      {"precursor within 10 ppm", precursor,
       where(vecSpectra,
             [&](const auto& s) {
               for (double d : s.vecPrecursors)
                 if (std::fabs(d - dPrecursor) <= dPrecursor * 10e-6) return true;
               return false;
             })},
      {"scans beyond the end: empty, not an error", nothing, {}},
      {"criteria combine with and", combined,
       where(vecSpectra, [&](const auto& s) { return s.nMsLevel == 1 && s.dRetentionTime <= dMidTime && s.nIndex >= 3; })},
  };
  for (const SExpect& c : arrCases) {
    // SelectSpectra reads the file while Matches sees only the info built from the reference, so
    // the two paths must reach the same verdict.
    EXPECT_EQ(SelectSpectra(strPath, c.selection), c.vecIndices) << c.pszWhat;
    for (const auto& s : vecSpectra) {
      SSpectrumInfo info{s.nIndex, s.nMsLevel, s.dRetentionTime, s.vecPrecursors};
      const bool bSelected = std::find(c.vecIndices.begin(), c.vecIndices.end(), s.nIndex) != c.vecIndices.end();
      EXPECT_EQ(c.selection.Matches(info), bSelected) << c.pszWhat << ", spectrum " << s.nIndex;
    }
  }
  // The window must at least catch the MS2 spectrum the precursor was taken from, so the precursor
  // case cannot pass with an empty list.
  EXPECT_FALSE(SelectSpectra(strPath, precursor).empty());
  EXPECT_TRUE(all.SelectsAll());
  EXPECT_FALSE(nothing.NeedsSpectrumInfo());
}

TEST(SpectrumSelection, AnAnalysisThatCannotBeOpenedRaisesTheAccessLayersError) {
  ::ZENIT::TEST::CTempDir dir;
  // The failure surfaces as the access layer's RIXOBaseException, not as a CQueryError.
  EXPECT_THROW(SelectSpectra(dir / "missing.d", {}), CORVANEACCESS::RIXOBaseException);
}

TEST(SpectrumSelection, ReadsAPrecursorMzAndRefusesOneThatIsNotAboveZero) {
  EXPECT_EQ(ParseMz("445.12"), 445.12);
  EXPECT_EQ(ParseMz(" 445 "), 445);
  // Zero, negative, non-finite and trailing-text values are refused, each with the text quoted in
  // the message.
  for (const char* pszBad : {"", "0", "-445.12", "abc", "nan", "inf", "445.12da"}) {
    try {
      ParseMz(pszBad);
      ADD_FAILURE() << "accepted '" << pszBad << "'";
    } catch (const CQueryError& e) {
      EXPECT_NE(std::string(e.what()).find("'" + std::string(pszBad) + "'"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ZENIT::QUERY
