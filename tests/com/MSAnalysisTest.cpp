// MSAnalysis through the COM runtime: opening, the descriptive fields and their errors.

#include <gtest/gtest.h>

#include <functional>

#include "ComClient.h"

namespace {

// Every MSAnalysis error names this versioned ProgID as its source, not the one CreateAnalysis
// looks up.
const wchar_t* const pszAnalysisSource = L"Pelidor.MSAnalysis.1";

TEST(MSAnalysisTest, EveryPropertyBeforeOpenAsksForOpen) {
  CRef<IMSAnalysis> analysis;
  ASSERT_EQ(S_OK, CreateAnalysis(analysis.Out()));
  CText text;
  DATE date = 0;
  CRef<IMSSpectra> spectra;
  // Each getter is wrapped in a callable so one loop can check them all against the same failure:
  // E_FAIL, this source and the IMSAnalysis interface id.
  const std::function<HRESULT()> aProperties[] = {
      [&] { return analysis->get_OperatorName(text.Out()); },
      [&] { return analysis->get_AnalysisName(text.Out()); },
      [&] { return analysis->get_SampleName(text.Out()); },
      [&] { return analysis->get_MethodName(text.Out()); },
      [&] { return analysis->get_AnalysisDateTime(&date); },
      [&] { return analysis->get_MSSpectra(spectra.Out()); },
  };
  for (const auto& property : aProperties) {
    // Cleared before each call, so a description left by the previous getter cannot satisfy the
    // checks.
    ClearError();
    EXPECT_EQ(E_FAIL, property());
    SErrorDescription error = TakeError();
    EXPECT_EQ(pszAnalysisSource, error.strSource);
    EXPECT_EQ(L"Open() must be called first", error.strDescription);
    EXPECT_TRUE(IsEqualGUID(IID_IMSAnalysis, error.iid));
  }
}

TEST(MSAnalysisTest, OpenReadsTheDescriptiveFields) {
  CRef<IMSAnalysis> analysis;
  OpenFakeAnalysis(L"good.d", analysis);
  CText text;
  ASSERT_EQ(S_OK, analysis->get_AnalysisName(text.Out()));
  // The name is the last component of the path given to Open, not the whole path.
  EXPECT_EQ(L"good.d", text.Str());
  ASSERT_EQ(S_OK, analysis->get_OperatorName(text.Out()));
  EXPECT_EQ(L"Dr. Smith", text.Str());
  ASSERT_EQ(S_OK, analysis->get_SampleName(text.Out()));
  EXPECT_EQ(L"BSA 100 fmol", text.Str());
  ASSERT_EQ(S_OK, analysis->get_MethodName(text.Out()));
  EXPECT_EQ(L"Tryptic digest", text.Str());

  // 1079338830 s after 1970 is 2004-03-15 08:20:30 UTC, shown in the machine's local time.
  DATE date = 0;
  ASSERT_EQ(S_OK, analysis->get_AnalysisDateTime(&date));
  // Fields are year, month, day of week, day, hour, minute, second and milliseconds; the expected
  // value goes through the same local-time conversion, so the check holds in any time zone.
  SYSTEMTIME utc{2004, 3, 1, 15, 8, 20, 30, 0}, local;
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  DATE expected = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&local, &expected));
  // DOUBLE_EQ allows the rounding that the two conversions to a DATE may bring.
  EXPECT_DOUBLE_EQ(expected, date);
}

TEST(MSAnalysisTest, DatesBefore1970AreZeroAndTheEpochIsNot) {
  struct SCase {
    const wchar_t* pszAnalysis;
    bool bZero;
  };
  for (SCase c : {SCase{L"before1970.d", true}, SCase{L"epoch.d", false}}) {
    SCOPED_TRACE(c.pszAnalysis);
    CRef<IMSAnalysis> analysis;
    OpenFakeAnalysis(c.pszAnalysis, analysis);
    // Starts at -1 so a getter that leaves the value untouched is caught in both cases.
    DATE date = -1;
    ASSERT_EQ(S_OK, analysis->get_AnalysisDateTime(&date));
    // Zero marks a missing date: a date before 1970 reads as 0, while the epoch itself converts to
    // a nonzero DATE, since DATE zero lies before 1970.
    EXPECT_EQ(c.bZero, date == 0);
  }
}

TEST(MSAnalysisTest, FailedOpenDescribesTheCauseAndLeavesTheObjectClosed) {
  struct SCase {
    const wchar_t* pszAnalysis;
    const wchar_t* pszSource;
    std::wstring strDescription;
  };
  // The first five fail in Open itself and name the analysis as source; the last two fail while
  // reading the spectrum collection, so MSSpectra's source appears instead.
  const SCase aCases[] = {
      {L"missing.d", pszAnalysisSource,
       L"The analysis " + FakeAnalysisPath(L"missing.d") + L" does not exist."},
      {L"corrupt.d", pszAnalysisSource,
       L"The analysis file " + FakeAnalysisPath(L"corrupt.d") + L"\\analysis.zel is corrupt."},
      {L"unexpected.d", pszAnalysisSource, L"Unexpected Error"},
      {L"foreign.d", pszAnalysisSource, L"Pointer error accessing Trap data file"},
      {L"null.d", pszAnalysisSource, L"Pointer error accessing Trap data file"},
      {L"nospectra.d", L"Pelidor.MSSpectra.1", L"Pointer error accessing Trap data file"},
      {L"countfails.d", L"Pelidor.MSSpectra.1",
       L"The analysis file " + FakeAnalysisPath(L"countfails.d") +
           L"\\analysis.zel is corrupt."},
  };
  for (const SCase& c : aCases) {
    SCOPED_TRACE(c.pszAnalysis);
    CRef<IMSAnalysis> analysis;
    EXPECT_EQ(E_FAIL, CreateAndOpen(c.pszAnalysis, analysis));
    SErrorDescription error = TakeError();
    EXPECT_EQ(c.pszSource, error.strSource);
    EXPECT_EQ(c.strDescription, error.strDescription);
    CText text;
    // A failed Open leaves no half-open state: the getters still refuse.
    EXPECT_EQ(E_FAIL, analysis->get_AnalysisName(text.Out()));

    // Still closed, so a good analysis can be opened next.
    CText good(FakeAnalysisPath(L"good.d").c_str());
    EXPECT_EQ(S_OK, analysis->Open(good.Get()));
  }
  // Each analysis is released at the end of its iteration, so the server can unload only if no
  // failed open left an object alive.
  EXPECT_EQ(S_OK, CallServerExport(ServerModule(), "DllCanUnloadNow"));
}

TEST(MSAnalysisTest, NullPathIsTheEmptyPathOfAMissingAnalysis) {
  CRef<IMSAnalysis> analysis;
  ASSERT_EQ(S_OK, CreateAnalysis(analysis.Out()));
  ClearError();
  // A null BSTR is taken as an empty path, which is why the message has two spaces.
  EXPECT_EQ(E_FAIL, analysis->Open(nullptr));
  EXPECT_EQ(L"The analysis  does not exist.", TakeError().strDescription);
}

TEST(MSAnalysisTest, SecondOpenIsRefusedAndKeepsTheFirstAnalysis) {
  CRef<IMSAnalysis> analysis;
  OpenFakeAnalysis(L"good.d", analysis);
  CText other(FakeAnalysisPath(L"epoch.d").c_str());
  ClearError();
  EXPECT_EQ(E_FAIL, analysis->Open(other.Get()));
  SErrorDescription error = TakeError();
  EXPECT_EQ(pszAnalysisSource, error.strSource);
  EXPECT_EQ(L"Data file is already open", error.strDescription);
  CText name;
  ASSERT_EQ(S_OK, analysis->get_AnalysisName(name.Out()));
  // The refused second Open leaves the first analysis in place.
  EXPECT_EQ(L"good.d", name.Str());
}

TEST(MSAnalysisTest, FieldThatCannotBeReadIsDescribedButOpenSucceeds) {
  struct SCase {
    const wchar_t* pszAnalysis;
    std::wstring strDescription;
    const wchar_t* pszMethodName;  // read before the failing field, or empty
  };
  const SCase aCases[] = {
      {L"nomethod.d",
       L"The analysis file " + FakeAnalysisPath(L"nomethod.d") +
           L"\\analysis.zel seems to be corrupt.",
       L""},
      {L"strangemethod.d", L"Error accessing Trap data file", L""},
      {L"nosample.d", L"Unexpected Error", L"Tryptic digest"},
  };
  for (const SCase& c : aCases) {
    SCOPED_TRACE(c.pszAnalysis);
    CRef<IMSAnalysis> analysis;
    // Open succeeds although a field failed, and it still sets a description for the client to
    // read.
    ASSERT_EQ(S_OK, CreateAndOpen(c.pszAnalysis, analysis));
    SErrorDescription error = TakeError();
    EXPECT_EQ(pszAnalysisSource, error.strSource);
    EXPECT_EQ(c.strDescription, error.strDescription);

    // The fields after the failing one stay empty; the spectra are readable.
    CText text;
    ASSERT_EQ(S_OK, analysis->get_MethodName(text.Out()));
    // Fields read before the failing one keep their values; nosample.d fails after the method name
    // was read.
    EXPECT_EQ(c.pszMethodName, text.Str());
    ASSERT_EQ(S_OK, analysis->get_OperatorName(text.Out()));
    EXPECT_EQ(L"", text.Str());
    // An unread string field comes back as an allocated empty BSTR, not a null one.
    ASSERT_NE(nullptr, text.Get());
    DATE date = -1;
    ASSERT_EQ(S_OK, analysis->get_AnalysisDateTime(&date));
    // An unread date is 0, the same marker as a date before 1970.
    EXPECT_EQ(0, date);
    CRef<IMSSpectra> spectra;
    ASSERT_EQ(S_OK, analysis->get_MSSpectra(spectra.Out()));
    LONG nCount = 0;
    ASSERT_EQ(S_OK, spectra->get_Count(&nCount));
    EXPECT_EQ(3, nCount);
  }
}

TEST(MSAnalysisTest, MSSpectraIsOneCollectionAndNeedsAnOutPointer) {
  CRef<IMSAnalysis> analysis;
  OpenFakeAnalysis(L"good.d", analysis);
  CRef<IMSSpectra> first, second;
  ASSERT_EQ(S_OK, analysis->get_MSSpectra(first.Out()));
  ASSERT_EQ(S_OK, analysis->get_MSSpectra(second.Out()));
  // The same pointer both times: the analysis hands out one collection rather than a new one per
  // call.
  EXPECT_EQ(first.Get(), second.Get());

  ClearError();
  // A null out pointer for the collection gives E_UNEXPECTED, unlike the string and date getters,
  // which give E_POINTER.
  EXPECT_EQ(E_UNEXPECTED, analysis->get_MSSpectra(nullptr));
  SErrorDescription error = TakeError();
  EXPECT_EQ(pszAnalysisSource, error.strSource);
  EXPECT_EQ(L"Unexpected Error", error.strDescription);
  ClearError();
  EXPECT_EQ(E_POINTER, analysis->get_SampleName(nullptr));
  EXPECT_EQ(L"Pointer Error", TakeError().strDescription);
  // No ClearError before this call, so only the result code is checked.
  EXPECT_EQ(E_POINTER, analysis->get_AnalysisDateTime(nullptr));
}

TEST(MSAnalysisTest, AnswersItsInterfacesAndErrorSupportForItsOwnOnly) {
  CRef<IMSAnalysis> analysis;
  ASSERT_EQ(S_OK, CreateAnalysis(analysis.Out()));
  CRef<IDispatch> dispatch;
  EXPECT_EQ(S_OK, analysis->QueryInterface(IID_IDispatch, dispatch.OutVoid()));
  CRef<ISupportErrorInfo> support;
  ASSERT_EQ(S_OK, analysis->QueryInterface(IID_ISupportErrorInfo, support.OutVoid()));
  EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IMSAnalysis));
  // Error support is claimed for the object's own interface only, not for IDispatch.
  EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IDispatch));
  CRef<IMSSpectra> notMine;
  // MSAnalysis does not hand out the collection's interface through QueryInterface.
  EXPECT_EQ(E_NOINTERFACE, analysis->QueryInterface(IID_IMSSpectra, notMine.OutVoid()));
  UINT nCount = 0;
  ASSERT_EQ(S_OK, dispatch->GetTypeInfoCount(&nCount));
  // The dispatch interface has exactly one type info.
  EXPECT_EQ(1u, nCount);
}

}  // namespace
