#pragma once
// Opens a written analysis through the container's reading path and hands out its blocks, for
// tests that check what the writer left on disk.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"

namespace ZENIT::ZELWRITER::TEST {

using SOptions = std::array<Tamrel::OptionalLong, Tamrel::OPTION_COUNT>;

// Options as stored: values given, the rest absent.
inline SOptions Options(std::initializer_list<int64_t> values) {
  SOptions arrOptions;
  size_t i = 0;
  for (int64_t nValue : values) {
    if (nValue >= 0) arrOptions[i] = Tamrel::OptionalLong(static_cast<int32_t>(nValue));
    ++i;
  }
  return arrOptions;
}
inline constexpr int64_t ABSENT = -1;

class CWrittenAnalysis {
public:
  explicit CWrittenAnalysis(const std::string& strFile) : m_tamrel(strFile, true) {}

  Tamrel::CTamrel& Container() { return m_tamrel; }
  const Tamrel::CTamrel& Container() const { return m_tamrel; }

  std::vector<Tamrel::CTamrel::SDataBlock> BlocksOfType(int32_t nType) const {
    std::vector<Tamrel::CTamrel::SDataBlock> vecBlocks;
    for (uint32_t nId : m_tamrel.FindUniqueIDs(Tamrel::CTamrel::CSearchOptions::ForType(nType)))
      vecBlocks.push_back(m_tamrel.ReadDataBlock(nId));
    return vecBlocks;
  }

  // The one block stored under exactly these options; fails the test when there is none.
  Tamrel::CTamrel::SDataBlock Exact(int32_t nType, const SOptions& arrOptions) const {
    const uint32_t nId =
        m_tamrel.FindUniqueID(Tamrel::CTamrel::CSearchOptions(nType, arrOptions), false);
    EXPECT_NE(nId, 0u) << "no block of type " << nType;
    return nId == 0 ? Tamrel::CTamrel::SDataBlock{} : m_tamrel.ReadDataBlock(nId);
  }

  // The acquisition status of the analysis record.
  uint32_t AnalysisStatus() const { return AnalysisRecord().m_nStatus; }

  Tamrel::CAnalysisDataEntry AnalysisRecord() const {
    Tamrel::CAnalysisDataEntry entry;
    const auto vecBlocks = BlocksOfType(Tamrel::DATABLOCK_DS_ANALYSIS);
    EXPECT_EQ(vecBlocks.size(), 1u);
    if (vecBlocks.empty()) return entry;
    ZRL::GENERIC::CBinaryReader reader(vecBlocks[0].binData);
    entry.ReadFrom(reader);
    return entry;
  }

  // Opened clean, file checksum good, every block's checksum good.
  void ExpectSound() const {
    EXPECT_FALSE(m_tamrel.IsCorrupt());
    EXPECT_TRUE(m_tamrel.IsChecksumGood());
    EXPECT_FALSE(m_tamrel.HasDamagedSession());
    size_t nBlocks = 0;
    for (uint32_t nId : m_tamrel.FindUniqueIDs(Tamrel::CTamrel::CSearchOptions())) {
      EXPECT_TRUE(m_tamrel.ReadDataBlock(nId).bChecksumOK) << "block " << nId;
      ++nBlocks;
    }
    EXPECT_GT(nBlocks, 0u);
  }

private:
  Tamrel::CTamrel m_tamrel;
};

}  // namespace ZENIT::ZELWRITER::TEST
