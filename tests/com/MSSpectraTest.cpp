// MSSpectra, MSSpectrum and the enumerator through the COM runtime.

#include <gtest/gtest.h>

#include <functional>

#include "ComClient.h"

namespace {

const wchar_t* const pszSpectraSource = L"Pelidor.MSSpectra.1";
const wchar_t* const pszSpectrumSource = L"Pelidor.MSSpectrum.1";
const wchar_t* const pszEnumeratorSource = L"Pelidor.MSSpectrumEnumerator.1";

// Opens good.d and fetches its collection before each test. The helpers identify a spectrum by its
// retention time, since the three spectra of good.d have distinct ones: 100, 160.5 and 221.25.
class SpectraTest : public testing::Test {
protected:
  void SetUp() override {
    OpenFakeAnalysis(L"good.d", m_analysis);
    ASSERT_EQ(S_OK, m_analysis->get_MSSpectra(m_spectra.Out()));
  }
  double RetentionTimeOf(IDispatch* pItem) {
    CRef<IMSSpectrum> spectrum;
    // Items arrive as IDispatch and are queried for the spectrum interface; EXPECT rather than
    // ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(S_OK, pItem->QueryInterface(IID_IMSSpectrum, spectrum.OutVoid()));
    double d = -1;
    EXPECT_EQ(S_OK, spectrum->get_RetentionTime(&d));
    return d;
  }
  void NewEnumerator(CRef<IEnumVARIANT>& enumerator) {
    CRef<IUnknown> unknown;
    ASSERT_EQ(S_OK, m_spectra->get__NewEnum(unknown.Out()));
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IEnumVARIANT, enumerator.OutVoid()));
  }
  // Retention time of the one item Next(1) hands out; -1 when it gives none.
  double NextRetentionTime(IEnumVARIANT* pEnumerator) {
    SVariant item;
    ULONG nFetched = 0;
    // Any result other than S_OK, including the S_FALSE at the end, gives -1.
    if (pEnumerator->Next(1, &item, &nFetched) != S_OK)
      return -1;
    EXPECT_EQ(1u, nFetched);
    EXPECT_EQ(VT_DISPATCH, V_VT(&item));
    return RetentionTimeOf(V_DISPATCH(&item));
  }

  CRef<IMSAnalysis> m_analysis;
  CRef<IMSSpectra> m_spectra;
};

TEST_F(SpectraTest, ItemsAreOneBasedWithinCount) {
  LONG nCount = 0;
  ASSERT_EQ(S_OK, m_spectra->get_Count(&nCount));
  ASSERT_EQ(3, nCount);
  const double aRetentionTimes[] = {100.0, 160.5, 221.25};
  for (LONG i = 1; i <= nCount; ++i) {
    CRef<IMSSpectrum> spectrum;
    ASSERT_EQ(S_OK, m_spectra->get_Item(i, spectrum.Out()));
    // Position i is checked against aRetentionTimes[i - 1], since positions start at 1.
    EXPECT_EQ(aRetentionTimes[i - 1], RetentionTimeOf(spectrum.Get()));
  }
  // Zero, a negative position and one past the count are each refused with the same error.
  for (LONG nBad : {0L, -1L, nCount + 1}) {
    SCOPED_TRACE(nBad);
    CRef<IMSSpectrum> spectrum;
    ClearError();
    EXPECT_EQ(E_INVALIDARG, m_spectra->get_Item(nBad, spectrum.Out()));
    SErrorDescription error = TakeError();
    EXPECT_EQ(pszSpectraSource, error.strSource);
    EXPECT_EQ(L"Index out of range", error.strDescription);
    // The error carries the IMSSpectra interface id.
    EXPECT_TRUE(IsEqualGUID(IID_IMSSpectra, error.iid));
  }
}

TEST_F(SpectraTest, SpectraFoundByALaterCountAreAdded) {
  CRef<IMSAnalysis> analysis;
  OpenFakeAnalysis(L"growing.d", analysis);
  CRef<IMSSpectra> spectra;
  ASSERT_EQ(S_OK, analysis->get_MSSpectra(spectra.Out()));
  CRef<IMSSpectrum> spectrum;
  ASSERT_EQ(S_OK, spectra->get_Item(3, spectrum.Out()));
  // Position 3 must be reachable in growing.d and carry the third retention time of good.d.
  EXPECT_EQ(221.25, RetentionTimeOf(spectrum.Get()));
}

TEST_F(SpectraTest, EnumeratorWalksEverySpectrumThenReportsTheEnd) {
  CRef<IEnumVARIANT> enumerator;
  NewEnumerator(enumerator);
  EXPECT_EQ(100.0, NextRetentionTime(enumerator.Get()));
  EXPECT_EQ(160.5, NextRetentionTime(enumerator.Get()));
  EXPECT_EQ(221.25, NextRetentionTime(enumerator.Get()));

  SVariant item;
  ULONG nFetched = 77;
  ClearError();
  EXPECT_EQ(S_FALSE, enumerator->Next(1, &item, &nFetched));
  // Past the end, Next writes VT_ERROR into the item; the type is then set to VT_EMPTY so the
  // destructor's VariantClear has nothing to release.
  EXPECT_EQ(VT_ERROR, V_VT(&item));
  V_VT(&item) = VT_EMPTY;
  SErrorDescription error = TakeError();
  EXPECT_EQ(pszEnumeratorSource, error.strSource);
  EXPECT_EQ(L"IMSSpectrumEnumerator::Next: Index out of range.", error.strDescription);
  // The enumerator's error carries the collection's interface id, not its own.
  EXPECT_TRUE(IsEqualGUID(IID_IMSSpectra, error.iid));

  ASSERT_EQ(S_OK, enumerator->Reset());
  EXPECT_EQ(100.0, NextRetentionTime(enumerator.Get()));
  ASSERT_EQ(S_OK, enumerator->Reset());
  // Reset rewinds to the first item, and Skip(2) from there leaves the third one next.
  ASSERT_EQ(S_OK, enumerator->Skip(2));
  EXPECT_EQ(221.25, NextRetentionTime(enumerator.Get()));
}

TEST_F(SpectraTest, EnumeratorHandsOutSeveralItemsAndFailsPastTheEnd) {
  CRef<IEnumVARIANT> enumerator;
  NewEnumerator(enumerator);
  SVariant aItems[2];
  ClearError();
  // Several items with no count pointer are refused before any item is handed out, and the
  // position stays put: the next call still starts at the first item.
  EXPECT_EQ(E_INVALIDARG, enumerator->Next(2, aItems, nullptr));
  EXPECT_EQ(L"IMSSpectrumEnumerator::Next: Request for multiple items without means of report "
            L"how many returned.",
            TakeError().strDescription);

  ULONG nFetched = 0;
  ASSERT_EQ(S_OK, enumerator->Next(2, aItems, &nFetched));
  EXPECT_EQ(2u, nFetched);
  // aItems[1] holds the second spectrum.
  EXPECT_EQ(160.5, RetentionTimeOf(V_DISPATCH(&aItems[1])));

  // One item left, two asked for: the collection's own error for the missing one.
  SVariant aRest[2];
  ClearError();
  // A partial fetch: the one remaining item is written and counted, yet the call still fails, with
  // the enumerator as source though get_Item caused it.
  EXPECT_EQ(E_INVALIDARG, enumerator->Next(2, aRest, &nFetched));
  EXPECT_EQ(1u, nFetched);
  EXPECT_EQ(221.25, RetentionTimeOf(V_DISPATCH(&aRest[0])));
  SErrorDescription error = TakeError();
  EXPECT_EQ(pszEnumeratorSource, error.strSource);
  EXPECT_EQ(L"IMSSpectrumEnumerator::Next: call to get_Item failed.", error.strDescription);
}

TEST_F(SpectraTest, CloneContinuesFromTheSamePositionIndependently) {
  CRef<IEnumVARIANT> enumerator;
  NewEnumerator(enumerator);
  EXPECT_EQ(100.0, NextRetentionTime(enumerator.Get()));
  CRef<IEnumVARIANT> clone;
  ASSERT_EQ(S_OK, enumerator->Clone(clone.Out()));
  // The clone starts where the original stands, after item 1, and advancing it leaves the original
  // at item 2.
  EXPECT_EQ(160.5, NextRetentionTime(clone.Get()));
  EXPECT_EQ(221.25, NextRetentionTime(clone.Get()));
  EXPECT_EQ(160.5, NextRetentionTime(enumerator.Get()));
  EXPECT_EQ(E_POINTER, enumerator->Clone(nullptr));
}

TEST_F(SpectraTest, EnumeratorIsReachedLateBoundOnlyThroughIDispatch) {
  CRef<IEnumVARIANT> enumerator;
  NewEnumerator(enumerator);
  CRef<IMSSpectrumEnumerator> direct;
  // IMSSpectrumEnumerator is not reachable by QueryInterface; its methods can only be called
  // through Invoke.
  EXPECT_EQ(E_NOINTERFACE,
            enumerator->QueryInterface(IID_IMSSpectrumEnumerator, direct.OutVoid()));
  CRef<IDispatch> dispatch;
  ASSERT_EQ(S_OK, enumerator->QueryInterface(IID_IDispatch, dispatch.OutVoid()));

  // Next(1, item, fetched) by dispatch identifier 2: arguments in reverse order.
  SVariant item;
  ULONG nFetched = 0;
  // Index 0 is the fetched count, 1 the item and 2 the number of items asked for.
  VARIANT aArgs[3];
  VariantInit(&aArgs[0]);
  // The out arguments go by reference, so Invoke writes straight into nFetched and item.
  V_VT(&aArgs[0]) = VT_UI4 | VT_BYREF;
  V_UI4REF(&aArgs[0]) = &nFetched;
  VariantInit(&aArgs[1]);
  V_VT(&aArgs[1]) = VT_VARIANT | VT_BYREF;
  V_VARIANTREF(&aArgs[1]) = &item;
  VariantInit(&aArgs[2]);
  V_VT(&aArgs[2]) = VT_UI4;
  V_UI4(&aArgs[2]) = 1;
  // No named arguments: three positional ones and a null named-id array.
  DISPPARAMS params{aArgs, nullptr, 3, 0};
  SVariant result;
  ASSERT_EQ(S_OK, dispatch->Invoke(2, IID_NULL, 0x409, DISPATCH_METHOD, &params, &result,
                                   nullptr, nullptr));
  EXPECT_EQ(1u, nFetched);
  ASSERT_EQ(VT_DISPATCH, V_VT(&item));
  EXPECT_EQ(100.0, RetentionTimeOf(V_DISPATCH(&item)));

  CRef<ISupportErrorInfo> support;
  ASSERT_EQ(S_OK, enumerator->QueryInterface(IID_ISupportErrorInfo, support.OutVoid()));
  EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IMSSpectrumEnumerator));
  // Error support covers the enumerator's own interface, not IEnumVARIANT.
  EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IEnumVARIANT));
}

TEST_F(SpectraTest, FailingDispatchCallsCarryTheirDescription) {
  CRef<IDispatch> dispatch;
  ASSERT_EQ(S_OK, m_spectra->QueryInterface(IID_IDispatch, dispatch.OutVoid()));
  LPOLESTR pszName = const_cast<LPOLESTR>(L"Item");
  DISPID dispId = 1;
  // Item is the default member, so its name maps to DISPID_VALUE.
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, &pszName, 1, 0x409, &dispId));
  EXPECT_EQ(DISPID_VALUE, dispId);
  VARIANT arg;
  VariantInit(&arg);
  // Position 0, out of range, passed as a 16-bit integer.
  V_VT(&arg) = VT_I2;
  V_I2(&arg) = 0;
  DISPPARAMS params{&arg, nullptr, 1, 0};
  SVariant result;
  EXCEPINFO excep{};
  // Invoke reports the failure as DISP_E_EXCEPTION and moves the description into EXCEPINFO, with
  // the original HRESULT in scode.
  EXPECT_EQ(DISP_E_EXCEPTION, dispatch->Invoke(DISPID_VALUE, IID_NULL, 0x409,
                                               DISPATCH_PROPERTYGET, &params, &result, &excep,
                                               nullptr));
  EXPECT_EQ(std::wstring(pszSpectraSource), excep.bstrSource);
  EXPECT_EQ(std::wstring(L"Index out of range"), excep.bstrDescription);
  EXPECT_EQ(E_INVALIDARG, excep.scode);
  // The caller owns the EXCEPINFO strings and frees them; SysFreeString accepts the null help
  // file.
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrHelpFile);
}

// The same fixture under another name, to group the spectrum tests.
class SpectrumTest : public SpectraTest {};

TEST_F(SpectrumTest, LineAndProfileValuesComeAsEqualLengthArrays) {
  struct SCase {
    LONG nPosition;
    LONG bProfile;
    std::vector<double> vecX, vecY;
  };
  // Any nonzero bProfile, including -1, selects profile data and 0 selects line data; spectrum 2
  // has no profile, and its empty arrays still have the double-array type.
  const SCase aCases[] = {
      {1, 0, {300.0, 341.37, 382.74}, {1000.0, 2753.5, 1751.5}},
      {1, 1, {100.0, 100.05, 100.1, 100.15}, {0.0, 12.0, 250.0, -3.0}},
      {1, -1, {100.0, 100.05, 100.1, 100.15}, {0.0, 12.0, 250.0, -3.0}},
      {2, 0, {150.2}, {77.0}},
      {2, 1, {}, {}},
  };
  for (const SCase& c : aCases) {
    SCOPED_TRACE(testing::Message() << c.nPosition << " profile " << c.bProfile);
    CRef<IMSSpectrum> spectrum;
    GetSpectrum(m_analysis.Get(), c.nPosition, spectrum);
    SVariant x, y;
    LONG nCount = -1;
    ASSERT_EQ(S_OK, spectrum->GetXYValues(c.bProfile, &x, &y, &nCount));
    EXPECT_EQ(VT_ARRAY | VT_R8, V_VT(&x));
    EXPECT_EQ(VT_ARRAY | VT_R8, V_VT(&y));
    EXPECT_EQ(c.vecX, x.Doubles());
    EXPECT_EQ(c.vecY, y.Doubles());
    // The count always equals the length of the arrays.
    EXPECT_EQ(LONG(c.vecY.size()), nCount);
  }
}

TEST_F(SpectrumTest, LevelRetentionTimeAndPrecursorsPerSpectrum) {
  struct SCase {
    LONG nPosition;
    LONG nLevel;
    double dRetentionTime;
    std::vector<double> vecPrecursors;
  };
  const SCase aCases[] = {
      {1, 0, 100.0, {}}, {2, 1, 160.5, {445.3}}, {3, 2, 221.25, {445.3, 300.1}}};
  for (const SCase& c : aCases) {
    SCOPED_TRACE(c.nPosition);
    CRef<IMSSpectrum> spectrum;
    GetSpectrum(m_analysis.Get(), c.nPosition, spectrum);
    LONG nLevel = -5;
    ASSERT_EQ(S_OK, spectrum->get_MSMSLevel(&nLevel));
    EXPECT_EQ(c.nLevel, nLevel);
    double dRetentionTime = -5;
    ASSERT_EQ(S_OK, spectrum->get_RetentionTime(&dRetentionTime));
    EXPECT_EQ(c.dRetentionTime, dRetentionTime);
    SVariant precursors;
    LONG nCount = -1;
    ASSERT_EQ(S_OK, spectrum->GetPrecursors(&precursors, &nCount));
    EXPECT_EQ(VT_ARRAY | VT_R8, V_VT(&precursors));
    EXPECT_EQ(c.vecPrecursors, precursors.Doubles());
    EXPECT_EQ(LONG(c.vecPrecursors.size()), nCount);
  }
}

// Null out pointers give E_POINTER, except for the parameters object, which gives E_UNEXPECTED, as
// get_MSSpectra does.
TEST_F(SpectrumTest, MissingOutPointersAreRefused) {
  CRef<IMSSpectrum> spectrum;
  GetSpectrum(m_analysis.Get(), 1, spectrum);
  SVariant x, y;
  struct SCase {
    const char* pszCall;
    HRESULT hrExpected;
    const wchar_t* pszDescription;
    std::function<HRESULT()> call;
  };
  const SCase aCases[] = {
      {"GetXYValues count", E_POINTER, L"Pointer Error",
       [&] { return spectrum->GetXYValues(0, &x, &y, nullptr); }},
      {"GetXYValues array", E_POINTER, L"Pointer Error",
       [&] {
         LONG n = 0;
         return spectrum->GetXYValues(0, nullptr, &y, &n);
       }},
      {"GetPrecursors count", E_POINTER, L"Pointer Error",
       [&] { return spectrum->GetPrecursors(&x, nullptr); }},
      {"MSMSLevel", E_POINTER, L"Pointer Error", [&] { return spectrum->get_MSMSLevel(nullptr); }},
      {"RetentionTime", E_POINTER, L"Pointer Error",
       [&] { return spectrum->get_RetentionTime(nullptr); }},
      {"MSSpectrumParameters", E_UNEXPECTED, L"Unexpected Error",
       [&] { return spectrum->get_MSSpectrumParameters(nullptr); }},
  };
  for (const SCase& c : aCases) {
    SCOPED_TRACE(c.pszCall);
    ClearError();
    EXPECT_EQ(c.hrExpected, c.call());
    SErrorDescription error = TakeError();
    EXPECT_EQ(pszSpectrumSource, error.strSource);
    EXPECT_EQ(c.pszDescription, error.strDescription);
  }
}

// Every data call on each of the three spectra of broken.d fails with E_FAIL, and the description
// depends only on the spectrum's position.
TEST(SpectrumFailureTest, AccessFailuresOfASpectrumAreDescribedPerKind) {
  CRef<IMSAnalysis> analysis;
  OpenFakeAnalysis(L"broken.d", analysis);
  for (LONG nPosition = 1; nPosition <= 3; ++nPosition) {
    CRef<IMSSpectrum> spectrum;
    GetSpectrum(analysis.Get(), nPosition, spectrum);
    SVariant x, y;
    LONG n = 0;
    double d = 0;
    const std::function<HRESULT()> aCalls[] = {
        [&] { return spectrum->GetXYValues(1, &x, &y, &n); },
        [&] { return spectrum->get_MSMSLevel(&n); },
        [&] { return spectrum->get_RetentionTime(&d); },
        [&] { return spectrum->GetPrecursors(&x, &n); },
    };
    for (size_t i = 0; i < std::size(aCalls); ++i) {
      SCOPED_TRACE(testing::Message() << "spectrum " << nPosition << " call " << i);
      // Cleared before each call, so each check sees only its own call's description.
      ClearError();
      EXPECT_EQ(E_FAIL, aCalls[i]());
      SErrorDescription error = TakeError();
      EXPECT_EQ(pszSpectrumSource, error.strSource);
      EXPECT_EQ(BrokenSpectrumDescription(nPosition), error.strDescription);
    }
  }
}

}  // namespace
