// The process-wide container list: one object per path whatever its letter case, counted users,
// the cache with its idle limits on the test's clock, handles released and taken up again,
// files changed behind the cache's back, and the open-file limit.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelRuntimeTestSupport.h"

namespace Tamrel::TEST {
namespace {

using Key = CTamrel::CSearchOptions;

// The path with every letter of its file name in the other case.
std::string OtherCase(const std::string& strPath) {
  std::string str = strPath;
  for (size_t i = str.find_last_of("/\\") + 1; i < str.size(); ++i)
    str[i] = static_cast<char>(std::isupper(static_cast<unsigned char>(str[i])) ? std::tolower(str[i]) : std::toupper(str[i]));
  return str;
}

using TamrelList = CRuntimeTest;

TEST_F(TamrelList, PathsDifferingInCaseShareOneCountedContainer) {
  const SSmallContainer small = Small("Analysis.zel");
  const size_t nListed = CTamrel::GetListedCount();
  CTamrel* pFirst = CTamrel::GetTamrel(small.strPath, true);
  CTamrel* pSecond = CTamrel::GetTamrel(OtherCase(small.strPath), true);
  EXPECT_EQ(pFirst, pSecond);
  EXPECT_EQ(pFirst->GetReferenceCount(), 2u);
  EXPECT_EQ(CTamrel::GetListedCount(), nListed + 1);
  EXPECT_EQ(Text(pSecond->ReadDataBlock(small.vecBlocks[0].nUniqueID).binData), small.vecBlocks[0].strPayload);

  // Both gone without destroying: cached for CACHE_IDLE_SECONDS after the last use.
  CTamrel::ReleaseTamrel(pFirst, false, false);
  CTamrel::ReleaseTamrel(pSecond, false, false);
  EXPECT_EQ(pFirst->GetReferenceCount(), 0u);
  Advance(CACHE_IDLE_SECONDS);
  CTamrel::ClearOldest();
  EXPECT_EQ(CTamrel::GetListedCount(), nListed + 1);
  CTamrel* pAgain = CTamrel::GetTamrel(small.strPath, true);
  EXPECT_EQ(pAgain, pFirst) << "an unchanged cached container is handed out again";
  CTamrel::ReleaseTamrel(pAgain, false, false);
  Advance(CACHE_IDLE_SECONDS + 1);
  CTamrel::ClearOldest();
  EXPECT_EQ(CTamrel::GetListedCount(), nListed);

  // The last user leaving with destroy takes it out at once.
  CTamrel* pOnce = CTamrel::GetTamrel(small.strPath, true);
  CTamrel::ReleaseTamrel(pOnce, true, false);
  EXPECT_EQ(CTamrel::GetListedCount(), nListed);
}

TEST_F(TamrelList, DestroyWaitsForTheLastUser) {
  const SSmallContainer small = Small();
  CTamrel* pFirst = CTamrel::GetTamrel(small.strPath, true);
  CTamrel* pSecond = CTamrel::GetTamrel(small.strPath, true);
  CTamrel::ReleaseTamrel(pFirst, true, false);
  EXPECT_EQ(pSecond->GetReferenceCount(), 1u);
  EXPECT_TRUE(pSecond->ReadDataBlock(small.vecBlocks[1].nUniqueID).bChecksumOK);
  CTamrel::ReleaseTamrel(pSecond, true, false);
}

TEST_F(TamrelList, ReleasesBeyondTheCountAreLoggedAndStillDestroy) {
  const SSmallContainer small = Small();
  const size_t nListed = CTamrel::GetListedCount();
  CLogCapture log;
  CTamrel* pTamrel = CTamrel::GetTamrel(small.strPath, true);
  CTamrel::ReleaseTamrel(pTamrel, false, false);
  CTamrel::ReleaseTamrel(pTamrel, true, false);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"CTamrel::ReleaseTamrel(" + small.strPath + "): Reference Count is 0!"});
  EXPECT_EQ(CTamrel::GetListedCount(), nListed);

  // A container that the list never handed out is still destroyed.
  log.Clear();
  CTamrel::ReleaseTamrel(new CTamrel(small.strPath, true), true, false);
  EXPECT_TRUE(log.Contains("CTamrel::ReleaseTamrel(): Tamrel not in my list!"));
}

TEST_F(TamrelList, OpeningFailuresLeaveTheListAsItWas) {
  const SSmallContainer small = Small();
  auto vecBytes = ReadFileBytes(small.strPath);
  vecBytes[0] = 'X';
  const std::string strBadHeader = m_dir / "bad.zel";
  WriteFileBytes(strBadHeader, vecBytes);
  const size_t nListed = CTamrel::GetListedCount();
  const size_t nOpen = CTamrel::GetOpenFileCount();
  EXPECT_EQ(CodeOf([&] { CTamrel::GetTamrel(m_dir / "missing.zel", true); }), TAMREL_ERR_MISSING);
  EXPECT_EQ(CodeOf([&] { CTamrel::GetTamrel(strBadHeader, true); }), TAMREL_ERR_FILE_HEADER);
  EXPECT_EQ(CTamrel::GetListedCount(), nListed);
  EXPECT_EQ(CTamrel::GetOpenFileCount(), nOpen);
}

TEST_F(TamrelList, IdleHandleIsReleasedAndTheNextReadTakesItUpAgain) {
  const SSmallContainer small = Small();
  CHeld held(small.strPath);
  const size_t nOpen = CTamrel::GetOpenFileCount();
  ASSERT_TRUE(held->IsFileOpen());
  Advance(FILE_IDLE_SECONDS);
  CTamrel::ClearOldest();
  EXPECT_TRUE(held->IsFileOpen());
  Advance(1);
  CTamrel::ClearOldest();
  EXPECT_FALSE(held->IsFileOpen());
  EXPECT_EQ(CTamrel::GetOpenFileCount(), nOpen - 1);

  Advance(7);
  for (const auto& expected : small.vecBlocks)
    EXPECT_EQ(Text(held->ReadDataBlock(expected.nUniqueID).binData), expected.strPayload);
  EXPECT_TRUE(held->IsFileOpen());
  EXPECT_EQ(held->GetLastAccessTime(), GetRuntimeSeconds());
  EXPECT_EQ(CTamrel::GetOpenFileCount(), nOpen);

  // A release may ask for the handle to go at once.
  CTamrel* pOther = CTamrel::GetTamrel(small.strPath, true);
  CTamrel::ReleaseTamrel(pOther, false, true);
  EXPECT_FALSE(held->IsFileOpen());
  EXPECT_TRUE(held->ReadDataBlock(small.vecBlocks[0].nUniqueID).bChecksumOK);
}

// How the file of a cached container changes while nobody uses it.
enum class EChange { Grown, Touched, Protected };

struct SChangeCase {
  const char* pszName;
  EChange eChange;
  bool bHandleOpen;  // released within FILE_IDLE_SECONDS, or after its handle was closed
};

class TamrelListChange : public CRuntimeTest, public ::testing::WithParamInterface<SChangeCase> {};

TEST_P(TamrelListChange, CachedContainerOfAChangedFileIsReadAnew) {
  const SChangeCase& c = GetParam();
  const SSmallContainer small = Small();
  CTamrel* pTamrel = CTamrel::GetTamrel(small.strPath, true);
  CTamrel::ReleaseTamrel(pTamrel, false, false);
  if (!c.bHandleOpen) {
    Advance(FILE_IDLE_SECONDS + 1);
    CTamrel::ClearOldest();
    ASSERT_FALSE(pTamrel->IsFileOpen());
  }
  uint32_t nNewID = 0;
  switch (c.eChange) {
    case EChange::Grown: {
      // Another writer appends a session: the cached sessions lack it.
      CTamrel writer(small.strPath, true, CTamrel::EAccess::Writable);
      nNewID = writer.AppendDataBlock(DATABLOCK_DS_ANALYSIS_DATA, 0, {}, Bytes("added elsewhere"));
      break;
    }
    case EChange::Touched:
      SetModificationTime(small.strPath, std::chrono::seconds(-3600));
      break;
    case EChange::Protected:
      std::filesystem::permissions(small.strPath, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
      break;
  }
  CLogCapture log;
  CHeld again(small.strPath);
  // A handle that stayed open only takes over the protection; everything else is read anew.
  const bool bKept = c.eChange == EChange::Protected && c.bHandleOpen;
  EXPECT_EQ(log.Contains("CTamrel::WasChangedWithoutUs: File " + small.strPath + " was changed. Should be: valid, "),
            !bKept);
  if (c.eChange == EChange::Grown) {
    EXPECT_EQ(again->FindUniqueID(Key::ForType(DATABLOCK_DS_ANALYSIS_DATA), false), nNewID);
  }
  if (c.eChange == EChange::Protected) {
    EXPECT_TRUE(again->IsReadOnly());
  }
  EXPECT_EQ(again->GetReferenceCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Changes, TamrelListChange,
                         ::testing::Values(SChangeCase{"GrownWhileOpen", EChange::Grown, true},
                                           SChangeCase{"GrownWhileClosed", EChange::Grown, false},
                                           SChangeCase{"TouchedWhileOpen", EChange::Touched, true},
                                           SChangeCase{"TouchedWhileClosed", EChange::Touched, false},
                                           SChangeCase{"ProtectedWhileOpen", EChange::Protected, true},
                                           SChangeCase{"ProtectedWhileClosed", EChange::Protected, false}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(TamrelList, CachedContainerOfAVanishedFileIsDropped) {
  const SSmallContainer small = Small();
  // Released with its handle, as no system deletes a file that is open everywhere.
  CTamrel::ReleaseTamrel(CTamrel::GetTamrel(small.strPath, true), false, true);
  std::filesystem::remove(small.strPath);
  CLogCapture log;
  EXPECT_EQ(CodeOf([&] { CTamrel::GetTamrel(small.strPath, true); }), TAMREL_ERR_MISSING);
  EXPECT_EQ(log.Information(), std::vector<std::string>{"CTamrel::WasChangedWithoutUs: " + small.strPath +
                                                        " does not exist - clearing cache-entry - returning true"});
}

TEST_F(TamrelList, ContainerInUseForReadingIsNotHandedOutForWriting) {
  const SSmallContainer small = Small();
  CTamrel* pReading = CTamrel::GetTamrel(small.strPath, true);
  EXPECT_EQ(CodeOf([&] { CTamrel::GetTamrel(small.strPath, true, CTamrel::EAccess::Writable); }), TAMREL_ERR_READ_ONLY);
  CTamrel::ReleaseTamrel(pReading, false, false);
  // Unused, the reading one makes way; a writable one serves readers too.
  CHeld writing(small.strPath, CTamrel::EAccess::Writable);
  EXPECT_TRUE(writing->IsWritable());
  CHeld reading(small.strPath);
  EXPECT_EQ(reading.Get(), writing.Get());
}

TEST_F(TamrelList, WriterFailsOnAFileChangedWhileItsHandleWasReleased) {
  const SSmallContainer small = Small();
  CHeld writing(small.strPath, CTamrel::EAccess::Writable);
  const uint32_t nFirst = writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("first"));
  Advance(FILE_IDLE_SECONDS + 1);
  CTamrel::ClearOldest();
  ASSERT_FALSE(writing->IsFileOpen());
  {
    // The handle went with the write session finished: the file is complete as it stands.
    const CTamrel reader(small.strPath, true);
    EXPECT_FALSE(reader.IsCorrupt());
    EXPECT_EQ(Text(reader.ReadDataBlock(nFirst).binData), "first");
  }
  const uint32_t nSecond = writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("second"));
  Advance(FILE_IDLE_SECONDS + 1);
  CTamrel::ClearOldest();
  SetModificationTime(small.strPath, std::chrono::seconds(-60));
  EXPECT_EQ(CodeOf([&] { writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("third")); }),
            TAMREL_ERR_CHANGED_ON_DISK);
  // Reading goes on.
  EXPECT_EQ(Text(writing->ReadDataBlock(nSecond).binData), "second");
}

TEST_F(TamrelList, LeastRecentlyUsedHandleGoesPastTheOpenFileLimit) {
  std::vector<std::unique_ptr<CHeld>> vecHeld;
  std::vector<SSmallContainer> vecSmall;
  for (int i = 0; i < 4; ++i) vecSmall.push_back(Small("a" + std::to_string(i) + ".zel"));
  const size_t nOpen = CTamrel::GetOpenFileCount();
  const size_t nPrevious = CTamrel::SetOpenFileLimit(nOpen + 2);
  for (int i = 0; i < 3; ++i) {
    vecHeld.push_back(std::make_unique<CHeld>(vecSmall[static_cast<size_t>(i)].strPath));
    Advance(1);
  }
  // Three open, one more than the limit: the next opening closes the oldest first.
  EXPECT_EQ(CTamrel::GetOpenFileCount(), nOpen + 3);
  vecHeld.push_back(std::make_unique<CHeld>(vecSmall[3].strPath));
  EXPECT_FALSE((*vecHeld[0])->IsFileOpen());
  for (size_t i = 1; i < 4; ++i) EXPECT_TRUE((*vecHeld[i])->IsFileOpen()) << i;
  Advance(1);
  // Reading the oldest again opens it and closes the one now used least recently.
  EXPECT_TRUE((*vecHeld[0])->ReadDataBlock(vecSmall[0].vecBlocks[0].nUniqueID).bChecksumOK);
  EXPECT_TRUE((*vecHeld[0])->IsFileOpen());
  EXPECT_FALSE((*vecHeld[1])->IsFileOpen());
  EXPECT_EQ(CTamrel::GetOpenFileCount(), nOpen + 3);
  CTamrel::SetOpenFileLimit(nPrevious);
}

}  // namespace
}  // namespace Tamrel::TEST
