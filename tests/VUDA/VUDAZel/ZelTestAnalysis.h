#pragma once
// Analyses made block by block for the tests of the Zel implementation: the records of a small
// acquisition with every part replaceable (IDs, payloads, missing or damaged blocks), and
// summary records written field by field in each summary format.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "VUDA/VUDAZel/ZelConstants.h"
#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/MethodDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/SampleDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Structs/UserEntry.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/DateTimeTZI.h"

namespace ZENIT::VUDA::TEST {

using SOptions = std::array<Tamrel::OptionalLong, Tamrel::OPTION_COUNT>;
using ZRL::GENERIC::CBinary;

inline Tamrel::OptionalLong Opt(uint32_t nValue) { return Tamrel::OptionalLong(static_cast<int32_t>(nValue)); }

// The fields of one summary record; what the reader skips is filled with a marker, so that a
// reader taking a skipped field for a used one shows it.
struct SSummaryFields {
  uint32_t nTicks32 = 0;
  uint32_t nNumber = 0;
  uint32_t nTicksLow = 0;
  uint32_t nTicksHigh = 0;
  CBinary binPrecursors;
};
inline constexpr uint32_t SKIPPED_MARKER = 0xDEADBEEF;

inline CBinary EncodeSummary(const SSummaryFields& f, int32_t nFormat) {
  CBinary b;
  b << f.nTicks32 << SKIPPED_MARKER;
  if (nFormat >= READ::SUMMARY_FORMAT_2) b << f.nNumber << SKIPPED_MARKER << SKIPPED_MARKER << SKIPPED_MARKER << SKIPPED_MARKER;
  if (nFormat == READ::SUMMARY_FORMAT_2) b << SKIPPED_MARKER;
  if (nFormat >= READ::SUMMARY_FORMAT_3) {
    CBinary binSkipped;
    binSkipped << SKIPPED_MARKER;
    b << SKIPPED_MARKER << f.nTicksLow << f.nTicksHigh << SKIPPED_MARKER << f.binPrecursors << binSkipped;
  }
  return b;
}

inline CBinary Floats(std::initializer_list<float> values) {
  CBinary b;
  for (float f : values) b << f;
  return b;
}

// A small analysis: analysis record (running or finished), three users, method, sample,
// acquisition module, summary format item, and summaries. Every part can be changed or dropped
// before Write.
struct CTestAnalysis {
  static constexpr uint32_t ANALYSIS_ID_LOW = 0x12345, ANALYSIS_ID_HIGH = 2;
  static constexpr uint32_t MODULE_KEY = 81;

  Tamrel::CAnalysisDataEntry record;
  std::vector<Tamrel::CUserEntry> vecUsers;
  std::optional<CBinary> binMethod;  // the method block's payload; none writes no method block
  std::optional<CBinary> binSample;
  std::optional<int32_t> nModuleKind = READ::MODULE_KIND_PRIMARY;
  std::optional<uint32_t> nSummaryFormat;  // none writes no format item
  std::vector<CBinary> vecSummaries;
  bool bOldSummaryBlocks = false;
  std::optional<CBinary> binCollection;  // payload of a summary collection block
  std::vector<std::pair<uint32_t, CBinary>> vecProfiles;  // spectrum number, profile payload
  std::vector<std::pair<int32_t, std::pair<SOptions, CBinary>>> vecExtraBlocks;

  CTestAnalysis() {
    record.m_version = ZRL::GENERIC::CVersionNumber(2, 1);
    record.m_nAnalysisIdLow = ANALYSIS_ID_LOW;
    record.m_nAnalysisIdHigh = ANALYSIS_ID_HIGH;
    record.m_arnValues[Tamrel::ANALYSIS_VALUE_METHOD_ID] = 42;
    record.m_arnValues[Tamrel::ANALYSIS_VALUE_METHOD_ID + 1] = 43;
    record.m_arnValues[Tamrel::ANALYSIS_VALUE_SAMPLE_ID] = 769;
    record.m_arnValues[Tamrel::ANALYSIS_VALUE_SAMPLE_ID + 1] = 7;
    record.m_arnValues[Tamrel::ANALYSIS_VALUE_OPERATOR_ID] = 2;
    record.m_arnValues[Tamrel::ANALYSIS_VALUE_OPERATOR_ID + 1] = 0;
    record.m_acquisitionDateTime = ZRL::GENERIC::CDateTimeTZI(ZRL::GENERIC::CDateTime(2024, 3, 15, 9, 30, 0), true, 60);
    record.m_nStatus = Tamrel::ANALYSIS_STATUS_FINISHED;
    vecUsers = {User(1, 0, "admin"), User(2, 0, "Dr. Smith"), User(3, 0, "service")};
    Tamrel::CMethodDataEntry method;
    method.m_strText1 = "D:\\Methods\\standard.m";
    method.m_strName = "Tryptic digest MSn";
    binMethod = CBinary();
    method.WriteTo(*binMethod);
    Tamrel::CSampleDataEntry sample;
    sample.m_strName = "BSA 100 fmol";
    binSample = CBinary();
    sample.WriteTo(*binSample);
  }

  static Tamrel::CUserEntry User(uint32_t nLow, uint32_t nHigh, const std::string& strName) {
    Tamrel::CUserEntry user;
    user.m_nUserIdLow = nLow;
    user.m_nUserIdHigh = nHigh;
    user.m_strName = strName;
    return user;
  }

  uint32_t ModuleKey() const { return nModuleKind ? MODULE_KEY : 0; }

  // Summaries of consecutive spectra numbered from 1, each 100 ticks after the last.
  void AddSummaries(uint32_t nCount, int32_t nFormat) {
    nSummaryFormat = static_cast<uint32_t>(nFormat);
    for (uint32_t i = 0; i < nCount; ++i) {
      SSummaryFields f;
      f.nTicks32 = f.nTicksLow = 1000 + 100 * i;
      f.nNumber = i + 1;
      vecSummaries.push_back(EncodeSummary(f, nFormat));
    }
  }

  SOptions SummaryOptions(uint32_t nSpectrum) const {
    if (bOldSummaryBlocks) return {Opt(ModuleKey()), {}, {}, {}, {}};
    return {Opt(ANALYSIS_ID_LOW), Opt(ANALYSIS_ID_HIGH), Opt(nSpectrum), Opt(READ::SUMMARY_ITEM), Opt(ModuleKey())};
  }

  SOptions ItemOptions(uint32_t nSpectrum, uint32_t nItem) const {
    return {Opt(ANALYSIS_ID_LOW), Opt(ANALYSIS_ID_HIGH), Opt(nSpectrum), Opt(nItem), Opt(ModuleKey())};
  }

  // Writes <directory>/analysis.zel, replacing it; returns the directory.
  std::string Write(const std::string& strDirectory) const {
    std::filesystem::create_directories(strDirectory);
    auto pTamrel = Tamrel::CTamrel::CreateNew(strDirectory + "/" + READ::ZEL_FILE_NAME);
    Append(*pTamrel, Tamrel::DATABLOCK_DS_ANALYSIS, {}, Encode(record));
    for (const auto& user : vecUsers) Append(*pTamrel, Tamrel::DATABLOCK_DS_LS_USER, {}, Encode(user));
    if (binMethod)
      Append(*pTamrel, Tamrel::DATABLOCK_DS_METHOD,
             {Opt(record.GetMethodIdLow()), Opt(record.GetMethodIdHigh()), Opt(1), Opt(0x3000), {}}, *binMethod);
    if (binSample)
      Append(*pTamrel, Tamrel::DATABLOCK_DS_SAMPLE,
             {Opt(record.GetSampleIdLow()), Opt(record.GetSampleIdHigh()), Opt(0), Opt(0), Opt(0)}, *binSample);
    if (nModuleKind)
      Append(*pTamrel, Tamrel::DATABLOCK_DS_MODULE,
             {Opt(record.GetMethodIdLow()), Opt(record.GetMethodIdHigh()), Opt(MODULE_KEY), Opt(static_cast<uint32_t>(*nModuleKind)),
              Opt(0)},
             Text("acquisition module"));
    if (nSummaryFormat) {
      CBinary binFormat;
      binFormat << *nSummaryFormat;
      Append(*pTamrel, Tamrel::DATABLOCK_ANALYSIS_DATA_DATA, ItemOptions(0, Tamrel::ITEM_SUMMARY_FORMAT), binFormat);
    }
    for (size_t i = 0; i < vecSummaries.size(); ++i)
      Append(*pTamrel, bOldSummaryBlocks ? Tamrel::DATABLOCK_OLD_LINESPECQUICK : Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY,
             SummaryOptions(static_cast<uint32_t>(i + 1)), vecSummaries[i]);
    if (binCollection) {
      SOptions arrOptions = SummaryOptions(0);
      arrOptions[2] = {};
      Append(*pTamrel,
             bOldSummaryBlocks ? Tamrel::DATABLOCK_OLD_LINESPECQUICKCOLLECTION
                               : Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION,
             arrOptions, *binCollection);
    }
    for (const auto& [nSpectrum, binProfile] : vecProfiles)
      Append(*pTamrel, Tamrel::DATABLOCK_ANALYSIS_DATA_DATA, ItemOptions(nSpectrum, Tamrel::ITEM_PROFILE_SPECTRUM),
             binProfile);
    for (const auto& [nType, block] : vecExtraBlocks) Append(*pTamrel, nType, block.first, block.second);
    pTamrel->CloseWriteSession();
    pTamrel->Close();
    return strDirectory;
  }

  // A collection block's payload: count, then each summary as a CBinary.
  static CBinary Collection(uint32_t nCount, const std::vector<CBinary>& vecSummaries) {
    CBinary b;
    b << nCount;
    for (const auto& binSummary : vecSummaries) b << binSummary;
    return b;
  }

  template <class TRecord>
  static CBinary Encode(const TRecord& record) {
    CBinary b;
    record.WriteTo(b);
    return b;
  }

  static CBinary Text(const std::string& str) {
    CBinary b;
    b << str;
    return b;
  }

private:
  static void Append(Tamrel::CTamrel& tamrel, int32_t nType, const SOptions& arrOptions, const CBinary& binData) {
    tamrel.AppendDataBlock(nType, 0, arrOptions, binData, 0, false);
  }
};

}  // namespace ZENIT::VUDA::TEST
