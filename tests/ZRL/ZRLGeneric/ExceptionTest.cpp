/*
 * Checks the library exception classes. CZrlSuppException turns a library code and a parameter
 * text into a fixed message. what() joins class name, message, line and file into one string that
 * stays stable. CDSSException copies its context texts into a shared table of 127 slots and
 * encodes its slot in an extended code that later looks the context up. CMFCException takes its
 * text from a wrapped failure object and can delete that object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformFileException.h"
#include "ZRL/ZRLGeneric/DSSException.h"
#include "ZRL/ZRLGeneric/MFCException.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

// One row of the message table: the code passed and the message expected when the parameter is
// "P".
struct SMessageCase {
  uint32_t nCode;
  std::string strExpected;  // with the parameter "P"
};

// Every code's message, with "P" as the parameter text.
const SMessageCase s_arrMessageCases[] = {
    {0, "Unknown error"},
    {1, "P"},
    {2, "NULL pointer to be dereferenced"},
    {3, "Read error from file P"},
    {4, "Write error on file P"},
    {5, "File P exists"},
    {6, "File P does not exist"},
    {7, "Directory P does not exist"},
    {8, "'P' is not a valid directory name"},
    {9, "'P' is not a valid drive name"},
    {10, "'P' is not a directory"},
    {11, "Make directory 'P' failed"},
    {12, "Cannot get information for file/directory 'P'."},
    {13, "Cannot get information for file/directory 'P' -- access denied."},
    {14, "Directory 'P' is not empty"},
    {15, "File 'P' is too large"},
    {16, "The variant passed to CBinary constructor is not of type VT_ARRAY|VT_UI1"},
    {17, "The variant passed to CBinary constructor has data pointer NULL"},
    {18, "The variant passed to CBinary constructor is not of dimension 1"},
    {19, "The data of variant passed to CBinary constructor is not accessible"},
    {20, "The data of the CBinary is not accessible"},
    {21, "Reading from CBinaryReader out of bounds (P)"},
    {22, "Reading wrong CMagicNumber from CBinaryReader (P)"},
    {23, "Calling AsString() on an uninitialized CVersionNumber"},
    {24, "Calling AsLong() on an uninitialized CVersionNumber"},
    {25, "Calling GetMajorNumber() on an uninitialized CVersionNumber"},
    {26, "Calling GetMinorNumber() on an uninitialized CVersionNumber"},
    {27, "Calling operator==() on an uninitialized CVersionNumber"},
    {28, "Calling operator<<() on an uninitialized CVersionNumber"},
    {29, "Reading wrong CVersionNumber from CBinaryReader (P)"},
    {30, "CRegistryHelper: Cannot connect to registry"},
    {31, "CRegistryHelper: Cannot create key P"},
    {32, "CRegistryHelper: Cannot open key P"},
    {33, "CRegistryHelper: Cannot get value for key P"},
    {34, "CRegistryHelper: Cannot set value for keyP"},
    {35, "Cryptography helper error 35: P"},
    {44, "Cryptography helper error 44: P"},
    {45, "Interface: P"},
    {46, "DateTime: Illegal valuesP"},
    {47, "DateTime: Illegal timezoneP"},
    {48, "Using a CMagicNumber that is not initialized."},
    {49, "Cannot get disk free information for directory 'P'."},
    {50, "Error code 0x32 without known error code"},
    {0xC4000001, "Error code 0xc4000001 without known error code"},
};

// Codes with no message (50 and 0xC4000001 in the table) fall back to a text naming the code in
// lower-case hex. For this class the error number is -1 for every code.
TEST(ZrlSuppException, EachCodeMakesItsMessage) {
  for (const SMessageCase& c : s_arrMessageCases) {
    CZrlSuppException e(c.nCode, "P");
    EXPECT_EQ(e.GetMessageText(), c.strExpected) << "code " << c.nCode;
    EXPECT_EQ(e.GetLibraryErrorCode(), c.nCode);
    EXPECT_EQ(e.GetErrorNumber(), -1);
    EXPECT_EQ(e.GetExceptionClassName(), "CZrlSuppException");
  }
}

TEST(ZrlSuppException, WhatWithoutFileAndLineEndsWithEmptyFile) {
  // When no file or line is given, what() reports line -1 and an empty file name.
  CZrlSuppException e(21, "Trying to read 5 bytes from buffer of size 8 at offset 4");
  EXPECT_STREQ(e.what(),
               "CZrlSuppException::Reading from CBinaryReader out of bounds (Trying to read 5 "
               "bytes from buffer of size 8 at offset 4) in line -1 of file ");
}

TEST(ZrlSuppException, WhatNamesLineAndFileAndStaysTheSame) {
  CZrlSuppException e(46, "", "ZRL\\ZRLGeneric\\DateTime", 117);
  const char* pszFirst = e.what();
  EXPECT_STREQ(pszFirst,
               "CZrlSuppException::DateTime: Illegal values in line 117 of file "
               "ZRL\\ZRLGeneric\\DateTime");
  // A second call returns the same pointer, so the text is built once and kept in the exception.
  EXPECT_EQ(e.what(), pszFirst);
}

TEST(ZrlSuppException, CopyCarriesEveryField) {
  const CZrlSuppException original(7, "dir", "unit", 12);
  try {
    // A copy is thrown and caught through the base class, so the fields must survive both the copy
    // and the dynamic_cast back.
    throw CZrlSuppException(original);
  } catch (const CZrlException& e) {
    const auto& copy = dynamic_cast<const CZrlSuppException&>(e);
    EXPECT_EQ(copy.GetLibraryErrorCode(), 7u);
    EXPECT_EQ(copy.GetSourceFile(), "unit");
    EXPECT_EQ(copy.GetLine(), 12);
    EXPECT_STREQ(copy.what(), original.what());
  }
}

// The base class uses its first argument directly as the error number and has no code-to-message
// table.
TEST(ZrlException, BaseWhatUsesItsOwnClassName) {
  CZrlException e(5, "text", "file", 3);
  EXPECT_STREQ(e.what(), "CZrlException::text in line 3 of file file");
  EXPECT_EQ(e.GetErrorNumber(), 5);
}

CDSSException MakeDSS(uint32_t nCode, const std::string& strText1 = "t1") {
  return CDSSException(nCode, strText1, "t2", "t3", "t4", "t5", true, "unit", 42);
}

TEST(DSSException, CarriesStorageCodeAndEmptyMessage) {
  const CDSSException e = MakeDSS(0xC4000002);
  // The error number is the 32-bit code read as signed.
  EXPECT_EQ(e.GetErrorNumber(), static_cast<int32_t>(0xC4000002));
  EXPECT_EQ(e.GetCode(), 0xC4000002u);
  EXPECT_EQ(e.GetMessageText(), "");
  EXPECT_STREQ(e.what(), "CDSSException:: in line 42 of file unit");
  // The extended code is the slot shifted left by 9, ORed with the code.
  EXPECT_EQ(e.GetExtendedCode(), (e.GetSlot() << 9) | 0xC4000002u);
  EXPECT_TRUE(e.GetFlag());
  EXPECT_EQ(e.GetText(4), "t5");
}

TEST(DSSException, ContextIsFoundByExtendedCode) {
  const CDSSException e = MakeDSS(0xC4000010, "first text");
  // The texts and source are found again from the extended code alone, copied from when the
  // exception was built.
  const auto context = CDSSException::LookupContext(e.GetExtendedCode());
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->arrTexts[0], "first text");
  EXPECT_EQ(context->arrTexts[4], "t5");
  EXPECT_EQ(context->strSourceFile, "unit");
  EXPECT_EQ(context->nLine, 42);
}

// With 127 slots, this first exception, 126 more and then the last make 128, so the last lands on
// the first one's slot. The table then holds "new", but the first object keeps its own copy "old".
TEST(DSSException, The128thExceptionReusesTheSlotAndDropsItsContext) {
  const CDSSException first = MakeDSS(0xC4000001, "old");
  for (int i = 0; i < 126; ++i) MakeDSS(0xC4000001);
  const CDSSException last = MakeDSS(0xC4000003, "new");
  EXPECT_EQ(last.GetSlot(), first.GetSlot());
  // The slot sits in 7 bits starting at bit 9.
  EXPECT_EQ(last.GetExtendedCode() >> 9 & 0x7F, first.GetSlot());
  EXPECT_EQ(CDSSException::LookupContext(first.GetExtendedCode())->arrTexts[0], "new");
  EXPECT_EQ(first.GetText(0), "old");
}

// 300 creations cycle through every slot, and slot 0 is never handed out.
TEST(DSSException, SlotsRunFromOneTo127) {
  std::set<uint32_t> setSlots;
  for (int i = 0; i < 300; ++i) setSlots.insert(MakeDSS(0xC4000001).GetSlot());
  EXPECT_EQ(setSlots.size(), 127u);
  EXPECT_EQ(*setSlots.begin(), 1u);
  EXPECT_EQ(*setSlots.rbegin(), 127u);
}

TEST(DSSException, ConcurrentExceptionsGetDistinctSlotsAndKeepTheirTexts) {
  // 4 threads x 30 exceptions stay below 127, so every slot must be distinct and hold its own
  // exception's text.
  constexpr int THREADS = 4, EACH = 30;
  std::mutex mutex;
  std::vector<std::pair<uint32_t, std::string>> vecResults;
  std::vector<std::thread> vecThreads;
  for (int t = 0; t < THREADS; ++t) {
    vecThreads.emplace_back([&, t] {
      for (int i = 0; i < EACH; ++i) {
        const std::string strText = std::to_string(t) + "/" + std::to_string(i);
        const CDSSException e = MakeDSS(0xC4000001, strText);
        // The lock guards only the shared results vector, so building the exceptions races without
        // it.
        std::lock_guard<std::mutex> lock(mutex);
        vecResults.emplace_back(e.GetExtendedCode(), strText);
      }
    });
  }
  for (auto& thread : vecThreads) thread.join();
  std::set<uint32_t> setCodes;
  for (const auto& [nCode, strText] : vecResults) {
    setCodes.insert(nCode);
    EXPECT_EQ(CDSSException::LookupContext(nCode)->arrTexts[0], strText);
  }
  // All share one code, so 120 distinct extended codes means 120 distinct slots.
  EXPECT_EQ(setCodes.size(), static_cast<size_t>(THREADS * EACH));
}

// The class name has no leading C, the OS error is the platform failure's code, and the error
// number is -1.
TEST(MFCException, TakesThePlatformFailureText) {
  PLATFORM::CPlatformFileException failure(2, "/no/such", "Cannot open");
  CMFCException e(&failure, false, "unit", 9);
  EXPECT_EQ(e.GetMessageText(), failure.GetErrorMessage());
  EXPECT_EQ(e.GetOsError(), 2);
  EXPECT_EQ(e.GetErrorNumber(), -1);
  EXPECT_EQ(e.GetExceptionClassName(), "MFCException");
  EXPECT_EQ(std::string(e.what()), "MFCException::" + failure.GetErrorMessage() + " in line 9 of file unit");
}

TEST(MFCException, NullPointerGivesFixedText) {
  // Passing a null failure, even with deletion requested, gives a fixed text instead of a crash.
  CMFCException e(nullptr, true);
  EXPECT_EQ(e.GetMessageText(), "<MFCException: NULL>");
}

TEST(MFCException, FailureWithoutTextGivesFixedText) {
  // An empty text from the wrapped failure is replaced by a fixed placeholder.
  std::runtime_error failure("");
  CMFCException e(&failure, false);
  EXPECT_EQ(e.GetMessageText(), "<unable to retrieve message text from MFC-Exception>");
}

TEST(MFCException, DeletesTheWrappedFailureWhenAsked) {
  // The sanitizer build reports a leak if the wrapped object is not deleted.
  auto* pFailure = new PLATFORM::CPlatformFileException(13, "/x", "Cannot write");
  const std::string strText = pFailure->GetErrorMessage();
  // Passing true hands the object to the exception, which must delete it.
  CMFCException e(pFailure, true);
  EXPECT_EQ(e.GetMessageText(), strText);
}

TEST(MFCException, LongTextIsCutToTheMessageBuffer) {
  // 6000 characters are cut to exactly MAX_MESSAGE_LENGTH.
  std::runtime_error failure(std::string(6000, 'x'));
  CMFCException e(&failure, false);
  EXPECT_EQ(e.GetMessageText(), std::string(CMFCException::MAX_MESSAGE_LENGTH, 'x'));
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
