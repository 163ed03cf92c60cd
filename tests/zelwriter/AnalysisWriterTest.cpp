/*
 * Tests CAnalysisWriter by writing small analyses into temporary directories and reading them back
 * with CWrittenAnalysis and the record readers. ExpectContent and ExpectRecords check that each
 * block sits under the exact key a reader searches with, in modern and old layouts alike, and that
 * the records reach their operator, method and sample by ID. The other tests cover directory
 * versions, compression, repeatable bytes, live writing with sessions closed one by one, a writer
 * dropped before Finish, and splitting into sessions of at most 2000 blocks. They also cover
 * refusing to overwrite or to accept settings the format cannot hold, and a reader opening the
 * file while a writer thread appends.
 */
#include "zelwriter/AnalysisWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZODS-Core/DataStorageService/Structs/DataItemReader.h"
#include "ZODS-Core/DataStorageService/Structs/MethodDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/SampleDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Structs/UserEntry.h"
#include "tests/platform/TempDir.h"
#include "tests/zelwriter/HexBytes.h"
#include "tests/zelwriter/LayoutVariants.h"
#include "tests/zelwriter/SummaryFields.h"
#include "tests/zelwriter/WrittenAnalysis.h"
#include "zelwriter/AnalysisRecords.h"

namespace ZENIT::ZELWRITER {
namespace {

using TEST::ABSENT;
using TEST::Bytes;
using TEST::CWrittenAnalysis;
using TEST::Options;
using ZENIT::TEST::CTempDir;
using ZRL::GENERIC::CBinary;
using ZRL::GENERIC::CBinaryReader;

// Forty points per profile keeps each written spectrum small.
SAnalysisSettings SmallSettings() {
  SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 40;
  return settings;
}

// Returns the path of the analysis file that WriteInTwoSessions created under the directory
// strName.
std::string WriteAnalysis(const CTempDir& dir, const std::string& strName,
                          const SAnalysisSettings& settings, uint32_t nSpectra) {
  return TEST::WriteInTwoSessions(dir / strName, settings, nSpectra);
}

// Reads in binary mode so that byte comparisons see exactly what is on disk.
std::vector<uint8_t> FileBytes(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The records as the record readers decode them: the IDs that tie them together, the names.
void ExpectRecords(const CWrittenAnalysis& analysis, const SAnalysisSettings& s) {
  const Tamrel::CAnalysisDataEntry record = analysis.AnalysisRecord();
  // The oldest records carry version 1.0 and the legacy status; all others carry 2.1 and, once
  // finished, ANALYSIS_STATUS_FINISHED.
  EXPECT_EQ(record.m_version, s.bOldestRecords ? ZRL::GENERIC::CVersionNumber(1, 0) : ZRL::GENERIC::CVersionNumber(2, 1));
  EXPECT_EQ(record.m_nStatus, s.bOldestRecords ? Tamrel::ANALYSIS_STATUS_LEGACY : Tamrel::ANALYSIS_STATUS_FINISHED);
  EXPECT_EQ(record.m_nAnalysisIdLow, s.analysisId.nLow);
  EXPECT_EQ(record.m_nAnalysisIdHigh, s.analysisId.nHigh);
  EXPECT_EQ(record.m_acquisitionDateTime, ZRL::GENERIC::CDateTimeTZI(s.acquired));

  std::vector<std::string> vecOperators;
  for (const auto& block : analysis.BlocksOfType(Tamrel::DATABLOCK_DS_LS_USER)) {
    Tamrel::CUserEntry user;
    CBinaryReader reader(block.binData);
    user.ReadFrom(reader);
    // A user counts only if both halves of its ID match the record's operator ID, and exactly one
    // such user, named s.strOperator, must exist.
    if (user.m_nUserIdLow == record.GetOperatorIdLow() && user.m_nUserIdHigh == record.GetOperatorIdHigh())
      vecOperators.push_back(user.GetName());
  }
  EXPECT_EQ(vecOperators, std::vector<std::string>{s.strOperator});

  Tamrel::CMethodDataEntry method;
  // The method block must be found under exact options built from the record's method ID halves,
  // and its payload must decode to s.strMethod.
  const auto methodBlock = analysis.Exact(
      Tamrel::DATABLOCK_DS_METHOD, Options({record.GetMethodIdLow(), record.GetMethodIdHigh(), 1, 0x3000, ABSENT}));
  CBinaryReader methodReader(methodBlock.binData);
  method.ReadFrom(methodReader);
  EXPECT_EQ(method.GetName(), s.strMethod);

  Tamrel::CSampleDataEntry sample;
  // The sample block is found the same way, by the record's sample ID halves with zeros after
  // them.
  const auto sampleBlock = analysis.Exact(
      Tamrel::DATABLOCK_DS_SAMPLE, Options({record.GetSampleIdLow(), record.GetSampleIdHigh(), 0, 0, 0}));
  CBinaryReader sampleReader(sampleBlock.binData);
  sample.ReadFrom(sampleReader);
  EXPECT_EQ(sample.GetName(), s.strSample);
}

// What readers find by the keys they search with: records, module, format, variable table,
// and for every summary in search order the line (and profile) item it names.
void ExpectContent(const CWrittenAnalysis& analysis, const SAnalysisSettings& s, uint32_t nSpectra) {
  // Item keys use module 0 when no module kind is set; otherwise they use nModuleKey.
  const uint32_t nModule = s.nModuleKind == 0 ? 0 : s.nModuleKey;
  const bool bModernItems = s.eItems == EItemBlocks::Modern;
  const int64_t nAidLow = s.analysisId.nLow, nAidHigh = s.analysisId.nHigh;

  ExpectRecords(analysis, s);
  const auto vecModules = analysis.BlocksOfType(Tamrel::DATABLOCK_DS_MODULE);
  if (s.nModuleKind == 0) {
    EXPECT_TRUE(vecModules.empty());
  } else {
    ASSERT_EQ(vecModules.size(), 1u);
    EXPECT_EQ(vecModules[0].arrOptions, Options({42, 42, nModule, s.nModuleKind, 0}));
  }

  // Each item under its exact key, and the same payload through the record layer's item lookup.
  auto item = [&](uint32_t nItem, uint32_t nSpectrum) {
    // Every item must be found through ReadDataItem with the five-part key, and its payload must
    // equal the block found directly by type and options.
    const CBinary binLookedUp = Tamrel::ReadDataItem(
        analysis.Container(), {s.analysisId.nLow, s.analysisId.nHigh, nSpectrum, nItem, nModule});
    EXPECT_FALSE(binLookedUp.IsEmpty());
    if (bModernItems) {
      auto block = analysis.Exact(Tamrel::DATABLOCK_ANALYSIS_DATA_DATA,
                                  Options({nAidLow, nAidHigh, nSpectrum, nItem, nModule}));
      EXPECT_EQ(block.binData, binLookedUp);
      return block;
    }
    // Old layouts keep each item kind in its own block type: the format in OLD_GLOBALDATA, the
    // variable table in OLD_VARTABLE, line spectra in OLD_LINESPEC and everything else, such as
    // profiles, in OLD_SCANSPEC.
    const int32_t nType = nItem == Tamrel::ITEM_SUMMARY_FORMAT   ? Tamrel::DATABLOCK_OLD_GLOBALDATA
                          : nItem == Tamrel::ITEM_VARIABLE_TABLE ? Tamrel::DATABLOCK_OLD_VARTABLE
                          : nItem == Tamrel::ITEM_LINE_SPECTRUM  ? Tamrel::DATABLOCK_OLD_LINESPEC
                                                         : Tamrel::DATABLOCK_OLD_SCANSPEC;
    const bool bPerSpectrum = nItem == Tamrel::ITEM_LINE_SPECTRUM || nItem == Tamrel::ITEM_PROFILE_SPECTRUM;
    // Old per-spectrum blocks are keyed by module and spectrum number; the format and the variable
    // table are keyed by module alone.
    auto block = analysis.Exact(nType, bPerSpectrum ? Options({nModule, nSpectrum}) : Options({nModule}));
    EXPECT_EQ(block.binData, binLookedUp);
    return block;
  };
  CBinary binFormat;
  // The format item holds nothing but nSummaryFormat serialised.
  binFormat << s.nSummaryFormat;
  EXPECT_EQ(item(Tamrel::ITEM_SUMMARY_FORMAT, 0).binData, binFormat);
  const CBinary binVarTab = item(Tamrel::ITEM_VARIABLE_TABLE, 0).binData;
  CBinaryReader varTab(binVarTab);
  // The variable table's payload must start with the CGenericVarTab magic number.
  EXPECT_NO_THROW(varTab >> ZRL::GENERIC::CMagicNumber("CGenericVarTab"));

  const bool bModernSummaries = s.eSummaryBlocks == ESummaryBlocks::Modern;
  const auto vecSummaries = analysis.BlocksOfType(bModernSummaries ? Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY
                                                                   : Tamrel::DATABLOCK_OLD_LINESPECQUICK);
  // One summary per spectrum, taken in the order readers search them.
  ASSERT_EQ(vecSummaries.size(), nSpectra);
  uint64_t nPreviousTicks = 0;
  for (uint32_t i = 0; i < nSpectra; ++i) {
    SCOPED_TRACE(testing::Message() << "summary " << i);
    const TEST::SSummaryFields fields = TEST::ReadSummaryFields(vecSummaries[i].binData, s.nSummaryFormat);
    // The oldest format stores no number: readers number spectra by their position.
    const uint32_t nNumber = s.nSummaryFormat == SUMMARY_FORMAT_1 ? i : fields.nSpectrumNumber;
    if (s.nSummaryFormat != SUMMARY_FORMAT_1) {
      // Formats other than the oldest number spectra from 1, so summary i carries i + 1.
      EXPECT_EQ(nNumber, i + 1);
    }
    // Modern summaries are keyed by analysis ID, spectrum number, ITEM_LINE_SPECTRUM and module;
    // old ones by module alone.
    EXPECT_EQ(vecSummaries[i].arrOptions, bModernSummaries
                                              ? Options({nAidLow, nAidHigh, nNumber, Tamrel::ITEM_LINE_SPECTRUM, nModule})
                                              : Options({nModule}));
    // Ticks must rise strictly from one summary to the next, and the first must be above zero
    // because nPreviousTicks starts at 0.
    EXPECT_GT(fields.nTicks, nPreviousTicks);
    nPreviousTicks = fields.nTicks;
    EXPECT_FALSE(item(Tamrel::ITEM_LINE_SPECTRUM, nNumber).binData.IsEmpty());
    if (s.eProfile != EProfileCoding::None) {
      EXPECT_FALSE(item(Tamrel::ITEM_PROFILE_SPECTRUM, nNumber).binData.IsEmpty());
    }
  }
  if (s.eProfile == EProfileCoding::None) {
    // Only the format, the variable table and the line items.
    EXPECT_EQ(analysis.BlocksOfType(bModernItems ? Tamrel::DATABLOCK_ANALYSIS_DATA_DATA
                                                 : Tamrel::DATABLOCK_OLD_SCANSPEC).size(),
              bModernItems ? 2 + nSpectra : 0);
  }

  const auto vecCollections = analysis.BlocksOfType(bModernSummaries ? Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION
                                                                     : Tamrel::DATABLOCK_OLD_LINESPECQUICKCOLLECTION);
  if (!s.bSummaryCollection) {
    EXPECT_TRUE(vecCollections.empty());
    return;
  }
  // When a collection is asked for there must be exactly one, keyed like a summary but with the
  // spectrum number absent.
  ASSERT_EQ(vecCollections.size(), 1u);
  EXPECT_EQ(vecCollections[0].arrOptions, bModernSummaries
                                              ? Options({nAidLow, nAidHigh, ABSENT, Tamrel::ITEM_LINE_SPECTRUM, nModule})
                                              : Options({nModule}));
  CBinary binExpected;
  binExpected << nSpectra;
  // The collection's payload is the spectrum count followed by every summary's bytes, in order.
  for (const auto& summary : vecSummaries) binExpected << summary.binData;
  EXPECT_EQ(vecCollections[0].binData, binExpected);
}

TEST(AnalysisWriter, EveryVariantOpensSoundWithItsBlocksWhereReadersLook) {
  CTempDir dir;
  int nCase = 0;
  for (const TEST::SLayoutVariant& variant : TEST::LayoutVariants()) {
    SCOPED_TRACE(variant.szName);
    SAnalysisSettings settings = SmallSettings();
    variant.change(settings);
    const std::string strFile =
        TEST::WriteInTwoSessions(dir / ("case" + std::to_string(nCase++) + ".d"), settings, 7);
    CWrittenAnalysis analysis(strFile);
    analysis.ExpectSound();
    // The summary collection adds a third session to the two that WriteInTwoSessions writes.
    EXPECT_EQ(analysis.Container().GetSessionCount(), settings.bSummaryCollection ? 3u : 2u);
    ExpectContent(analysis, settings, 7);
  }
}

TEST(AnalysisWriter, SessionsUseTheDirectoryVersionAskedFor) {
  CTempDir dir;
  // Both versions must be accepted; 2.0 is among the settings refused further down.
  for (const ZRL::GENERIC::CVersionNumber& version : {ZRL::GENERIC::CVersionNumber(2, 1), ZRL::GENERIC::CVersionNumber(3, 0)}) {
    SAnalysisSettings settings = SmallSettings();
    settings.directoryVersion = version;
    CWrittenAnalysis analysis(WriteAnalysis(dir, "v" + version.AsString(), settings, 4));
    // Every session's directory must carry the version asked for, not just the first.
    for (size_t i = 0; i < analysis.Container().GetSessionCount(); ++i)
      EXPECT_EQ(analysis.Container().GetSession(i).GetDirectory().GetVersion(), version);
  }
}

TEST(AnalysisWriter, CompressionSetting) {
  CTempDir dir;
  for (bool bCompress : {true, false}) {
    SAnalysisSettings settings = SmallSettings();
    settings.bCompress = bCompress;
    CWrittenAnalysis analysis(WriteAnalysis(dir, bCompress ? "on" : "off", settings, 2));
    // The variable table deflates well: its stored size tells whether it was deflated.
    const auto block = analysis.Exact(Tamrel::DATABLOCK_ANALYSIS_DATA_DATA,
                                      Options({settings.analysisId.nLow, settings.analysisId.nHigh, 0,
                                               Tamrel::ITEM_VARIABLE_TABLE, settings.nModuleKey}));
    if (bCompress) {
      // nSpace is the stored size: deflated, it is smaller than the payload; plain, it equals it.
      EXPECT_LT(block.nSpace, block.binData.GetSize());
    } else {
      EXPECT_EQ(block.nSpace, block.binData.GetSize());
    }
  }
}

TEST(AnalysisWriter, SameSettingsWriteTheSameBytes) {
  CTempDir dir;
  SAnalysisSettings settings = SmallSettings();
  const auto vecFirst = FileBytes(WriteAnalysis(dir, "a", settings, 9));
  const auto vecAgain = FileBytes(WriteAnalysis(dir, "b", settings, 9));
  settings.content.nSeed = 2;
  const auto vecOther = FileBytes(WriteAnalysis(dir, "c", settings, 9));
  // The same settings must give identical files in different directories, while another seed must
  // change the bytes.
  EXPECT_EQ(vecFirst, vecAgain);
  EXPECT_NE(vecFirst, vecOther);
}

TEST(AnalysisWriter, LiveAcquisitionIsCompleteAfterEverySessionAndEndsFinished) {
  CTempDir dir;
  const SAnalysisSettings settings = SmallSettings();
  CAnalysisWriter writer(dir / "live.d", settings, true, false);
  // Closing at once puts the records in a session of their own, which is why the first check finds
  // a running analysis with no spectra.
  writer.CloseSession();
  auto expectState = [&](uint32_t nStatus, size_t nSpectra) {
    CWrittenAnalysis analysis(writer.GetFilePath());
    analysis.ExpectSound();
    EXPECT_EQ(analysis.AnalysisStatus(), nStatus);
    EXPECT_EQ(analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size(), nSpectra);
  };
  expectState(Tamrel::ANALYSIS_STATUS_RUNNING, 0);
  for (uint32_t nSession = 1; nSession <= 3; ++nSession) {
    writer.WriteSpectra(2);
    writer.CloseSession();
    SCOPED_TRACE(nSession);
    // After each closed session the file opens sound, still running, with two more spectra: 2, 4,
    // then 6.
    expectState(Tamrel::ANALYSIS_STATUS_RUNNING, 2 * nSession);
  }
  writer.Finish();
  expectState(Tamrel::ANALYSIS_STATUS_FINISHED, 6);
  EXPECT_EQ(writer.GetSpectrumCount(), 6u);
  writer.Finish();  // once is enough
  // Writing after Finish throws std::logic_error and leaves the file at six finished spectra.
  EXPECT_THROW(writer.WriteSpectra(1), std::logic_error);
  expectState(Tamrel::ANALYSIS_STATUS_FINISHED, 6);
}

TEST(AnalysisWriter, WriterGoneBeforeTheEndLeavesACompleteRunningAnalysis) {
  CTempDir dir;
  std::string strFile;
  {
    CAnalysisWriter writer(dir / "stopped.d", SmallSettings(), true, false);
    writer.WriteSpectra(2);
    // The writer is destroyed without Finish; its two spectra must still be readable and the
    // status must stay running.
    strFile = writer.GetFilePath();
  }
  CWrittenAnalysis analysis(strFile);
  analysis.ExpectSound();
  EXPECT_EQ(analysis.AnalysisStatus(), Tamrel::ANALYSIS_STATUS_RUNNING);
  EXPECT_EQ(analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size(), 2u);
}

TEST(AnalysisWriter, OpenSessionLeavesEarlierSessionsReadable) {
  CTempDir dir;
  CAnalysisWriter writer(dir / "open.d", SmallSettings(), true, false);
  writer.WriteSpectra(3);
  writer.CloseSession();
  writer.WriteSpectra(2);  // the session stays open, as when a reader looks in mid-acquisition
  // The size is taken before a reader opens the file, so that opening can be shown not to write to
  // it.
  const auto nSizeBefore = std::filesystem::file_size(writer.GetFilePath());
  {
    CWrittenAnalysis analysis(writer.GetFilePath());
    // At least the three spectra of the closed session are required; the open session's two may or
    // may not show.
    EXPECT_GE(analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size(), 3u);
    EXPECT_EQ(analysis.AnalysisStatus(), Tamrel::ANALYSIS_STATUS_RUNNING);
  }
  EXPECT_EQ(std::filesystem::file_size(writer.GetFilePath()), nSizeBefore) << "the reader wrote";
  writer.Finish();
  CWrittenAnalysis analysis(writer.GetFilePath());
  analysis.ExpectSound();
  EXPECT_EQ(analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size(), 5u);
}

TEST(AnalysisWriter, LargeAcquisitionsAreSplitIntoSessionsOfAtMost2000Blocks) {
  CTempDir dir;
  // Deflated blocks and plain ones take different ways into the container; both are split.
  for (bool bCompress : {true, false}) {
    SCOPED_TRACE(bCompress);
    SAnalysisSettings settings = SmallSettings();
    // Eight points per profile keeps 1400 spectra quick to write while still passing the block
    // limit.
    settings.content.nPointsPerProfile = 8;
    settings.bCompress = bCompress;
    const std::string strFile =
        WriteAnalysis(dir, bCompress ? "large.d" : "plain.d", settings, 1400);  // 4209 blocks
    CWrittenAnalysis analysis(strFile);
    analysis.ExpectSound();
    // 4209 blocks at no more than 2000 per session need at least ceil(4209 / 2000) = 3 sessions.
    EXPECT_GE(analysis.Container().GetSessionCount(), 3u);
    for (size_t i = 0; i < analysis.Container().GetSessionCount(); ++i)
      EXPECT_LE(analysis.Container().GetSession(i).GetDirectory().GetEntryCount(), 2000u);
    EXPECT_EQ(analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size(), 1400u);
  }
}

TEST(AnalysisWriter, KeepsAnExistingAnalysisUnlessToldToReplaceIt) {
  CTempDir dir;
  const std::string strFile = WriteAnalysis(dir, "kept.d", SmallSettings(), 2);
  const auto vecBefore = FileBytes(strFile);
  // Without the replace flag the constructor throws before touching the file, so its bytes stay as
  // they were.
  EXPECT_THROW(CAnalysisWriter(dir / "kept.d", SmallSettings(), false, false), std::runtime_error);
  EXPECT_EQ(FileBytes(strFile), vecBefore);
  {
    // With the last argument true the two old spectra are replaced by five new ones.
    CAnalysisWriter writer(dir / "kept.d", SmallSettings(), false, true);
    writer.WriteSpectra(5);
    writer.Finish();
  }
  CWrittenAnalysis analysis(strFile);
  analysis.ExpectSound();
  EXPECT_EQ(analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size(), 5u);
}

TEST(AnalysisWriter, RefusesSettingsTheFormatCannotHoldBeforeWritingAnything) {
  struct Case {
    const char* szName;
    std::function<void(SAnalysisSettings&)> change;
  };
  const Case cases[] = {
      {"summary format", [](SAnalysisSettings& s) { s.nSummaryFormat = 0xBFA00005; }},
      {"directory version", [](SAnalysisSettings& s) { s.directoryVersion = {2, 0}; }},
      {"variable table version", [](SAnalysisSettings& s) { s.varTabVersion = {1, 2}; }},
      {"module key without module", [](SAnalysisSettings& s) { s.nModuleKind = 0; }},
      {"points per unit", [](SAnalysisSettings& s) { s.content.nPointsPerUnit = 0; }},
  };
  CTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    SAnalysisSettings settings = SmallSettings();
    c.change(settings);
    // Each refused setting throws std::invalid_argument from the constructor, and the analysis
    // directory is never created.
    EXPECT_THROW(CAnalysisWriter(dir / "refused.d", settings, false, false), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "refused.d"));
  }
}

TEST(AnalysisWriter, TicksBeyond32BitsNeedAWideSummaryFormat) {
  CTempDir dir;
  SAnalysisSettings settings = SmallSettings();
  // 300000 s at 64 µs per tick is 4,687,500,000 ticks, above 2^32 = 4,294,967,296.
  settings.content.dStartSeconds = 300000.0;  // beyond 2^32 ticks of 64 us
  CWrittenAnalysis wide(WriteAnalysis(dir, "wide.d", settings, 3));
  wide.ExpectSound();
  const auto vecSummaries = wide.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY);
  ASSERT_EQ(vecSummaries.size(), 3u);
  // Read back as SUMMARY_FORMAT_4, the first spectrum's ticks times SECONDS_PER_TICK must give the
  // start back to within a millisecond.
  EXPECT_NEAR(static_cast<double>(TEST::ReadSummaryFields(vecSummaries[0].binData, SUMMARY_FORMAT_4).nTicks) *
                  SECONDS_PER_TICK,
              300000.0, 1e-3);
  settings.nSummaryFormat = SUMMARY_FORMAT_3;
  // The narrow format passes the constructor; the overflow is caught only when a spectrum's ticks
  // are written.
  CAnalysisWriter narrow(dir / "narrow.d", settings, false, false);
  EXPECT_THROW(narrow.WriteSpectra(1), std::invalid_argument);
}

TEST(AnalysisWriter, ReadersFollowingALiveAcquisitionAlwaysSeeTheClosedSessions) {
  CTempDir dir;
  SAnalysisSettings settings = SmallSettings();
  settings.content.nPointsPerProfile = 200;
  CAnalysisWriter writer(dir / "follow.d", settings, true, false);
  writer.CloseSession();
  const std::string strFile = writer.GetFilePath();
  // Updated after each CloseSession, so a value loaded before an opening is a lower bound on the
  // spectra that opening must find.
  std::atomic<uint32_t> nClosedSpectra{0};
  std::atomic<bool> bDone{false};
  std::thread acquisition([&] {
    // Forty sessions of three spectra each make the 120 checked at the end.
    for (int nSession = 0; nSession < 40; ++nSession) {
      writer.WriteSpectra(3);
      writer.CloseSession();
      nClosedSpectra = writer.GetSpectrumCount();
    }
    writer.Finish();
    bDone = true;
  });
  // A reader opening at any moment finds every spectrum of the sessions closed before it opened;
  // an unfinished last session may or may not show, but never makes the opening fail.
  int nOpenings = 0;
  while (!bDone) {
    // Loaded before the open, so every spectrum it counts belongs to a session closed before the
    // reader started.
    const uint32_t nAtLeast = nClosedSpectra;
    try {
      CWrittenAnalysis analysis(strFile);
      const auto vecSummaries = analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY);
      EXPECT_GE(vecSummaries.size(), nAtLeast);
      for (const auto& summary : vecSummaries) EXPECT_FALSE(summary.binData.IsEmpty());
    } catch (const std::exception& e) {
      // A failed opening is recorded and the loop goes on, rather than the exception ending the
      // test.
      ADD_FAILURE() << "opening " << nOpenings << " failed: " << e.what();
    }
    ++nOpenings;
  }
  acquisition.join();
  // Fails if the writer finished before the loop could open the file even once.
  EXPECT_GT(nOpenings, 0);
  CWrittenAnalysis analysis(strFile);
  analysis.ExpectSound();
  EXPECT_EQ(analysis.AnalysisStatus(), Tamrel::ANALYSIS_STATUS_FINISHED);
  EXPECT_EQ(analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size(), 120u);
}

}  // namespace
}  // namespace ZENIT::ZELWRITER
