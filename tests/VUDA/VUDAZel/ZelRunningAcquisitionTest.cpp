// Following an acquisition that is still being written: every count request picks up the spectra
// appended since, until the analysis record says the acquisition has ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VUDA/VUDAGeneric/Factory.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/ISpecData.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAZel/ZelFactory.h"
#include "ZODS-Core/DataStorageService/Structs/DataItemReader.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZelCollectionProbe.h"
#include "ZelTestAnalysis.h"
#include "tests/platform/TempDir.h"
#include "zelwriter/AnalysisWriter.h"

namespace ZENIT::VUDA::READ {
namespace {

using TEST::CCollectionProbe;
using TEST::CTestAnalysis;

ZELWRITER::SAnalysisSettings SmallSpectra(uint32_t nFormat, ZELWRITER::ESummaryBlocks eBlocks) {
  ZELWRITER::SAnalysisSettings settings;
  settings.analysisId = {CTestAnalysis::ANALYSIS_ID_LOW, CTestAnalysis::ANALYSIS_ID_HIGH};
  settings.nModuleKey = CTestAnalysis::MODULE_KEY;
  settings.nSummaryFormat = nFormat;
  settings.eSummaryBlocks = eBlocks;
  settings.eProfile = ZELWRITER::EProfileCoding::None;
  return settings;
}

// Appends one more format 4 summary to a finished file, as a writer that ignores the status would.
void AppendSummary(const std::string& strDirectory, uint32_t nSpectrum, const TEST::SOptions& arrOptions) {
  Tamrel::CTamrel tamrel(strDirectory + "/" + ZEL_FILE_NAME, true, Tamrel::CTamrel::EAccess::Writable);
  TEST::SSummaryFields fields;
  fields.nNumber = nSpectrum;
  fields.nTicksLow = 99999;
  tamrel.AppendDataBlock(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY, 0, arrOptions,
                         TEST::EncodeSummary(fields, SUMMARY_FORMAT_4));
  tamrel.Close();
}

// Where a summary of the analyses written here is stored; the writer's IDs are the test
// analysis' IDs.
TEST::SOptions SummaryOptions(uint32_t nSpectrum, bool bOldBlocks) {
  CTestAnalysis layout;
  layout.bOldSummaryBlocks = bOldBlocks;
  return layout.SummaryOptions(nSpectrum);
}

TEST(ZelRunningAcquisitionTest, CountFollowsTheWriterUntilTheAcquisitionEnds) {
  struct SCase {
    const char* szName;
    uint32_t nFormat;
    ZELWRITER::ESummaryBlocks eBlocks;
  };
  const SCase arrCases[] = {
      {"summary blocks, format 4", ZELWRITER::SUMMARY_FORMAT_4, ZELWRITER::ESummaryBlocks::Modern},
      // Numbered by position: the numbering goes on across refreshes.
      {"old summary blocks, format 1", ZELWRITER::SUMMARY_FORMAT_1, ZELWRITER::ESummaryBlocks::Old},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    ZENIT::TEST::CTempDir temp;
    const std::string strDirectory = temp / "running.d";
    ZELWRITER::CAnalysisWriter writer(strDirectory, SmallSpectra(c.nFormat, c.eBlocks), true, false);
    writer.CloseSession();

    CCollectionProbe probe(strDirectory);
    EXPECT_EQ(probe.Count(), 0);
    writer.WriteSpectra(3);
    writer.CloseSession();
    EXPECT_EQ(probe.Count(), 3);
    EXPECT_EQ(probe.Count(), 3);
    writer.WriteSpectra(4);
    writer.CloseSession();
    ASSERT_EQ(probe.Count(), 7);
    const auto vecEntries = probe.Entries();
    for (uint32_t i = 0; i < vecEntries.size(); ++i) {
      EXPECT_EQ(vecEntries[i].m_nSpectrumNumber, writer.SpectrumNumber(i)) << i;
      if (i > 0) {
        EXPECT_GT(vecEntries[i].m_dRetentionTime, vecEntries[i - 1].m_dRetentionTime) << i;
      }
    }

    writer.WriteSpectra(2);
    writer.Finish();
    // A reader opened after the end gets the container the first one holds, as it was read at 7
    // spectra; it reads the 2 written since too.
    EXPECT_EQ(CCollectionProbe(strDirectory).Count(), 9);
    EXPECT_EQ(probe.Count(), 9);
    // A reader opened now shares the container the first one holds, and reads all of it too.
    EXPECT_EQ(CCollectionProbe(strDirectory).Count(), 9);
    // Ended: spectra written after the end are not looked for any more.
    AppendSummary(strDirectory, 100, SummaryOptions(100, c.eBlocks == ZELWRITER::ESummaryBlocks::Old));
    EXPECT_EQ(probe.Count(), 9);
  }
}

// Counted at every spectrum, sessions ending now and then: the reader reads on from where it
// stopped (the session being written scanned on, a session its writer ended taken with its
// directory), and must count exactly the spectra written, in order, each once.
TEST(ZelRunningAcquisitionTest, CountFollowsEverySpectrumAcrossManyPollsAndSessionEnds) {
  for (const ZELWRITER::ESummaryBlocks eBlocks : {ZELWRITER::ESummaryBlocks::Modern, ZELWRITER::ESummaryBlocks::Old}) {
    SCOPED_TRACE(eBlocks == ZELWRITER::ESummaryBlocks::Old ? "old summary blocks" : "summary blocks");
    ZENIT::TEST::CTempDir temp;
    const std::string strDirectory = temp / "running.d";
    ZELWRITER::SAnalysisSettings settings = SmallSpectra(
        eBlocks == ZELWRITER::ESummaryBlocks::Old ? ZELWRITER::SUMMARY_FORMAT_1 : ZELWRITER::SUMMARY_FORMAT_4, eBlocks);
    // With its profile block, a spectrum's last, every spectrum on disk is whole.
    settings.eProfile = ZELWRITER::EProfileCoding::Plain;
    ZELWRITER::CAnalysisWriter writer(strDirectory, settings, true, false);
    writer.CloseSession();
    CCollectionProbe probe(strDirectory);
    constexpr int32_t SPECTRA = 40;
    for (int32_t n = 1; n <= SPECTRA; ++n) {
      writer.WriteSpectra(1);
      ASSERT_EQ(probe.Count(), n);
      if (n % 7 == 0 || n % 11 == 0) {
        writer.CloseSession();
        ASSERT_EQ(probe.Count(), n);
      }
    }
    const auto vecEntries = probe.Entries();
    for (uint32_t i = 0; i < vecEntries.size(); ++i) EXPECT_EQ(vecEntries[i].m_nSpectrumNumber, writer.SpectrumNumber(i)) << i;
    writer.Finish();
    EXPECT_EQ(probe.Count(), SPECTRA);
  }
}

TEST(ZelRunningAcquisitionTest, OnlyARunningAcquisitionIsReadAgain) {
  struct SCase {
    uint32_t nStatus;
    int32_t nCountAfterAppend;
  };
  const SCase arrCases[] = {
      {Tamrel::ANALYSIS_STATUS_RUNNING, 3},
      {Tamrel::ANALYSIS_STATUS_FINISHED, 2},
      {Tamrel::ANALYSIS_STATUS_LEGACY, 2},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.nStatus);
    ZENIT::TEST::CTempDir temp;
    CTestAnalysis analysis;
    analysis.record.m_nStatus = c.nStatus;
    analysis.AddSummaries(2, SUMMARY_FORMAT_4);
    const std::string strDirectory = analysis.Write(temp / "a.d");
    CCollectionProbe probe(strDirectory);
    EXPECT_EQ(probe.Count(), 2);
    AppendSummary(strDirectory, 3, analysis.SummaryOptions(3));
    EXPECT_EQ(probe.Count(), c.nCountAfterAppend);
  }
}

// Copies an analysis file with its last bytes cut off, as a reader may find it while the writer
// is half-way through a block.
void CopyCutShort(const std::string& strFrom, const std::string& strTo, size_t nCut) {
  std::ifstream in(strFrom, std::ios::binary);
  const std::string strBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::create_directories(std::filesystem::path(strTo).parent_path());
  std::ofstream(strTo, std::ios::binary).write(strBytes.data(), static_cast<std::streamsize>(strBytes.size() - nCut));
}

// Every spectrum of the copy has its line block, and its profile block when bProfile.
void ExpectEveryCountedSpectrumWhole(CCollectionProbe& probe, const std::string& strDirectory, bool bProfile) {
  const auto spTamrel = AcquireContainer(strDirectory + "/" + ZEL_FILE_NAME);
  for (const SZelSpectrumIndexEntry& entry : probe.Entries()) {
    std::vector<uint32_t> vecItems{Tamrel::ITEM_LINE_SPECTRUM};
    if (bProfile) vecItems.push_back(Tamrel::ITEM_PROFILE_SPECTRUM);
    for (uint32_t nItem : vecItems) {
      const Tamrel::SDataItemKey key{entry.m_nAnalysisIdLow, entry.m_nAnalysisIdHigh, entry.m_nSpectrumNumber,
                                     nItem, entry.m_nModuleKey};
      EXPECT_GT(Tamrel::ReadDataItem(*spTamrel, key).GetSize(), 0u) << entry.m_nSpectrumNumber << " " << nItem;
    }
  }
}

// The session an acquisition is writing has no directory yet. A spectrum is counted only once its
// blocks are all on disk, so that no spectrum reads as empty first and as data a moment later.
// The first spectrum of a running acquisition, read before any other is written, is not taken
// for the lone spectrum of a profile-only acquisition: it keeps its line data and its time.
TEST(ZelRunningAcquisitionTest, FirstSpectrumOfARunningAcquisitionKeepsItsLineAndTime) {
  ZENIT::TEST::CTempDir temp;
  const std::string strDirectory = temp / "running.d";
  ZELWRITER::SAnalysisSettings settings = SmallSpectra(ZELWRITER::SUMMARY_FORMAT_4, ZELWRITER::ESummaryBlocks::Modern);
  settings.eProfile = ZELWRITER::EProfileCoding::Plain;
  ZELWRITER::CAnalysisWriter writer(strDirectory, settings, true, false);
  writer.CloseSession();
  writer.WriteSpectra(1);
  writer.CloseSession();
  CCollectionProbe probe(strDirectory);
  ASSERT_EQ(probe.Count(), 1);
  const auto vecEntries = probe.Entries();
  EXPECT_FALSE(vecEntries[0].m_bProfileOnly);
  EXPECT_GT(vecEntries[0].m_dRetentionTime, 0.0);
}

TEST(ZelRunningAcquisitionTest, CountsASpectrumOnlyOnceAllItsBlocksAreWritten) {
  ZENIT::TEST::CTempDir temp;
  const std::string strDirectory = temp / "running.d";
  ZELWRITER::SAnalysisSettings settings = SmallSpectra(ZELWRITER::SUMMARY_FORMAT_4, ZELWRITER::ESummaryBlocks::Modern);
  settings.eProfile = ZELWRITER::EProfileCoding::Plain;
  ZELWRITER::CAnalysisWriter writer(strDirectory, settings, true, false);
  writer.CloseSession();
  writer.WriteSpectra(3);  // the session stays open: summary, line and profile of each spectrum

  struct SCase {
    const char* szName;
    size_t nCut;
    int32_t nCount;
  };
  const SCase arrCases[] = {
      {"the newest spectrum's blocks whole", 0, 3},
      // Its payload and checksum are there; only the slack behind them is missing.
      {"the newest spectrum's profile block without its slack", 5, 3},
      {"the newest spectrum's profile block torn in its checksum", 8 + 5, 2},
      {"the newest spectrum's profile block torn in its payload", 8 + 16 + 100, 2},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    const std::string strCopy = temp / ("copy" + std::to_string(c.nCut) + ".d");
    CopyCutShort(strDirectory + "/" + ZEL_FILE_NAME, strCopy + "/" + ZEL_FILE_NAME, c.nCut);
    CCollectionProbe probe(strCopy);
    ASSERT_EQ(probe.Count(), c.nCount);
    ExpectEveryCountedSpectrumWhole(probe, strCopy, true);
  }

  // The original file, read while the writer goes on.
  CCollectionProbe probe(strDirectory);
  EXPECT_EQ(probe.Count(), 3);
  writer.WriteSpectra(1);
  EXPECT_EQ(probe.Count(), 4);
  writer.CloseSession();
  EXPECT_EQ(probe.Count(), 4);
  writer.Finish();
  EXPECT_EQ(probe.Count(), 4);
}

// A writer that crashed leaves its last session without a directory, the analysis still running.
// Every spectrum whose blocks made it to disk is shown; one whose blocks stop short is not, since
// a reader cannot tell a crash from a writer that is about to go on.
TEST(ZelRunningAcquisitionTest, OpensFileWithInterruptedLastSession) {
  struct SCase {
    const char* szName;
    ZELWRITER::EProfileCoding eProfile;
    ZELWRITER::ESummaryBlocks eSummaries;
    ZELWRITER::EItemBlocks eItems;
    uint32_t nWhole;       // spectra written whole before the crash
    uint32_t nBlocks;      // blocks of the next scan written before the crash
    int32_t nCount;
  };
  using ZELWRITER::EItemBlocks;
  using ZELWRITER::EProfileCoding;
  using ZELWRITER::ESummaryBlocks;
  const SCase arrCases[] = {
      {"profiles: crash between spectra", EProfileCoding::Plain, ESummaryBlocks::Modern, EItemBlocks::Modern, 5, 0, 5},
      {"profiles: summary only", EProfileCoding::Plain, ESummaryBlocks::Modern, EItemBlocks::Modern, 4, 1, 4},
      {"profiles: summary and line", EProfileCoding::Plain, ESummaryBlocks::Modern, EItemBlocks::Modern, 4, 2, 4},
      {"profiles: summary, line and profile", EProfileCoding::Plain, ESummaryBlocks::Modern, EItemBlocks::Modern, 4, 3, 5},
      {"lines only: summary only", EProfileCoding::None, ESummaryBlocks::Modern, EItemBlocks::Modern, 4, 1, 4},
      {"lines only: summary and line", EProfileCoding::None, ESummaryBlocks::Modern, EItemBlocks::Modern, 4, 2, 5},
      {"older blocks: summary and line", EProfileCoding::Plain, ESummaryBlocks::Old, EItemBlocks::Fallback, 4, 2, 4},
      {"older blocks: everything", EProfileCoding::Plain, ESummaryBlocks::Old, EItemBlocks::Fallback, 4, 3, 5},
      // Nothing before it tells whether a profile is still to come.
      {"a first spectrum with its line only waits", EProfileCoding::None, ESummaryBlocks::Modern, EItemBlocks::Modern, 0, 2, 0},
      {"a first spectrum with its profile", EProfileCoding::Plain, ESummaryBlocks::Modern, EItemBlocks::Modern, 0, 3, 1},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    ZENIT::TEST::CTempDir temp;
    const std::string strDirectory = temp / "crashed.d";
    ZELWRITER::SAnalysisSettings settings = SmallSpectra(ZELWRITER::SUMMARY_FORMAT_4, c.eSummaries);
    settings.eProfile = c.eProfile;
    settings.eItems = c.eItems;
    {
      ZELWRITER::CAnalysisWriter writer(strDirectory, settings, true, false);
      writer.WriteSpectra(c.nWhole);
      writer.StopAfterBlocks(c.nBlocks);
    }
    CCollectionProbe probe(strDirectory);
    EXPECT_EQ(probe.Count(), c.nCount);
    ExpectEveryCountedSpectrumWhole(probe, strDirectory, c.eProfile != EProfileCoding::None);
  }
}

#ifdef PELIDOR_ZELGEN
// Starts `zelgen --live` with the options given, writing into the directory; its report lines
// come through the pipe.
FILE* StartLiveWriter(const std::string& strOptions, const std::string& strDirectory) {
  // The tool's path as the system spells it: the Windows shell cannot start "/...", which on a
  // Wine host names the same file on the current drive.
  const std::string strZelGen = std::filesystem::absolute(PELIDOR_ZELGEN).make_preferred().string();
  std::string strCommand = "\"" + strZelGen + "\" --live " + strOptions + " \"" + strDirectory + "\"";
  // The Windows shell drops the first and the last quote of a command with several quoted parts.
  if (std::filesystem::path::preferred_separator == '\\')
    strCommand = "\"" + strCommand + "\"";
  return popen(strCommand.c_str(), "r");
}
#endif

// A second process writes the analysis (zelgen --live): the collection's count rises between
// calls and stops changing once the writer has set the end status.
TEST(ZelRunningAcquisitionTest, CountRisesWhileAnotherProcessWrites) {
#ifndef PELIDOR_ZELGEN
  GTEST_SKIP() << "zelgen is not built";
#else
  RegisterZelFormat();
  ZENIT::TEST::CTempDir temp;
  const std::string strDirectory = temp / "live.d";
  constexpr int32_t TOTAL = 20;
  FILE* pOutput =
      StartLiveWriter("--interval 500 --per-session 4 -n " + std::to_string(TOTAL) + " --profile none", strDirectory);
  ASSERT_NE(pOutput, nullptr);

  std::shared_ptr<IAnalysis> spAnalysis;
  std::shared_ptr<ISpecCollection> spCollection;
  std::vector<int32_t> vecCounts;
  char szLine[512];
  bool bFinished = false;
  while (std::fgets(szLine, sizeof szLine, pOutput) != nullptr) {
    const std::string strLine = szLine;
    if (strLine.rfind("finished", 0) == 0) {
      bFinished = true;
      break;
    }
    if (strLine.rfind("running: ", 0) != 0) continue;
    // "running: <n> spectra", or the records alone before the first spectrum.
    const std::string strRest = strLine.substr(9);
    const int32_t nWritten = std::isdigit(static_cast<unsigned char>(strRest[0])) ? std::stoi(strRest) : 0;
    if (!spCollection) {
      ASSERT_TRUE(CreateAnalysis(spAnalysis, strDirectory).IsSuccess());
      ASSERT_TRUE(spAnalysis->GetSpecCollection(spCollection, ESpecCollectionKind::Spectra).IsSuccess());
    }
    int32_t nCount = -1;
    EXPECT_TRUE(spCollection->GetSpectrumCount(nCount).IsSuccess());
    // The writer pauses after each report, so the count has at least what was reported.
    EXPECT_GE(nCount, nWritten);
    EXPECT_LE(nCount, TOTAL);
    if (!vecCounts.empty()) {
      EXPECT_GE(nCount, vecCounts.back());
    }
    vecCounts.push_back(nCount);
  }
  EXPECT_EQ(pclose(pOutput), 0);
  ASSERT_TRUE(bFinished);
  ASSERT_NE(spCollection, nullptr);
  ASSERT_GE(vecCounts.size(), 3u);
  EXPECT_EQ(vecCounts.front(), 0);
  EXPECT_TRUE(std::any_of(vecCounts.begin(), vecCounts.end(), [](int32_t n) { return n > 0 && n < TOTAL; }));

  int32_t nCount = -1;
  EXPECT_TRUE(spCollection->GetSpectrumCount(nCount).IsSuccess());
  EXPECT_EQ(nCount, TOTAL);
  // The end status stops the refresh: a block appended afterwards is not seen.
  AppendSummary(strDirectory, TOTAL + 1, SummaryOptions(TOTAL + 1, false));
  EXPECT_TRUE(spCollection->GetSpectrumCount(nCount).IsSuccess());
  EXPECT_EQ(nCount, TOTAL);
#endif
}

// Readers on several threads open a growing analysis over and over, as a viewer following it
// does, and read its newest counted spectra at once. They share the container, and each count
// reads the sessions again while the writer (another process) appends and closes sessions every
// few milliseconds. A counted spectrum must read whole on the first try: its line and its
// profile. Every run of this failed while a session the writer finished during a reading of the
// sessions could vanish from that reading, spectra counted a moment before with it.
TEST(ZelRunningAcquisitionTest, ReadersOfAGrowingAnalysisReadEveryCountedSpectrumWhole) {
#ifndef PELIDOR_ZELGEN
  GTEST_SKIP() << "zelgen is not built";
#else
  RegisterZelFormat();
  constexpr int ACQUISITIONS = 6;
  constexpr int READERS = 4;
  std::mutex mutex;
  std::vector<std::string> vecFailures;
  long nReads = 0;
  for (int nAcquisition = 0; nAcquisition < ACQUISITIONS; ++nAcquisition) {
    ZENIT::TEST::CTempDir temp;
    const std::string strDirectory = temp / "live.d";
    FILE* pOutput = StartLiveWriter("--seed " + std::to_string(nAcquisition + 1) +
                                        " --interval 10 --per-session 2 -n 40 --points 300 --quiet",
                                    strDirectory);
    ASSERT_NE(pOutput, nullptr);
    // The records are written before zelgen starts: wait for the file, then read until it ends.
    const std::filesystem::path file = std::filesystem::path(strDirectory) / ZEL_FILE_NAME;
    for (int i = 0; i < 2000 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> bWriterDone{false};
    std::vector<std::thread> vecReaders;
    for (int r = 0; r < READERS; ++r) {
      vecReaders.emplace_back([&] {
        // A last round after the writer ended reads the finished analysis.
        for (bool bLast = false; !bLast;) {
          bLast = bWriterDone.load();
          std::shared_ptr<IAnalysis> spAnalysis;
          std::shared_ptr<ISpecCollection> spCollection;
          int32_t nCount = 0;
          if (!CreateAnalysis(spAnalysis, strDirectory).IsSuccess() ||
              !spAnalysis->GetSpecCollection(spCollection, ESpecCollectionKind::Spectra).IsSuccess() ||
              !spCollection->GetSpectrumCount(nCount).IsSuccess())
            continue;  // the records may still be on their way
          for (int32_t i = std::max(0, nCount - 2); i < nCount; ++i) {
            for (int32_t nKind : {DATA_KIND_LINE, DATA_KIND_PROFILE}) {
              std::shared_ptr<ISpectrum> spSpectrum;
              std::shared_ptr<ISpecData> spData;
              std::vector<double> vecX;
              const bool bRead = spCollection->GetSpectrum(spSpectrum, i).IsSuccess() && spSpectrum &&
                                 spSpectrum->GetSpecData(spData, nKind).IsSuccess() && spData &&
                                 spData->GetXValues(vecX, UNIT_DEFAULT).IsSuccess() && !vecX.empty();
              const std::lock_guard lock(mutex);
              ++nReads;
              if (!bRead && vecFailures.size() < 10)
                vecFailures.push_back("acquisition " + std::to_string(nAcquisition) + ": spectrum " +
                                      std::to_string(i) + " of " + std::to_string(nCount) +
                                      (nKind == DATA_KIND_LINE ? ", line" : ", profile"));
            }
          }
        }
      });
    }
    char szLine[512];
    while (std::fgets(szLine, sizeof szLine, pOutput) != nullptr) {
    }
    const int nExit = pclose(pOutput);
    bWriterDone = true;
    for (std::thread& reader : vecReaders) reader.join();
    ASSERT_EQ(nExit, 0);
  }
  EXPECT_GT(nReads, 0);
  for (const std::string& strFailure : vecFailures) ADD_FAILURE() << "counted but not read whole: " << strFailure;
#endif
}

}  // namespace
}  // namespace ZENIT::VUDA::READ
