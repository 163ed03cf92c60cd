/*
 * Tests RIXOSpectra directly against a fake analysis and collection: counting, XY values, MS/MS
 * level, retention time, parents and spectrum parameters. A fresh object answers every index as
 * out of range until GetNumberOfSpectra stores a count, and each later count replaces it. That is
 * why MakeCounted counts before the checks. Mapped failure codes raise RIXOBaseException with the
 * getter's own function text, while XY values report failures only as false. ExtractParameters
 * returns raw ISingleParameter pointers, which Take owns and frees.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "access/AccessConstants.h"
#include "access/RIXOSpectra.h"
#include "tests/access/FakeVuda.h"

namespace ZENIT::CORVANEACCESS::TEST {
namespace {

// Every raised kind except unexpected must carry this path. Raised checks it for each caught
// exception.
const std::string PATH = "D:\\runs\\fake.d";

// What ExtractParameters made, compared as plain values.
struct SMade {
  // The defaulted == lets a whole expected list be compared in one EXPECT_EQ.
  std::string strName, strGroup;
  int32_t nType;
  double dNumber;
  std::string strText;
  bool operator==(const SMade&) const = default;
};

// Each pointer is owned at once, so it is freed even if a later getter throws. The number and text
// start at 0.0 and "". A text entry keeps the 0.0 and a number entry keeps the "", which tells
// them apart.
std::vector<SMade> Take(std::vector<ISingleParameter*> vecParameters) {
  std::vector<SMade> vecMade;
  for (ISingleParameter* p : vecParameters) {
    std::unique_ptr<ISingleParameter> pOwned(p);
    SMade made{p->GetName(), p->GetGroupName(), p->GetType(), 0.0, ""};
    p->GetDoubleValue(made.dNumber);
    p->GetStringValue(made.strText);
    vecMade.push_back(made);
  }
  return vecMade;
}

// Sets the internal name and group only when they are non-empty. An entry built only this way has
// no value.
CParameter Entry(const std::string& strDisplay, const std::string& strInternal, const std::string& strGroup) {
  CParameter parameter;
  parameter.SetAttribute("displayname", strDisplay);
  if (!strInternal.empty()) parameter.SetAttribute("internalname", strInternal);
  if (!strGroup.empty()) parameter.SetAttribute("group", strGroup);
  return parameter;
}
// The value's type decides how the filter treats the entry: std::string entries are kept as text,
// float entries as numbers, and long entries are dropped.
template <class T>
CParameter Entry(const std::string& strDisplay, const std::string& strInternal, const std::string& strGroup, T value) {
  CParameter parameter = Entry(strDisplay, strInternal, strGroup);
  parameter.SetValue(std::move(value));
  return parameter;
}

class SpectraTest : public ::testing::Test {
protected:
  // The collection is shared with the analysis's answer, so spectra added after construction are
  // seen on the next count.
  SpectraTest() { m_spAnalysis->collection.value = m_spCollection; }

  std::shared_ptr<CFakeSpectrum> AddSpectrum(std::vector<double> vecPrecursors = {}) {
    auto spSpectrum = m_spCollection->AddSpectrum();
    spSpectrum->precursors.value = std::move(vecPrecursors);
    return spSpectrum;
  }
  std::unique_ptr<RIXOSpectra> Make() { return std::make_unique<RIXOSpectra>(m_spAnalysis, PATH); }
  // Counting once brings every index below the collection's current size into range.
  std::unique_ptr<RIXOSpectra> MakeCounted() {
    auto pSpectra = Make();
    pSpectra->GetNumberOfSpectra();
    return pSpectra;
  }
  // The error kind and function text an operation raised; kind -1 when it raised nothing.
  template <class TCall>
  static std::pair<int32_t, std::string> Raised(TCall&& call) {
    try {
      call();
    } catch (const RIXOBaseException& e) {
      EXPECT_EQ(e.GetAnalysisPath(), e.GetErrorKind() == ERROR_KIND_UNEXPECTED ? "" : PATH);
      return {e.GetErrorKind(), e.GetFunction()};
    }
    return {-1, ""};
  }

  std::shared_ptr<CFakeAnalysis> m_spAnalysis = std::make_shared<CFakeAnalysis>();
  std::shared_ptr<CFakeCollection> m_spCollection = std::make_shared<CFakeCollection>();
};

// Before counting, index 0 gets the out-of-range answers: false, -1, 0.0 and no parents. After
// counting one spectrum, index 0 answers, and indices 1 and -1 stay out of range.
TEST_F(SpectraTest, FreshObjectRefusesEveryIndexUntilCounted) {
  auto spSpectrum = AddSpectrum({500.5});
  spSpectrum->retentionTime.value = 61.25;
  spSpectrum->mapData[SPECTRUM_MODE_LINE].value = std::make_shared<CFakeSpecData>(std::vector<double>{1.0},
                                                                                 std::vector<double>{2.0});
  auto pSpectra = Make();
  std::vector<double> vecX, vecY;
  EXPECT_FALSE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, 0, &vecX, &vecY));
  EXPECT_EQ(pSpectra->GetMSMSLevel(0), -1);
  EXPECT_EQ(pSpectra->GetRetentionTime(0), 0.0);
  EXPECT_TRUE(pSpectra->GetParents(0).empty());

  EXPECT_EQ(pSpectra->GetNumberOfSpectra(), 1);
  EXPECT_TRUE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, 0, &vecX, &vecY));
  EXPECT_EQ(vecX, std::vector<double>{1.0});
  EXPECT_EQ(pSpectra->GetMSMSLevel(0), 1);
  EXPECT_EQ(pSpectra->GetRetentionTime(0), 61.25);
  EXPECT_EQ(pSpectra->GetParents(0), std::vector<double>{500.5});
  EXPECT_EQ(pSpectra->GetMSMSLevel(1), -1);
  EXPECT_EQ(pSpectra->GetMSMSLevel(-1), -1);
}

// In these cases the MS/MS level equals the number of precursors: two precursors give 2 and none
// give 0. Once the count falls to 1, index 1 answers -1 again.
TEST_F(SpectraTest, EveryCountReplacesTheStoredOne) {
  AddSpectrum();
  AddSpectrum({400.0, 200.0});
  auto pSpectra = MakeCounted();
  EXPECT_EQ(pSpectra->GetMSMSLevel(1), 2);
  m_spCollection->count.value = 1;
  EXPECT_EQ(pSpectra->GetNumberOfSpectra(), 1);
  EXPECT_EQ(pSpectra->GetMSMSLevel(1), -1);
  EXPECT_EQ(pSpectra->GetMSMSLevel(0), 0);
}

// A count failure raises under FN_GET_NUMBER_OF_SPECTRA, here integrity mapped to corrupt.
TEST_F(SpectraTest, CountFailuresAreMapped) {
  m_spCollection->count.retCode = Failure(VUDA::VUDAERR_INTEGRITY);
  const auto raised = Raised([&] { Make()->GetNumberOfSpectra(); });
  EXPECT_EQ(raised, std::make_pair(ERROR_KIND_CORRUPT, std::string(FN_GET_NUMBER_OF_SPECTRA)));
}

// Modes other than line and profile return false and leave the output vectors as they were.
// Failing data, a failed spectrum request and a null output all give false rather than raising.
TEST_F(SpectraTest, XYValuesOnlyForModesOneAndTwoAndNeverRaise) {
  auto spSpectrum = AddSpectrum();
  spSpectrum->mapData[SPECTRUM_MODE_LINE].value =
      std::make_shared<CFakeSpecData>(std::vector<double>{300.0, 400.0}, std::vector<double>{5.0, 6.0});
  spSpectrum->mapData[SPECTRUM_MODE_PROFILE].value =
      std::make_shared<CFakeSpecData>(std::vector<double>{100.0}, std::vector<double>{7.0});
  auto spFailing = AddSpectrum();
  spFailing->mapData[SPECTRUM_MODE_LINE].retCode = Failure(VUDA::VUDAERR_FILE_OPEN);
  m_spCollection->AddSpectrum();
  // The third spectrum's request fails and delivers no spectrum.
  m_spCollection->vecSpectra.back().retCode = Failure(VUDA::VUDAERR_INTEGRITY);
  m_spCollection->vecSpectra.back().value = nullptr;
  auto pSpectra = MakeCounted();

  // The preset 42.0 and 43.0 show that the outputs are not touched for rejected modes.
  for (int nMode : {0, 3, -1}) {
    std::vector<double> vecX{42.0}, vecY{43.0};
    EXPECT_FALSE(pSpectra->GetXYValuesForSpectrum(nMode, 0, &vecX, &vecY)) << nMode;
    EXPECT_EQ(vecX, std::vector<double>{42.0});
    EXPECT_EQ(vecY, std::vector<double>{43.0});
  }
  std::vector<double> vecX, vecY;
  EXPECT_TRUE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, 0, &vecX, &vecY));
  EXPECT_EQ(vecX, (std::vector<double>{300.0, 400.0}));
  EXPECT_EQ(vecY, (std::vector<double>{5.0, 6.0}));
  EXPECT_TRUE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_PROFILE, 0, &vecX, &vecY));
  EXPECT_EQ(vecX, std::vector<double>{100.0});
  // Data that cannot be had, a spectrum that cannot be had, and nowhere to put the values.
  EXPECT_FALSE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, 1, &vecX, &vecY));
  EXPECT_FALSE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_PROFILE, 1, &vecX, &vecY));
  EXPECT_FALSE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, 2, &vecX, &vecY));
  EXPECT_FALSE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, 0, nullptr, &vecY));
}

// A failed spectrum request raises corrupt for level, time and parameters. GetParents instead
// returns an empty vector.
TEST_F(SpectraTest, FailingSpectrumRequestRaisesForLevelAndTimeButGivesNoParents) {
  AddSpectrum({622.0});
  m_spCollection->vecSpectra.back().retCode = Failure(VUDA::VUDAERR_INTEGRITY);
  m_spCollection->vecSpectra.back().value = nullptr;
  auto pSpectra = MakeCounted();
  EXPECT_EQ(Raised([&] { pSpectra->GetMSMSLevel(0); }),
            std::make_pair(ERROR_KIND_CORRUPT, std::string(FN_GET_MSMS_LEVEL)));
  EXPECT_EQ(Raised([&] { pSpectra->GetRetentionTime(0); }),
            std::make_pair(ERROR_KIND_CORRUPT, std::string(FN_GET_RETENTION_TIME)));
  EXPECT_EQ(Raised([&] { pSpectra->GetSpectrumParameters(0); }),
            std::make_pair(ERROR_KIND_CORRUPT, std::string(FN_GET_SPECTRUM_PARAMETERS)));
  EXPECT_TRUE(pSpectra->GetParents(0).empty());
}

// The MS/MS level comes from the precursors, so it raises the same seems-corrupt kind as
// GetParents. Each raises under its own function text. The retention time carries the factory
// code, so it raises no analysis.
TEST_F(SpectraTest, PrecursorAndTimeFailuresAreMappedWithTheirOperation) {
  auto spSpectrum = AddSpectrum({622.0});
  spSpectrum->precursors.retCode = Failure(VUDA::VUDAERR_METHOD_NOT_FOUND);
  spSpectrum->retentionTime.retCode = Failure(VUDA::VUDAERR_FACTORY);
  auto pSpectra = MakeCounted();
  EXPECT_EQ(Raised([&] { pSpectra->GetParents(0); }),
            std::make_pair(ERROR_KIND_SEEMS_CORRUPT, std::string(FN_GET_PARENTS)));
  EXPECT_EQ(Raised([&] { pSpectra->GetMSMSLevel(0); }),
            std::make_pair(ERROR_KIND_SEEMS_CORRUPT, std::string(FN_GET_MSMS_LEVEL)));
  EXPECT_EQ(Raised([&] { pSpectra->GetRetentionTime(0); }),
            std::make_pair(ERROR_KIND_NO_ANALYSIS, std::string(FN_GET_RETENTION_TIME)));
  // Unmapped codes are not reported: the values delivered are returned.
  spSpectrum->precursors.retCode = Failure(VUDA::VUDAERR_SPECTRUM_INDEX);
  EXPECT_EQ(pSpectra->GetMSMSLevel(0), 1);
}

// Only listed names with a text or float value are kept, in table order and with duplicates. Long
// values, unlisted names and entries without a value are dropped. The kept name is the display
// name, and the group may be empty.
TEST_F(SpectraTest, ParametersAreTheWhitelistedTextAndFloatEntriesInTableOrder) {
  auto spTable = std::make_shared<CFakeVarTab>();
  spTable->Add(Entry("Ion Source Type", "iSourceType", "Source", std::string("ESI")));
  spTable->Add(Entry("Ion Polarity", "iIonNeg", "Source", 1L));  // an integer code: dropped
  spTable->Add(Entry("Cap Exit", "CapExit", "Trap", 123.4f));     // not listed: dropped
  spTable->Add(Entry("Instrument Type", "iInstrType", "Instrument", std::string("Trap B")));
  spTable->Add(Entry("Instrument", "xInstr", "", 3.0f));
  spTable->Add(Entry("Mass Range Mode", "iExtendedRange", "Instrument"));  // no value: dropped
  spTable->Add(Entry("Ion Polarity", "", "Acquisition", std::string("Negative")));
  spTable->Add(Entry("Range", "iExtendedRange", "Other", 1.5f));
  spTable->Add(Entry("Ion Source Type", "iSourceType", "Source", std::string("both names")));
  AddSpectrum()->varTab.value = spTable;
  auto pSpectra = MakeCounted();
  const std::vector<SMade> vecExpected = {
      {"Ion Source Type", "Source", PARAMETER_TYPE_TEXT, 0.0, "ESI"},
      {"Instrument Type", "Instrument", PARAMETER_TYPE_TEXT, 0.0, "Trap B"},
      {"Instrument", "", PARAMETER_TYPE_NUMBER, 3.0, ""},
      {"Ion Polarity", "Acquisition", PARAMETER_TYPE_TEXT, 0.0, "Negative"},
      {"Range", "Other", PARAMETER_TYPE_NUMBER, 1.5, ""},
      {"Ion Source Type", "Source", PARAMETER_TYPE_TEXT, 0.0, "both names"},
  };
  EXPECT_EQ(Take(pSpectra->GetSpectrumParameters(0)), vecExpected);
}

// A failed table request is not raised even for a mapped code. The spectrum simply has no
// parameters.
TEST_F(SpectraTest, TableThatCannotBeHadGivesNoParametersWithoutRaising) {
  auto spSpectrum = AddSpectrum();
  spSpectrum->varTab.value = std::make_shared<CFakeVarTab>();
  spSpectrum->varTab.retCode = Failure(VUDA::VUDAERR_INTEGRITY);
  EXPECT_TRUE(MakeCounted()->GetSpectrumParameters(0).empty());
}

// An entry failing with the parameter-index code is skipped, and later entries are still made, so
// group C follows group A.
TEST_F(SpectraTest, UnreadableEntriesAreSkippedOrMapped) {
  auto spTable = std::make_shared<CFakeVarTab>();
  spTable->Add(Entry("Instrument", "", "A", 1.0f));
  spTable->Add(Entry("Instrument", "", "B", 2.0f));
  spTable->vecEntries.back().retCode = Failure(VUDA::VUDAERR_PARAMETER_INDEX);
  spTable->Add(Entry("Instrument", "", "C", 3.0f));
  auto pSpectra = Make();
  // Called directly on the table, with no count needed because no spectrum index is involved.
  std::vector<SMade> vecMade = Take(pSpectra->ExtractParameters(*spTable));
  ASSERT_EQ(vecMade.size(), 2u);
  EXPECT_EQ(vecMade[1].strGroup, "C");

  // A mapped failure after entries were made raises; those entries are freed, not leaked.
  spTable->vecEntries.back().retCode = Failure(VUDA::VUDAERR_INTEGRITY);
  EXPECT_EQ(Raised([&] { pSpectra->ExtractParameters(*spTable); }),
            std::make_pair(ERROR_KIND_CORRUPT, std::string(FN_EXTRACT_PARAMETERS)));
  // A foreign exception from an entry becomes unexpected, still under FN_EXTRACT_PARAMETERS.
  spTable->vecEntries.back().fnThrow = [] { throw std::bad_alloc(); };
  EXPECT_EQ(Raised([&] { pSpectra->ExtractParameters(*spTable); }),
            std::make_pair(ERROR_KIND_UNEXPECTED, std::string(FN_EXTRACT_PARAMETERS)));

  // Through GetSpectrumParameters the filter's own function text is kept.
  AddSpectrum()->varTab.value = spTable;
  // Recounting brings index 0, the spectrum just added with the throwing table, into range.
  pSpectra->GetNumberOfSpectra();
  EXPECT_EQ(Raised([&] { pSpectra->GetSpectrumParameters(0); }),
            std::make_pair(ERROR_KIND_UNEXPECTED, std::string(FN_EXTRACT_PARAMETERS)));
}

// A table count failing with not-implemented yields an empty list. Method-not-found is mapped and
// raises seems-corrupt.
TEST_F(SpectraTest, CountOfTheTableMappedOrEmpty) {
  CFakeVarTab table;
  table.Add(Entry("Instrument", "", "A", 1.0f));
  auto pSpectra = Make();
  table.count.retCode = Failure(VUDA::VUDAERR_NOT_IMPLEMENTED);
  EXPECT_TRUE(pSpectra->ExtractParameters(table).empty());
  table.count.retCode = Failure(VUDA::VUDAERR_METHOD_NOT_FOUND);
  EXPECT_EQ(Raised([&] { pSpectra->ExtractParameters(table); }),
            std::make_pair(ERROR_KIND_SEEMS_CORRUPT, std::string(FN_EXTRACT_PARAMETERS)));
}

}  // namespace
}  // namespace ZENIT::CORVANEACCESS::TEST
