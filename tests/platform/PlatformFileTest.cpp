/*
 * Tests CPlatformFile on real files: positioned reads that return short counts at the end, appends
 * made through another handle, cursor writes, seeking and truncation, opening with other letter
 * case and backslashes, exceptions that carry the OS error and path, moves, and ReadAt from
 * several threads at once. ReadAt takes an explicit offset, while Write, Seek and GetPosition work
 * on the cursor.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/PlatformFile.h"
#include "platform/PlatformFileException.h"
#include "TempDir.h"

using namespace ZENIT::PLATFORM;
using ZENIT::TEST::CTempDir;

TEST(PlatformFile, PositionedReadsReturnWhatIsThereAndStopAtEnd) {
  CTempDir dir;
  const auto path = dir.WriteFile("a.bin", "0123456789");
  CPlatformFile file(path, CPlatformFile::EMode::ReadShared);
  char buf[16] = {};
  EXPECT_EQ(file.ReadAt(3, buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "3456");
  // From offset 8 of a 10-byte file only 2 bytes remain, and a start past the end gives 0 instead
  // of throwing.
  EXPECT_EQ(file.ReadAt(8, buf, 10), 2u);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(file.ReadAt(100, buf, 4), 0u);
  EXPECT_EQ(file.GetLength(), 10u);
}

TEST(PlatformFile, ReaderSeesWhatAnotherHandleAppends) {
  CTempDir dir;
  const auto path = dir / "grow.bin";
  CPlatformFile writer(path, CPlatformFile::EMode::Create);
  writer.Write("abc", 3);
  CPlatformFile reader(path, CPlatformFile::EMode::ReadShared);
  EXPECT_EQ(reader.GetLength(), 3u);
  // Flush comes before the reader reads, so the appended bytes are in the file when the other
  // handle looks.
  writer.Seek(0, CPlatformFile::ESeekFrom::End);
  writer.Write("def", 3);
  writer.Flush();
  char buf[6];
  EXPECT_EQ(reader.ReadAt(0, buf, 6), 6u);
  EXPECT_EQ(std::string(buf, 6), "abcdef");
}

TEST(PlatformFile, WriteAtCursorOverwritesAndSetLengthTruncates) {
  CTempDir dir;
  const auto path = dir / "w.bin";
  CPlatformFile file(path, CPlatformFile::EMode::Create);
  file.Write("hello world", 11);
  // Seek returns the new position: 11 bytes minus 5 is 6, where "world" starts.
  EXPECT_EQ(file.Seek(-5, CPlatformFile::ESeekFrom::End), 6u);
  file.Write("WORLD", 5);
  EXPECT_EQ(file.GetPosition(), 11u);
  file.SetLength(5);
  char buf[16];
  // Asking for 16 bytes returns only the 5 that SetLength kept.
  EXPECT_EQ(file.ReadAt(0, buf, sizeof buf), 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
  // A seek before the start throws instead of clamping to 0.
  EXPECT_THROW(file.Seek(-1, CPlatformFile::ESeekFrom::Begin), CPlatformFileException);
}

TEST(PlatformFile, OpensWithOtherLetterCaseAndBackslashes) {
  CTempDir dir;
  dir.WriteFile("Sub.D/ANALYSIS.ZEL", "xyz");
  CPlatformFile file(dir.Path().string() + "\\sub.d\\analysis.zel", CPlatformFile::EMode::ReadShared);
  char buf[3];
  EXPECT_EQ(file.ReadAt(0, buf, 3), 3u);
}

TEST(PlatformFile, FailuresCarryTheOsErrorAndPath) {
  CTempDir dir;
  try {
    CPlatformFile file(dir / "missing.bin", CPlatformFile::EMode::ReadShared);
    FAIL() << "opened a missing file";
  } catch (const CPlatformFileException& e) {
    EXPECT_NE(e.GetOsError(), 0);
    EXPECT_EQ(e.GetPath(), dir / "missing.bin");
    EXPECT_NE(e.GetErrorMessage().find("missing.bin"), std::string::npos);
  }
  // A directory cannot be opened as a file, and a default-constructed object is closed, so reading
  // from it throws.
  EXPECT_THROW(CPlatformFile(dir.Path().string(), CPlatformFile::EMode::ReadShared), CPlatformFileException);
  CPlatformFile closed;
  char c;
  EXPECT_THROW(closed.ReadAt(0, &c, 1), CPlatformFileException);
}

TEST(PlatformFile, MoveLeavesTheSourceClosed) {
  CTempDir dir;
  const auto path = dir.WriteFile("m.bin", "q");
  CPlatformFile a(path, CPlatformFile::EMode::ReadShared);
  CPlatformFile b(std::move(a));
  EXPECT_FALSE(a.IsOpen());
  EXPECT_TRUE(b.IsOpen());
}

TEST(PlatformFile, ThreadsReadingOneFileAtOnceEachGetTheirOwnPositions) {
  CTempDir dir;
  // Every 4-byte word holds its own index, so a read from the wrong position shows.
  constexpr uint32_t kWords = 1 << 14;
  std::string content(kWords * 4, '\0');
  for (uint32_t i = 0; i < kWords; ++i) std::memcpy(&content[i * 4], &i, 4);
  CPlatformFile file(dir.WriteFile("words.bin", content), CPlatformFile::EMode::ReadShared);

  std::atomic<int> nWrong{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 4; ++t) {
    threads.emplace_back([&file, &nWrong, t] {
      for (uint32_t n = 0; n < 2000; ++n) {
        // Each thread starts at a different point and jumps around the file, so the threads read
        // scattered, overlapping offsets at the same time.
        const uint32_t nIndex = (n * 7919 + t * 104729) % kWords;
        // nValue starts as the complement of the index, so a read that fills nothing cannot pass
        // by chance.
        uint32_t nValue = ~nIndex;
        if (file.ReadAt(uint64_t{nIndex} * 4, &nValue, 4) != 4 || nValue != nIndex) ++nWrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(nWrong.load(), 0);
}
