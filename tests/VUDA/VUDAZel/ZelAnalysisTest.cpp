// The Zel analysis and its factory: opening and its failures, the descriptive fields, the
// operations that are not provided, and the lookups of operator, method and sample.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "VUDA/VUDAGeneric/Factory.h"
#include "VUDA/VUDAGeneric/IMethodName.h"
#include "VUDA/VUDAGeneric/ISample.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAZel/ZelFactory.h"
#include "ZelTestAnalysis.h"
#include "ZelTestSupport.h"
#include "tests/platform/TempDir.h"

namespace ZENIT::VUDA::READ {
namespace {

using TEST::CTestAnalysis;
using TEST::HoldsError;
using ZRL::GENERIC::CBinary;

class ZelAnalysisTest : public ::testing::Test {
protected:
  // Runs once before the suite's first test, so every CreateAnalysis call in these tests comes
  // after RegisterZelFormat has run.
  static void SetUpTestSuite() { RegisterZelFormat(); }

  // Writes the test analysis under the temporary directory, by default into "run.d", and opens it.
  // A test that opens several analyses passes a distinct folder per analysis so they do not
  // overwrite each other. EXPECT is used because ASSERT cannot appear in a function that returns a
  // value. On failure the test continues with whatever CreateAnalysis left in the pointer.
  std::shared_ptr<IAnalysis> Open(const CTestAnalysis& analysis, const std::string& strFolder = "run.d") {
    const std::string strDirectory = analysis.Write(m_temp / strFolder);
    std::shared_ptr<IAnalysis> spAnalysis;
    const CRetCode retCode = CreateAnalysis(spAnalysis, strDirectory);
    EXPECT_TRUE(retCode.IsSuccess()) << retCode.GetErrorText();
    return spAnalysis;
  }

  // Checks that a failed opening leaves the out handle null, then returns the code so the caller
  // can check the error class, code and text.
  CRetCode OpenFails(const std::string& strDirectory) {
    std::shared_ptr<IAnalysis> spAnalysis;
    const CRetCode retCode = CreateAnalysis(spAnalysis, strDirectory);
    EXPECT_EQ(spAnalysis, nullptr);
    return retCode;
  }

  // A fresh fixture, and so a fresh temporary directory, exists for each test. Its operator/
  // yields a path that the tests use directly as a std::string.
  ZENIT::TEST::CTempDir m_temp;
};

// ---- Opening

TEST_F(ZelAnalysisTest, AnalysisNameIsTheDirectoryNameWithItsExtension) {
  // The folder name contains a space and a dot, so the name must keep the whole directory name
  // rather than cutting at what looks like an extension.
  const std::string strDirectory = CTestAnalysis().Write(m_temp / "Run 7.x");
  // A trailing slash or backslash must not turn the name into an empty last component: all three
  // spellings must give "Run 7.x".
  for (const std::string& strGiven : {strDirectory, strDirectory + "/", strDirectory + "\\"}) {
    std::shared_ptr<IAnalysis> spAnalysis;
    ASSERT_TRUE(CreateAnalysis(spAnalysis, strGiven).IsSuccess()) << strGiven;
    std::string strName;
    EXPECT_TRUE(spAnalysis->GetAnalysisName(strName).IsSuccess());
    EXPECT_EQ(strName, "Run 7.x") << strGiven;
  }
}

// The analysis file lies three levels below "outer". Opening "outer" must fail rather than search
// subdirectories, and the error's additional info is the directory that was given.
TEST_F(ZelAnalysisTest, FileDeeperThanTheDirectoryIsNotOpened) {
  CTestAnalysis().Write(m_temp / "outer/inner/deeper");
  const CRetCode retCode = OpenFails(m_temp / "outer");
  ASSERT_TRUE(HoldsError<CVUDAFileException>(retCode, VUDAERR_FILE_OPEN));
  EXPECT_EQ(retCode.GetVudaException()->GetAdditionalInfo(), m_temp / "outer");
  EXPECT_STREQ(retCode.GetException()->what(), "file base exception");
}

// Writes an analysis.zel holding just these analysis blocks (payloads) into the directory.
void WriteAnalysisBlocks(const std::string& strDirectory, const std::vector<CBinary>& vecPayloads) {
  std::filesystem::create_directories(strDirectory);
  // Each payload becomes its own DATABLOCK_DS_ANALYSIS block in a new container at
  // directory/ZEL_FILE_NAME. This lets a test place zero, one or several analysis blocks, or one
  // whose content is wrong.
  auto pTamrel = Tamrel::CTamrel::CreateNew(strDirectory + "/" + ZEL_FILE_NAME);
  for (const CBinary& binPayload : vecPayloads) pTamrel->AppendDataBlock(Tamrel::DATABLOCK_DS_ANALYSIS, 0, {}, binPayload);
  // The write session is ended and the container closed before the test opens the directory
  // through CreateAnalysis.
  pTamrel->CloseWriteSession();
  pTamrel->Close();
}

TEST_F(ZelAnalysisTest, DamagedOrMissingAnalysisRecordFailsTheOpening) {
  // The valid record is encoded once, so the cut-short and duplicate cases are built from exactly
  // the bytes a good file would hold.
  const CBinary binRecord = CTestAnalysis::Encode(CTestAnalysis().record);
  struct SCase {
    const char* szName;
    std::function<void(const std::string&)> write;
    bool bIntegrity;  // a record of the wrong kind; everything else is a file that cannot be opened
  };
  // Only the first case, a well-formed record of another kind, yields an integrity error. A record
  // missing its last three bytes, a repeated analysis block, a missing block and a file that is
  // not a container all yield a file-open error.
  const SCase arrCases[] = {
      {"user record in the analysis block",
       [](const std::string& d) { WriteAnalysisBlocks(d, {CTestAnalysis::Encode(CTestAnalysis::User(1, 0, "x"))}); }, true},
      {"record cut short",
       [&](const std::string& d) { WriteAnalysisBlocks(d, {CBinary(binRecord.GetData(), binRecord.GetSize() - 3)}); },
       false},
      {"two analysis blocks", [&](const std::string& d) { WriteAnalysisBlocks(d, {binRecord, binRecord}); }, false},
      {"no analysis block", [](const std::string& d) { WriteAnalysisBlocks(d, {}); }, false},
      {"no container", [this](const std::string& d) { m_temp.WriteFile(d.substr(m_temp.Path().string().size() + 1) + "/analysis.zel", "not a container"); }, false},
  };
  // Gives each case its own directory, case0 to case4, inside the one temporary directory.
  int nCase = 0;
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    const std::string strDirectory = m_temp / ("case" + std::to_string(nCase++));
    // In the "no container" case, WriteFile takes a path relative to the temporary root, so the
    // lambda drops the root and its separator from the directory.
    c.write(strDirectory);
    const CRetCode retCode = OpenFails(strDirectory);
    if (c.bIntegrity) {
      EXPECT_TRUE(HoldsError<CVUDAIntegrityException>(retCode, VUDAERR_INTEGRITY));
      // rfind with position 0 equals 0 only when the message starts with this prefix, trailing
      // space included.
      EXPECT_EQ(std::string(retCode.GetException()->what()).rfind("CZelAnalysis::CZelAnalysis ", 0), 0u);
    } else {
      EXPECT_TRUE(HoldsError<CVUDAFileException>(retCode, VUDAERR_FILE_OPEN));
    }
  }
}

// The date-time comes straight from the record, including its zone. The default test record's zone
// is 60, and the zone flag must be set.
TEST_F(ZelAnalysisTest, AcquisitionDateTimeIsTheRecordsWithItsZone) {
  CTestAnalysis analysis;
  auto spAnalysis = Open(analysis);
  ZRL::GENERIC::CDateTimeTZI acquired;
  EXPECT_TRUE(spAnalysis->GetAcquisitionDateTime(acquired).IsSuccess());
  EXPECT_EQ(acquired, analysis.record.m_acquisitionDateTime);
  EXPECT_TRUE(acquired.GetZoneFlag());
  EXPECT_EQ(acquired.GetZone(), 60);
}

// ---- Operations that are not provided, and the collections

TEST_F(ZelAnalysisTest, OperationsNotProvidedReturnTheirDefaultAndAnError) {
  // Each operation below must fail with a CVUDANotImplException carrying the listed code and
  // exactly the method name as its text. What each leaves in its output differs, and the checks
  // after the loop pin that down.
  auto spAnalysis = Open(CTestAnalysis());
  auto spInstrument = std::make_shared<IInstrument>();
  std::string strSystem = "previous";
  int32_t nSystemId = 77;
  std::shared_ptr<IVarTabDescription> spDescription;
  struct SCase {
    std::function<CRetCode()> call;
    int32_t nCode;
    const char* szMessage;
  };
  // GetInstr is the one operation with its own code, VUDAERR_INSTRUMENT_NOT_IMPLEMENTED; the
  // others share VUDAERR_NOT_IMPLEMENTED.
  const SCase arrCases[] = {
      {[&] { return spAnalysis->GetVarTabDescription(spDescription); }, VUDAERR_NOT_IMPLEMENTED,
       "CZelAnalysis::GetVarTabDescription"},
      {[&] { return spAnalysis->GetInstr(spInstrument); }, VUDAERR_INSTRUMENT_NOT_IMPLEMENTED, "CZelAnalysis::GetInstr"},
      {[&] { return spAnalysis->GetSystemName(strSystem); }, VUDAERR_NOT_IMPLEMENTED, "CZelAnalysis::GetSystemName"},
      {[&] { return spAnalysis->GetSystemID(nSystemId); }, VUDAERR_NOT_IMPLEMENTED, "CZelAnalysis::GetSystemID"},
  };
  for (const SCase& c : arrCases) {
    const CRetCode retCode = c.call();
    EXPECT_TRUE(HoldsError<CVUDANotImplException>(retCode, c.nCode));
    EXPECT_STREQ(retCode.GetException()->what(), c.szMessage);
  }
  // The instrument handle is emptied even though it held an object, and the system name is cleared
  // to "". The system id keeps its earlier 77.
  EXPECT_EQ(spInstrument, nullptr);
  EXPECT_EQ(strSystem, "");
  EXPECT_EQ(nSystemId, 77);

  // Unlike the operations above, the collection count succeeds and reports 1.
  int32_t nCollections = 0;
  EXPECT_TRUE(spAnalysis->GetSpecCollectionCount(nCollections).IsSuccess());
  EXPECT_EQ(nCollections, 1);
}

// Three summaries must give a spectra collection of three spectra, whether it is reached by kind
// or by index 0.
TEST_F(ZelAnalysisTest, OnlyTheSpectraCollectionExists) {
  CTestAnalysis analysis;
  analysis.AddSummaries(3, SUMMARY_FORMAT_4);
  auto spAnalysis = Open(analysis);

  std::shared_ptr<ISpecCollection> spByKind, spByIndex;
  ASSERT_TRUE(spAnalysis->GetSpecCollection(spByKind, ESpecCollectionKind::Spectra).IsSuccess());
  ASSERT_TRUE(spAnalysis->GetSpecCollection(spByIndex, 0).IsSuccess());
  int32_t nByKind = 0, nByIndex = 0, nKind = 0;
  EXPECT_TRUE(spByKind->GetSpectrumCount(nByKind).IsSuccess());
  EXPECT_TRUE(spByIndex->GetSpectrumCount(nByIndex).IsSuccess());
  EXPECT_EQ(nByKind, 3);
  EXPECT_EQ(nByIndex, 3);
  EXPECT_TRUE(spByKind->GetCollectionKind(nKind).IsSuccess());
  // The reported collection kind code is 32.
  EXPECT_EQ(nKind, 32);

  // Any other kind or index empties the handle, whatever it held.
  const std::function<CRetCode(std::shared_ptr<ISpecCollection>&)> arrOthers[] = {
      [&](auto& sp) { return spAnalysis->GetSpecCollection(sp, static_cast<ESpecCollectionKind>(3)); },
      [&](auto& sp) { return spAnalysis->GetSpecCollection(sp, 1); },
      [&](auto& sp) { return spAnalysis->GetSpecCollection(sp, -1); },
  };
  // Each call starts with a handle that already holds a collection, so the check after it proves
  // the failure resets the handle rather than leaving it alone.
  for (const auto& other : arrOthers) {
    std::shared_ptr<ISpecCollection> spCollection = spByKind;
    const CRetCode retCode = other(spCollection);
    EXPECT_TRUE(HoldsError(retCode, VUDAERR_NOT_IMPLEMENTED, "CZelAnalysis::GetSpecCollection"));
    EXPECT_NE(retCode.GetException(), nullptr);
    EXPECT_NE(dynamic_cast<const CVUDANotImplException*>(retCode.GetException().get()), nullptr);
    EXPECT_EQ(spCollection, nullptr);
  }
}

// The success that follows a failure must report success, so no error from the earlier call
// carries over into later return codes.
TEST_F(ZelAnalysisTest, SuccessAfterAFailureReturnsAnEmptyRetCode) {
  auto spAnalysis = Open(CTestAnalysis());
  std::string strText;
  EXPECT_TRUE(spAnalysis->GetSystemName(strText).HasError());
  EXPECT_TRUE(spAnalysis->GetAnalysisName(strText).IsSuccess());
}

// ---- Operator, method and sample

TEST_F(ZelAnalysisTest, OperatorIsTheFirstUserWithTheOperatorsId) {
  // In the default record the operator's id matches User(2, 0). The cases show that the first
  // match wins and that both numbers must match: (2, 1) and the swapped (0, 2) are not the
  // operator.
  struct SCase {
    const char* szName;
    std::vector<Tamrel::CUserEntry> vecUsers;
    const char* szExpected;  // nullptr: not found
  };
  const SCase arrCases[] = {
      {"among others", {CTestAnalysis::User(1, 0, "admin"), CTestAnalysis::User(2, 0, "Dr. Smith")}, "Dr. Smith"},
      {"first of two", {CTestAnalysis::User(2, 0, "first"), CTestAnalysis::User(2, 0, "second")}, "first"},
      {"high half differs", {CTestAnalysis::User(2, 1, "other"), CTestAnalysis::User(0, 2, "swapped")}, nullptr},
      {"no users", {}, nullptr},
  };
  int nCase = 0;
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CTestAnalysis analysis;
    analysis.vecUsers = c.vecUsers;
    // Each case writes its own folder, op0 to op3, because the temporary directory is shared by
    // the whole loop.
    auto spAnalysis = Open(analysis, "op" + std::to_string(nCase++));
    std::string strName = "as the caller left it";
    const CRetCode retCode = spAnalysis->GetOperatorName(strName);
    // A found operator replaces the string, while not finding one must leave the caller's text
    // untouched.
    if (c.szExpected) {
      EXPECT_TRUE(retCode.IsSuccess());
      EXPECT_EQ(strName, c.szExpected);
    } else {
      EXPECT_TRUE(HoldsError<CVUDANotFoundException>(retCode, VUDAERR_OPERATOR_NOT_FOUND));
      EXPECT_STREQ(retCode.GetException()->what(), "CZelAnalysis::GetOperatorName");
      EXPECT_EQ(strName, "as the caller left it");
    }
  }
}

// The extra user block holds plain text instead of a user record. Opening still succeeds, so the
// user blocks are only read when GetOperatorName is called.
TEST_F(ZelAnalysisTest, UnreadableUserRecordIsAFoundationFailure) {
  CTestAnalysis analysis;
  analysis.vecExtraBlocks.push_back({Tamrel::DATABLOCK_DS_LS_USER, {{}, CTestAnalysis::Text("no user")}});
  auto spAnalysis = Open(analysis);
  std::string strName = "kept";
  const CRetCode retCode = spAnalysis->GetOperatorName(strName);
  ASSERT_TRUE(HoldsError<CVUDABaseException>(retCode, VUDAERR_GENERAL));
  // The typeid comparison accepts only CVUDABaseException itself, not any class derived from it,
  // so this failure must not come out as a file, integrity or not-found exception.
  EXPECT_EQ(typeid(*retCode.GetVudaException()), typeid(CVUDABaseException));
  EXPECT_EQ(std::string(retCode.GetException()->what()).rfind("CZelAnalysis::GetOperatorName ", 0), 0u);
  EXPECT_EQ(strName, "kept");
}

// The method record is encoded twice: first with its default version, then with version 3.2 for
// the unknown-version case. A missing or truncated method record reports not found, while a record
// of another kind or an unknown version reports an integrity error.
TEST_F(ZelAnalysisTest, MethodNameOrTheReasonThereIsNone) {
  Tamrel::CMethodDataEntry method;
  method.m_strName = "Gradient 30 min";
  const CBinary binMethod = CTestAnalysis::Encode(method);
  method.m_version = ZRL::GENERIC::CVersionNumber(3, 2);
  const CBinary binUnknownVersion = CTestAnalysis::Encode(method);
  struct SCase {
    const char* szName;
    std::optional<CBinary> binMethod;
    const char* szExpected;  // nullptr: failure with the code below
    int32_t nCode;
  };
  const SCase arrCases[] = {
      {"present", binMethod, "Gradient 30 min", 0},
      {"missing", std::nullopt, nullptr, VUDAERR_METHOD_NOT_FOUND},
      {"cut short", CBinary(binMethod.GetData(), binMethod.GetSize() - 1), nullptr, VUDAERR_METHOD_NOT_FOUND},
      {"other record", CTestAnalysis::Encode(CTestAnalysis::User(1, 0, "x")), nullptr, VUDAERR_INTEGRITY},
      {"unknown version", binUnknownVersion, nullptr, VUDAERR_INTEGRITY},
  };
  int nCase = 0;
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CTestAnalysis analysis;
    analysis.binMethod = c.binMethod;
    auto spAnalysis = Open(analysis, "m" + std::to_string(nCase++));
    // The method name is not on IAnalysis. The opened analysis object must also implement
    // IMethodName, reached through this cast.
    auto spMethod = std::dynamic_pointer_cast<IMethodName>(spAnalysis);
    ASSERT_NE(spMethod, nullptr);
    std::string strName = "kept";
    const CRetCode retCode = spMethod->GetMethodName(strName);
    if (c.szExpected) {
      EXPECT_TRUE(retCode.IsSuccess());
      EXPECT_EQ(strName, c.szExpected);
      // A success needs no further checks; continue skips the failure checks below.
      continue;
    }
    EXPECT_TRUE(HoldsError(retCode, c.nCode, "CZelAnalysis::GetMethodName"));
    // The expected code decides which exception class the error must carry.
    if (c.nCode == VUDAERR_INTEGRITY)
      EXPECT_NE(dynamic_cast<const CVUDAIntegrityException*>(retCode.GetException().get()), nullptr);
    else
      EXPECT_NE(dynamic_cast<const CVUDANotFoundException*>(retCode.GetException().get()), nullptr);
    // Every failing case must leave the caller's string as it was.
    EXPECT_EQ(strName, "kept");
  }
}

// The default test record gives this sample name and sample number 0.
TEST_F(ZelAnalysisTest, SampleNameAndNumber) {
  auto spAnalysis = Open(CTestAnalysis());
  std::shared_ptr<ISample> spSample;
  ASSERT_TRUE(spAnalysis->GetSample(spSample).IsSuccess());
  std::string strName;
  int32_t nNumber = -1;
  EXPECT_TRUE(spSample->GetSampleName(strName).IsSuccess());
  EXPECT_EQ(strName, "BSA 100 fmol");
  EXPECT_TRUE(spSample->GetSampleNumber(nNumber).IsSuccess());
  EXPECT_EQ(nNumber, 0);
}

// A sample obtained from a separate analysis is kept as a reference. This shows that a failed
// GetSample leaves the caller's handle holding it, unlike GetSpecCollection, which empties the
// handle on failure.
TEST_F(ZelAnalysisTest, MissingSampleLeavesTheHandleAsItWas) {
  auto spWithSample = Open(CTestAnalysis(), "with");
  std::shared_ptr<ISample> spSample;
  ASSERT_TRUE(spWithSample->GetSample(spSample).IsSuccess());
  const auto spPrevious = spSample;

  CTestAnalysis analysis;
  analysis.binSample.reset();
  auto spAnalysis = Open(analysis, "without");
  const CRetCode retCode = spAnalysis->GetSample(spSample);
  // The error is a ZRL read error whose text starts with the sample constructor's name, so it
  // arises while building the sample from the missing record.
  EXPECT_TRUE(HoldsError<CVUDAZrlException>(retCode, VUDAERR_ZRL_READ));
  EXPECT_EQ(std::string(retCode.GetException()->what()).rfind("CZelSample::CZelSample ", 0), 0u);
  EXPECT_EQ(spSample, spPrevious);
}

}  // namespace
}  // namespace ZENIT::VUDA::READ
