#include "tests/fuzz/ChecksumRepair.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "tests/platform/TempDir.h"

namespace ZENIT::FUZZ {
namespace {

using Tamrel::CTamrel;

std::vector<uint8_t> ReadFile(const std::string& strPath) {
  std::ifstream file(strPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string WriteFile(const TEST::CTempDir& dir, const std::vector<uint8_t>& vecBytes) {
  const std::string strPath = (dir.Path() / "analysis.zel").string();
  std::ofstream(strPath, std::ios::binary).write(reinterpret_cast<const char*>(vecBytes.data()),
                                                 static_cast<std::streamsize>(vecBytes.size()));
  return strPath;
}

const char* const GOLDEN[] = {"legacy", "modern.d", "nomethod.d", "zerorun.d"};

// The writer's own checksums are what the repair computes: a sound file comes out unchanged,
// whatever its directory version and session count.
TEST(ChecksumRepair, LeavesEveryGoldenAnalysisAsTheWriterWroteIt) {
  for (const char* szName : GOLDEN) {
    SCOPED_TRACE(szName);
    const std::vector<uint8_t> vecOriginal = ReadFile(std::string(PELIDOR_FIXTURES_DIR) + "/" + szName + "/analysis.zel");
    ASSERT_GT(vecOriginal.size(), 1000u);
    std::vector<uint8_t> vecRepaired = vecOriginal;
    RepairChecksums(vecRepaired.data(), vecRepaired.size());
    EXPECT_EQ(vecRepaired, vecOriginal);
  }
}

// A changed payload byte breaks its block, session and file checksums; after the repair the
// container opens clean and every block reads with a good checksum.
TEST(ChecksumRepair, MakesAChangedPayloadReadAsSound) {
  std::vector<uint8_t> vecBytes = ReadFile(std::string(PELIDOR_FIXTURES_DIR) + "/modern.d/analysis.zel");
  const size_t nFirstPayload = 18 + 28 + 48;
  for (size_t nOffset : {nFirstPayload, nFirstPayload + 1, vecBytes.size() / 2}) vecBytes[nOffset] ^= 0x5A;
  const TEST::CTempDir dir;
  {
    const CTamrel damaged(WriteFile(dir, vecBytes), true);
    EXPECT_FALSE(damaged.IsChecksumGood());
  }
  RepairChecksums(vecBytes.data(), vecBytes.size());
  const CTamrel repaired(WriteFile(dir, vecBytes), true);
  EXPECT_TRUE(repaired.IsChecksumGood());
  EXPECT_FALSE(repaired.IsCorrupt());
  for (uint32_t nId : repaired.FindUniqueIDs(CTamrel::CSearchOptions())) {
    SCOPED_TRACE(nId);
    EXPECT_TRUE(repaired.ReadDataBlock(nId).bChecksumOK);
  }
}

// Buffers cut anywhere, or too short to hold a file, are walked without reading past their end.
TEST(ChecksumRepair, StaysInsideCutBuffers) {
  const std::vector<uint8_t> vecOriginal = ReadFile(std::string(PELIDOR_FIXTURES_DIR) + "/zerorun.d/analysis.zel");
  for (size_t nSize = 0; nSize < vecOriginal.size(); nSize += 97) {
    std::vector<uint8_t> vecCut(vecOriginal.begin(), vecOriginal.begin() + static_cast<std::ptrdiff_t>(nSize));
    RepairChecksums(vecCut.data(), vecCut.size());
    EXPECT_EQ(vecCut.size(), nSize);
  }
}

}  // namespace
}  // namespace ZENIT::FUZZ
