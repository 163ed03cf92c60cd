/*
 * Checks that the output file writes into a side file with the .part suffix and moves it over the
 * target only on Commit, leaving an existing file untouched otherwise. It also checks that the
 * position and SHA-1 count the content as written, before any gzip packing, and that a failure to
 * open names the path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/export/ExportTestSupport.h"
#include "export/OutputFile.h"

namespace ZENIT::EXPORT::TEST {
namespace {

using ZENIT::TEST::CTempDir;

TEST(OutputFile, ReplacesThePathOnlyWhenComplete) {
  CTempDir dir;
  const std::string strPath = dir.WriteFile("out.txt", "earlier");
  {
    COutputFile file(strPath, false);
    file.Write("new content");
    // The write went to the .part file, so the target still holds its earlier content.
    EXPECT_EQ(ReadWholeFile(strPath), "earlier");
    // Destroyed without Commit, as when a conversion fails: the earlier file stays.
  }
  EXPECT_EQ(ReadWholeFile(strPath), "earlier");
  EXPECT_FALSE(std::filesystem::exists(strPath + ".part"));
  COutputFile file(strPath, false);
  file.Write("new content");
  file.Commit();
  EXPECT_EQ(ReadWholeFile(strPath), "new content");
  EXPECT_FALSE(std::filesystem::exists(strPath + ".part"));
}

TEST(OutputFile, CountsAndChecksumsTheContentWhateverThePieceSizes) {
  CTempDir dir;
  // Three MiB of one character, larger than the buffer, so one write passes through it.
  const std::string strBig(3 << 20, 'x');  // beyond the buffer, written past it
  for (bool bGzip : {false, true}) {
    COutputFile file(dir / "out.bin", bGzip);
    file.StartChecksum();
    std::string strAll;
    for (const std::string& strPiece : {std::string("abc"), strBig, std::string("tail")}) {
      file.Write(strPiece);
      strAll += strPiece;
      // The position counts content bytes, so it is the same with gzip on.
      EXPECT_EQ(file.GetPosition(), strAll.size());
    }
    EXPECT_EQ(file.ChecksumSoFar(), Sha1Hex(strAll));
    file.Commit();
    const std::string strStored = ReadWholeFile(dir / "out.bin");
    if (!bGzip) {
      EXPECT_EQ(strStored, strAll);
      continue;
    }
    // Three MiB of one repeated character packs to under a hundredth of its size.
    EXPECT_LT(strStored.size(), strAll.size() / 100);
    gzFile pFile = gzopen((dir / "out.bin").c_str(), "rb");
    // One byte more than expected, so a longer unpacked stream would show up as a size mismatch.
    std::string strUnpacked(strAll.size() + 1, '\0');
    strUnpacked.resize(static_cast<size_t>(gzread(pFile, strUnpacked.data(), static_cast<unsigned>(strUnpacked.size()))));
    gzclose(pFile);
    EXPECT_EQ(strUnpacked, strAll);
  }
}

TEST(OutputFile, FailureNamesThePath) {
  CTempDir dir;
  const std::string strPath = dir / "missing" + "/out.mzML";
  try {
    COutputFile file(strPath, false);
    FAIL() << "created a file in a folder that does not exist";
  } catch (const std::runtime_error& e) {
    // The message names the .part path, because that is the file that could not be created.
    EXPECT_NE(std::string(e.what()).find(strPath + ".part"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace ZENIT::EXPORT::TEST
