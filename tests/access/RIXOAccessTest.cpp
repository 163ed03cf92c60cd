/*
 * Tests the access layer against a fake analysis format: opening through CreateAnalysisAccess, the
 * name, date and spectra getters of the returned IAnalysis, and how failures become
 * RIXOBaseException kinds. Each test sets the fake's answers before or after Open. An answer is a
 * value plus a return code, or a callback that throws. The test then calls through the layer and
 * compares what Raised captured with the expected kind, function text, message and path. Open
 * pairs each access with DestroyAnalysisAccess. Spectra interfaces are deleted by the test that
 * asked for them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "access/AccessConstants.h"
#include "access/AccessInterfaces.h"
#include "tests/access/FakeFormat.h"
#include "tests/access/FakeVuda.h"

namespace ZENIT::CORVANEACCESS::TEST {
namespace {

using ZRL::GENERIC::CDateTime;
using ZRL::GENERIC::CDateTimeTZI;

// Sentinel kind meaning nothing was raised. In SGetterCase it means the getter is expected to
// return its delivered value.
constexpr int32_t RETURNS_VALUE = -1;

// What an access-layer call raised, or that it raised nothing.
struct SRaised {
  bool bRaised = false;
  // Stays RETURNS_VALUE when no exception arrives, so a kind comparison also fails when the call
  // unexpectedly succeeds.
  int32_t nKind = RETURNS_VALUE;
  std::string strFunction, strMessage, strPath;
};

// Runs the call and copies out the fields of a RIXOBaseException. Any other exception type passes
// through and fails the test, so only the layer's own exceptions count as mapped.
template <class TCall>
SRaised Raised(TCall&& call) {
  try {
    call();
  } catch (const RIXOBaseException& e) {
    return {true, e.GetErrorKind(), e.GetFunction(), e.GetErrorMessage(), e.GetAnalysisPath()};
  }
  return {};
}

// One open-failure case: the gtest name, what the fake format throws when the analysis is created,
// and the expected kind and function text.
struct SOpenCase {
  const char* pszName;
  std::function<void()> fnThrow;
  int32_t nKind;
  const char* pszFunction;
};

class OpenFailureTest : public ::testing::TestWithParam<SOpenCase> {};

// The message is the kind's template filled with the format path. The path field is empty for the
// unexpected kind and holds the format path for the others.
TEST_P(OpenFailureTest, RaisesTheKindOfTheFactoryError) {
  CFakeFormat format;
  format.fnThrow = GetParam().fnThrow;
  const SRaised raised = Raised([&] { CreateAnalysisAccess(format.Path()); });
  ASSERT_TRUE(raised.bRaised);
  EXPECT_EQ(raised.nKind, GetParam().nKind);
  EXPECT_EQ(raised.strFunction, GetParam().pszFunction);
  EXPECT_EQ(raised.strMessage, FormatAccessMessage(GetParam().nKind, format.Path()));
  EXPECT_EQ(raised.strPath, GetParam().nKind == ERROR_KIND_UNEXPECTED ? "" : format.Path());
}

// Builds a thrower for a VUDA exception type with a fixed function and message, so only the type
// and the code vary between cases.
template <class TException>
std::function<void()> Throws(int32_t nCode) {
  return [nCode] { throw TException("CZelFactory::CreateAnalysis", "fake", 1, nCode); };
}

// The first four cases map by code under FN_ACCESS_CONSTRUCTOR: factory becomes no analysis,
// integrity and file-open become corrupt, and method-not-found becomes seems-corrupt. An unlisted
// VUDA code, a standard exception and a thrown int all become unexpected under FN_CONSTRUCTOR.
INSTANTIATE_TEST_SUITE_P(
    FactoryErrors, OpenFailureTest,
    ::testing::Values(
        SOpenCase{"NoFormat", [] { throw VUDA::CVUDAFactoryException("fake", 1, VUDA::VUDAERR_FACTORY); },
                  ERROR_KIND_NO_ANALYSIS, FN_ACCESS_CONSTRUCTOR},
        SOpenCase{"Integrity", Throws<VUDA::CVUDAIntegrityException>(VUDA::VUDAERR_INTEGRITY), ERROR_KIND_CORRUPT,
                  FN_ACCESS_CONSTRUCTOR},
        SOpenCase{"FileOpen", [] { throw VUDA::CVUDAFileException("dir", "fake", 1, VUDA::VUDAERR_FILE_OPEN); },
                  ERROR_KIND_CORRUPT, FN_ACCESS_CONSTRUCTOR},
        SOpenCase{"RecordMissing", Throws<VUDA::CVUDANotFoundException>(VUDA::VUDAERR_METHOD_NOT_FOUND),
                  ERROR_KIND_SEEMS_CORRUPT, FN_ACCESS_CONSTRUCTOR},
        // Codes that name no open failure leave no analysis to read from.
        SOpenCase{"OtherCode", Throws<VUDA::CVUDAZrlException>(VUDA::VUDAERR_ZRL_READ), ERROR_KIND_UNEXPECTED,
                  FN_CONSTRUCTOR},
        SOpenCase{"ForeignException", [] { throw std::runtime_error("disk on fire"); }, ERROR_KIND_UNEXPECTED,
                  FN_CONSTRUCTOR},
        SOpenCase{"NotAnException", [] { throw 42; }, ERROR_KIND_UNEXPECTED, FN_CONSTRUCTOR}),
    [](const auto& info) { return std::string(info.param.pszName); });

// The directory under the temporary dir is never created, so the open fails with no fake format
// involved.
TEST(OpenTest, MissingDirectoryIsNoAnalysisNamingThePath) {
  ZENIT::TEST::CTempDir dir;
  // The "%1" in the name checks that the message inserts the path literally, as text.
  const std::string strPath = dir / "absent %1 run.d";
  const SRaised raised = Raised([&] { CreateAnalysisAccess(strPath); });
  EXPECT_EQ(raised.nKind, ERROR_KIND_NO_ANALYSIS);
  EXPECT_EQ(raised.strFunction, FN_ACCESS_CONSTRUCTOR);
  EXPECT_EQ(raised.strMessage, "The analysis " + strPath + " does not exist.");
}

// A fake analysis opened through the access layer, with every answer of the fake settable.
class AccessGetterTest : public ::testing::Test {
protected:
  // The fake's answers are set before any test runs. The sample and collection are shared
  // pointers, so a test can still change their answers after Open.
  AccessGetterTest() {
    m_spFake->analysisName.value = "run.d";
    m_spFake->operatorName.value = "Dr. Smith";
    m_spFake->methodName.value = "MSn";
    m_spSample->name.value = "BSA";
    m_spFake->sample.value = m_spSample;
    m_spFake->collection.value = m_spCollection;
    m_format.spAnalysis = m_spFake;
  }
  // The deleter routes destruction through DestroyAnalysisAccess rather than plain delete.
  std::unique_ptr<IAnalysis, void (*)(IAnalysis*)> Open() {
    return {CreateAnalysisAccess(m_format.Path()), &DestroyAnalysisAccess};
  }

  CFakeFormat m_format;
  // The fake with a method is the default, so GetMethodName has something to ask. The
  // plain-analysis test swaps in CFakeAnalysis instead.
  std::shared_ptr<CFakeAnalysisWithMethod> m_spFake = std::make_shared<CFakeAnalysisWithMethod>();
  std::shared_ptr<CFakeSample> m_spSample = std::make_shared<CFakeSample>();
  std::shared_ptr<CFakeCollection> m_spCollection = std::make_shared<CFakeCollection>();
};

TEST_F(AccessGetterTest, DeliversTheFieldsOfTheAnalysis) {
  auto pAccess = Open();
  EXPECT_EQ(pAccess->GetAnalysisName(), "run.d");
  EXPECT_EQ(pAccess->GetOperatorName(), "Dr. Smith");
  EXPECT_EQ(pAccess->GetSampleName(), "BSA");
  EXPECT_EQ(pAccess->GetMethodName(), "MSn");
}

// SampleHandle and SampleName both test GetSampleName. They differ in where the failure sits: on
// the analysis's sample request, or on the sample's own name.
enum class EGetter { AnalysisName, OperatorName, SampleHandle, SampleName, MethodName };

struct SGetterCase {
  EGetter eGetter;
  int32_t nCode;
  int32_t nKind;  // RETURNS_VALUE: the getter returns what the operation delivered
};

class AccessGetterErrorTest : public AccessGetterTest, public ::testing::WithParamInterface<SGetterCase> {
protected:
  // Makes the getter's operation deliver "partial" with a failure of the code.
  void Fail(EGetter eGetter, int32_t nCode) {
    // The value stays set next to the failure code. A getter that ignores the code therefore
    // returns "partial", which shows that the delivered value was passed on.
    auto fail = [&](SAnswer<std::string>& answer) {
      answer.value = "partial";
      answer.retCode = Failure(nCode);
    };
    switch (eGetter) {
      case EGetter::AnalysisName: fail(m_spFake->analysisName); break;
      case EGetter::OperatorName: fail(m_spFake->operatorName); break;
      case EGetter::SampleHandle:
        // As the analysis answers when it cannot make the sample: no handle.
        m_spFake->sample.value = nullptr;
        m_spFake->sample.retCode = Failure(nCode);
        break;
      case EGetter::SampleName: fail(m_spSample->name); break;
      case EGetter::MethodName: fail(m_spFake->methodName); break;
    }
  }
  // Runs the getter under test. SampleHandle and SampleName share one call because both fail
  // inside GetSampleName.
  static std::string Call(IAnalysis& access, EGetter eGetter) {
    switch (eGetter) {
      case EGetter::AnalysisName: return access.GetAnalysisName();
      case EGetter::OperatorName: return access.GetOperatorName();
      case EGetter::SampleHandle:
      case EGetter::SampleName: return access.GetSampleName();
      case EGetter::MethodName: return access.GetMethodName();
    }
    // Reached only for an enum value outside the listed ones.
    return {};
  }
  // The function text the raised exception must carry for each getter.
  static const char* Function(EGetter eGetter) {
    switch (eGetter) {
      case EGetter::AnalysisName: return FN_GET_ANALYSIS_NAME;
      case EGetter::OperatorName: return FN_GET_OPERATOR_NAME;
      case EGetter::SampleHandle:
      case EGetter::SampleName: return FN_GET_SAMPLE_NAME;
      case EGetter::MethodName: return FN_GET_METHOD_NAME;
    }
    return "";
  }
};

// For example, OperatorName with the integrity code raises corrupt under FN_GET_OPERATOR_NAME.
// OperatorName with the ZRL read code raises nothing and returns "partial".
TEST_P(AccessGetterErrorTest, MapsTheFourCodesAndReturnsWhatWasDeliveredForOthers) {
  const SGetterCase& c = GetParam();
  Fail(c.eGetter, c.nCode);
  auto pAccess = Open();
  std::string strResult;
  const SRaised raised = Raised([&] { strResult = Call(*pAccess, c.eGetter); });
  if (c.nKind == RETURNS_VALUE) {
    EXPECT_FALSE(raised.bRaised) << raised.strMessage;
    // A sample that cannot be had has no name to deliver.
    EXPECT_EQ(strResult, c.eGetter == EGetter::SampleHandle ? "" : "partial");
    return;
  }
  ASSERT_TRUE(raised.bRaised);
  EXPECT_EQ(raised.nKind, c.nKind);
  EXPECT_EQ(raised.strFunction, Function(c.eGetter));
  EXPECT_EQ(raised.strPath, m_format.Path());
  EXPECT_EQ(raised.strMessage, FormatAccessMessage(c.nKind, m_format.Path()));
}

// Every getter gets the same six codes. The first four each raise their mapped kind.
// Operator-not-found and ZRL read are not mapped, so the getter returns what was delivered.
std::vector<SGetterCase> GetterCases() {
  std::vector<SGetterCase> vecCases;
  for (EGetter eGetter : {EGetter::AnalysisName, EGetter::OperatorName, EGetter::SampleHandle,
                          EGetter::SampleName, EGetter::MethodName}) {
    vecCases.push_back({eGetter, VUDA::VUDAERR_FACTORY, ERROR_KIND_NO_ANALYSIS});
    vecCases.push_back({eGetter, VUDA::VUDAERR_INTEGRITY, ERROR_KIND_CORRUPT});
    vecCases.push_back({eGetter, VUDA::VUDAERR_FILE_OPEN, ERROR_KIND_CORRUPT});
    vecCases.push_back({eGetter, VUDA::VUDAERR_METHOD_NOT_FOUND, ERROR_KIND_SEEMS_CORRUPT});
    vecCases.push_back({eGetter, VUDA::VUDAERR_OPERATOR_NOT_FOUND, RETURNS_VALUE});
    vecCases.push_back({eGetter, VUDA::VUDAERR_ZRL_READ, RETURNS_VALUE});
  }
  return vecCases;
}

INSTANTIATE_TEST_SUITE_P(Codes, AccessGetterErrorTest, ::testing::ValuesIn(GetterCases()));

// A bad_alloc and a not-implemented VUDA exception both come out as unexpected. Each carries the
// failing getter's function text, an empty path and the fixed message. The spectra interface fails
// through its collection request.
TEST_F(AccessGetterTest, ForeignExceptionsBecomeUnexpectedWithTheOperationsFunctionText) {
  auto pAccess = Open();
  const auto fnBadAlloc = [] { throw std::bad_alloc(); };
  m_spFake->operatorName.fnThrow = fnBadAlloc;
  m_spSample->name.fnThrow = [] { throw VUDA::CVUDANotImplException("x", "y", 1, 16); };
  m_spFake->acquired.fnThrow = fnBadAlloc;
  m_spFake->collection.fnThrow = fnBadAlloc;
  // Each call is paired with the function text its exception must name.
  const struct {
    std::function<void()> fnCall;
    const char* pszFunction;
  } cases[] = {{[&] { pAccess->GetOperatorName(); }, FN_GET_OPERATOR_NAME},
               {[&] { pAccess->GetSampleName(); }, FN_GET_SAMPLE_NAME},
               {[&] { pAccess->GetAnalysisDateTime(); }, FN_GET_ANALYSIS_DATE_TIME},
               {[&] { pAccess->GetSpectraInterface(); }, FN_GET_SPECTRA_INTERFACE}};
  for (const auto& c : cases) {
    const SRaised raised = Raised(c.fnCall);
    EXPECT_EQ(raised.nKind, ERROR_KIND_UNEXPECTED) << c.pszFunction;
    EXPECT_EQ(raised.strFunction, c.pszFunction);
    EXPECT_EQ(raised.strPath, "");
    EXPECT_EQ(raised.strMessage, "Something unexpected happened.");
  }
  // The getters that did not fail still work.
  EXPECT_EQ(pAccess->GetAnalysisName(), "run.d");
}

// Replacing the default fake with the plain one makes only GetMethodName raise seems-corrupt. The
// message names analysis.zel under the format path, and the analysis name is still delivered.
TEST_F(AccessGetterTest, AnalysisWithoutMethodInterfaceSeemsCorruptOnlyForTheMethod) {
  auto spPlain = std::make_shared<CFakeAnalysis>();
  spPlain->analysisName.value = "plain.d";
  m_format.spAnalysis = spPlain;
  auto pAccess = Open();
  const SRaised raised = Raised([&] { pAccess->GetMethodName(); });
  EXPECT_EQ(raised.nKind, ERROR_KIND_SEEMS_CORRUPT);
  EXPECT_EQ(raised.strFunction, FN_GET_METHOD_NAME);
  EXPECT_EQ(raised.strMessage, "The analysis file " + m_format.Path() + "\\analysis.zel seems to be corrupt.");
  EXPECT_EQ(pAccess->GetAnalysisName(), "plain.d");
}

struct SDateCase {
  CDateTime dateTime;
  int16_t nZone;
  bool bZoneFlag;
  int32_t nSeconds;
};

class AccessDateTimeTest : public AccessGetterTest, public ::testing::WithParamInterface<SDateCase> {};

// The result is the date's seconds since 1970 plus the zone value times 60, since the zone is in
// minutes.
TEST_P(AccessDateTimeTest, CountsSecondsSince1970PlusTheZoneInMinutes) {
  m_spFake->acquired.value = CDateTimeTZI(GetParam().dateTime, GetParam().bZoneFlag, GetParam().nZone);
  EXPECT_EQ(Open()->GetAnalysisDateTime(), GetParam().nSeconds);
}

// Worked numbers: midnight 1970-01-01 with zone 60 gives 0 + 60·60 = 3600, and zone -120 gives
// -7200. The two 2004 cases differ by exactly 3600, the zone-60 offset, so the 999 milliseconds
// are dropped. One second before 1970 gives -1.
INSTANTIATE_TEST_SUITE_P(
    Zones, AccessDateTimeTest,
    ::testing::Values(SDateCase{CDateTime(1970, 1, 1, 0, 0, 0), 0, false, 0},
                      SDateCase{CDateTime(1970, 1, 1, 0, 0, 0), 60, false, 3600},
                      SDateCase{CDateTime(1970, 1, 1, 0, 0, 0), -120, true, -7200},
                      SDateCase{CDateTime(2004, 3, 15, 8, 20, 30, 999), 0, false, 1079338830},
                      // The zone flag is not consulted, only the value.
                      SDateCase{CDateTime(2004, 3, 15, 8, 20, 30), 60, true, 1079342430},
                      SDateCase{CDateTime(1969, 12, 31, 23, 59, 59), 0, false, -1}));

// An integrity failure on the acquired answer is not raised. One day after the epoch still gives
// 1·86400 = 86400.
TEST_F(AccessGetterTest, DateTimeIgnoresFailuresAndComputesFromWhatWasDelivered) {
  m_spFake->acquired.value = CDateTimeTZI(CDateTime(1970, 1, 2, 0, 0, 0), false, 0);
  m_spFake->acquired.retCode = Failure(VUDA::VUDAERR_INTEGRITY);
  EXPECT_EQ(Open()->GetAnalysisDateTime(), 86400);
}

// A collection failure raises under FN_CONSTRUCTOR rather than FN_GET_SPECTRA_INTERFACE, and the
// path is kept. The failure is set after Open, so the collection is asked for when the spectra
// interface is requested.
TEST_F(AccessGetterTest, SpectraInterfaceMapsCollectionFailuresUnderConstructor) {
  auto pAccess = Open();
  m_spFake->collection.retCode = Failure(VUDA::VUDAERR_FILE_OPEN);
  m_spFake->collection.value = nullptr;
  SRaised raised = Raised([&] { pAccess->GetSpectraInterface(); });
  EXPECT_EQ(raised.nKind, ERROR_KIND_CORRUPT);
  EXPECT_EQ(raised.strFunction, FN_CONSTRUCTOR);
  EXPECT_EQ(raised.strPath, m_format.Path());

  // No collection and no mapped code: nothing to read spectra through.
  m_spFake->collection.retCode = Failure(VUDA::VUDAERR_NOT_IMPLEMENTED);
  raised = Raised([&] { pAccess->GetSpectraInterface(); });
  EXPECT_EQ(raised.nKind, ERROR_KIND_UNEXPECTED);
}

// Each GetSpectraInterface call returns a separate object that the caller deletes.
TEST_F(AccessGetterTest, SpectraOutliveTheAnalysisAccessAndCountIndependently) {
  m_spCollection->AddSpectrum()->retentionTime.value = 12.5;
  m_spCollection->AddSpectrum();
  auto pAccess = Open();
  ISpectra* pFirst = pAccess->GetSpectraInterface();
  ISpectra* pSecond = pAccess->GetSpectraInterface();
  // Releasing with nullptr and then destroying the access must leave both spectra objects usable.
  pAccess->ReleaseSpectraInterface(nullptr);
  pAccess.reset();
  // Counting the first one finds the two spectra added above. The first keeps its own count and
  // reads the 12.5 of spectrum 0.
  EXPECT_EQ(pFirst->GetNumberOfSpectra(), 2);
  EXPECT_EQ(pFirst->GetRetentionTime(0), 12.5);
  // The second has not counted yet, so it still refuses every index.
  EXPECT_EQ(pSecond->GetRetentionTime(0), 0.0);
  delete pFirst;
  delete pSecond;
}

}  // namespace
}  // namespace ZENIT::CORVANEACCESS::TEST
