// The golden analyses were written independently of our code: each container must open clean,
// every block must read with a good checksum, and the file checksum must hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelTestSupport.h"

namespace Tamrel::TEST {
namespace {

// Collects every subdirectory of the fixtures directory that holds an analysis.zel and sorts the
// paths, because directory iteration order is unspecified and runs should visit the containers in
// a fixed order.
std::vector<std::string> FixtureContainers() {
  std::vector<std::string> vecPaths;
  for (const auto& entry : std::filesystem::directory_iterator(PELIDOR_FIXTURES_DIR)) {
    const auto path = entry.path() / "analysis.zel";
    if (entry.is_directory() && std::filesystem::exists(path)) vecPaths.push_back(path.string());
  }
  std::sort(vecPaths.begin(), vecPaths.end());
  return vecPaths;
}

TEST(TamrelFixtures, EveryGoldenContainerReadsBlockForBlock) {
  const auto vecPaths = FixtureContainers();
  // At least four containers must be found, so an empty or wrongly set fixtures directory fails
  // instead of passing with nothing checked.
  ASSERT_GE(vecPaths.size(), 4u);
  std::set<uint32_t> setVersions;
  for (const std::string& strPath : vecPaths) {
    SCOPED_TRACE(strPath);
    // Time and bytes are taken before opening, to show that reading changes neither.
    const auto timeBefore = std::filesystem::last_write_time(strPath);
    const auto vecBefore = ReadFileBytes(strPath);
    CLogCapture log;
    {
      const CTamrel tamrel(strPath, true);
      EXPECT_FALSE(tamrel.IsCorrupt());
      EXPECT_TRUE(tamrel.IsChecksumGood());
      EXPECT_FALSE(tamrel.HasDamagedSession());
      ASSERT_GE(tamrel.GetSessionCount(), 1u);
      size_t nEntries = 0;
      std::set<uint32_t> setIDs;
      for (size_t s = 0; s < tamrel.GetSessionCount(); ++s) {
        const auto& session = tamrel.GetSession(s);
        EXPECT_TRUE(session.IsClean());
        setVersions.insert(session.GetDirectory().GetVersion().AsLong());
        EXPECT_EQ(session.ComputeSessionChecksum(), session.GetChecksum());
        for (const auto& entry : session.GetDirectory().GetEntries()) {
          ++nEntries;
          // IDs must be unique across all sessions, not only within one.
          EXPECT_TRUE(setIDs.insert(entry.m_nUniqueID).second) << "ID " << entry.m_nUniqueID << " twice";
          const auto block = tamrel.ReadDataBlock(entry.m_nUniqueID);
          EXPECT_TRUE(block.bChecksumOK) << "block " << entry.m_nUniqueID;
          EXPECT_EQ(block.nType, entry.m_nType);
          EXPECT_EQ(block.arrOptions, entry.GetOptions());
          // Every listed ID lies below the next ID the container would hand out.
          EXPECT_LT(entry.m_nUniqueID, tamrel.PeekNextUniqueID());
        }
        // Each session's own directory is also stored as a block, of type DATABLOCK_CONTENTS, with
        // a good checksum.
        const auto directory = tamrel.ReadDataBlock(session.GetDirectory().GetOwnID());
        EXPECT_TRUE(directory.bChecksumOK);
        EXPECT_EQ(directory.nType, DATABLOCK_CONTENTS);
      }
      EXPECT_GT(nEntries, 0u);
      CTamrel::CSearchOptions all;
      all.m_bIncludeRemoved = true;
      // A search that includes removed blocks finds exactly the entries listed in the directories.
      EXPECT_EQ(tamrel.FindUniqueIDs(all).size(), nEntries);
      // Every analysis has exactly one analysis record.
      EXPECT_NE(tamrel.FindUniqueID(CTamrel::CSearchOptions::ForType(DATABLOCK_DS_ANALYSIS), true), 0u);
    }
    // The only log lines allowed are notes that the file is marked read-only.
    for (const auto& strLine : log.Lines())
      EXPECT_NE(strLine.find("is marked read-only"), std::string::npos) << "unexpected log line: " << strLine;
    EXPECT_EQ(std::filesystem::last_write_time(strPath), timeBefore);
    EXPECT_TRUE(ReadFileBytes(strPath) == vecBefore);
  }
  // Both directory forms occur among them.
  EXPECT_TRUE(setVersions.count(0x20001u));
  // Both version values are required, so each directory form is covered.
  EXPECT_TRUE(setVersions.count(0x30000u));
}

}  // namespace
}  // namespace Tamrel::TEST
