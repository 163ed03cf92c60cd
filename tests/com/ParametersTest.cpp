// MSSpectrumParameters and MSSpectrumParameter through the COM runtime.

#include <gtest/gtest.h>

#include "ComClient.h"

namespace {

// Exercises the spectrum parameter collection and its items through the COM runtime. Each fixture
// test opens a fake analysis, takes one spectrum's parameters, and then looks items up by position
// or by name. Describe turns every lookup into one comparable string: either "group/name=value" or
// the description of the error the server raised. That lets index types, bounds, name matching and
// error reporting all be checked from one table. The constant is the error source expected
// whenever the collection reports a failure.
const wchar_t* const pszParametersSource = L"Pelidor.MSSpectrumParameters.1";

class ParametersTest : public testing::Test {
protected:
  // Keeps the analysis in m_analysis next to the parameters, so the analysis stays alive for the
  // whole test.
  void Open(const wchar_t* pszAnalysis, LONG nSpectrum) {
    OpenFakeAnalysis(pszAnalysis, m_analysis);
    CRef<IMSSpectrum> spectrum;
    GetSpectrum(m_analysis.Get(), nSpectrum, spectrum);
    ASSERT_EQ(S_OK, spectrum->get_MSSpectrumParameters(m_parameters.Out()));
    ASSERT_NE(nullptr, m_parameters.Get());
  }
  // "group/name=value" of the parameter an index selects; the description when it fails.
  std::wstring Describe(VARIANT index) {
    CRef<IMSSpectrumParameter> parameter;
    ClearError();
    // The error state is cleared just before the call, so a description taken after a failure
    // belongs to this lookup. Every failing lookup, whether out of range or not found, must report
    // E_INVALIDARG from the parameters source.
    HRESULT hr = m_parameters->get_Item(index, parameter.Out());
    if (FAILED(hr)) {
      SErrorDescription error = TakeError();
      EXPECT_EQ(pszParametersSource, error.strSource);
      EXPECT_EQ(E_INVALIDARG, hr);
      return error.strDescription;
    }
    CText group, name;
    SVariant value;
    EXPECT_EQ(S_OK, parameter->get_GroupName(group.Out()));
    EXPECT_EQ(S_OK, parameter->get_ParameterName(name.Out()));
    EXPECT_EQ(S_OK, parameter->get_ParameterValue(&value));
    // A BSTR is copied as it is, and an R8 goes through to_wstring, which prints six decimals, so
    // 3.0 becomes "3.000000". Any other type leaves the text empty, giving a string that ends in
    // "=".
    std::wstring strValue;
    if (V_VT(&value) == VT_BSTR)
      strValue = V_BSTR(&value);
    else if (V_VT(&value) == VT_R8)
      strValue = std::to_wstring(V_R8(&value));
    return group.Str() + L"/" + name.Str() + L"=" + strValue;
  }

  CRef<IMSAnalysis> m_analysis;
  CRef<IMSSpectrumParameters> m_parameters;
};

// Positions are 1-based: 1 is Ion Source Type, 2 is Ion Polarity and 3 is Instrument. I2, UI1, I8,
// R8 and by-reference integers all select the same items. Name lookup must match exactly, with
// case counting.
TEST_F(ParametersTest, ItemByPositionOfAnyIntegerTypeOrByExactName) {
  Open(L"good.d", 1);
  LONG nCount = 0;
  ASSERT_EQ(S_OK, m_parameters->get_Count(&nCount));
  EXPECT_EQ(3, nCount);

  short nShort = 2;
  CText polarity(L"Ion Polarity"), lower(L"ion polarity"), partial(L"Ion"), empty(L"");
  // Borrows the string owned by polarity, so polarity must outlive refBstr and its use in the
  // table.
  BSTR bstrByRef = polarity.Get();
  VARIANT i2, ui1, i8, r8, refI2, refBstr;
  VariantInit(&i2);
  V_VT(&i2) = VT_I2;
  V_I2(&i2) = 3;
  VariantInit(&ui1);
  V_VT(&ui1) = VT_UI1;
  V_UI1(&ui1) = 1;
  VariantInit(&i8);
  V_VT(&i8) = VT_I8;
  V_I8(&i8) = 2;
  VariantInit(&r8);
  V_VT(&r8) = VT_R8;
  V_R8(&r8) = 1.0;
  VariantInit(&refI2);
  V_VT(&refI2) = VT_I2 | VT_BYREF;
  // Points at nShort, whose value 2 selects Ion Polarity.
  V_I2REF(&refI2) = &nShort;
  VariantInit(&refBstr);
  V_VT(&refBstr) = VT_BSTR | VT_BYREF;
  V_BSTRREF(&refBstr) = &bstrByRef;

  struct SCase {
    const char* pszIndex;
    VARIANT index;
    const wchar_t* pszExpected;
  };
  // The VARIANTs are copied into the table bit for bit; their BSTRs stay owned by the CText
  // objects above, which live to the end of the test.
  const SCase aCases[] = {
      {"I4 1", IntIndex(1), L"Source/Ion Source Type=APCI"},
      {"I2 3", i2, L"Instrument/Instrument=3.000000"},
      {"UI1 1", ui1, L"Source/Ion Source Type=APCI"},
      {"I8 2", i8, L"Source/Ion Polarity=Positive"},
      {"R8 1", r8, L"Source/Ion Source Type=APCI"},
      {"I2 by reference 2", refI2, L"Source/Ion Polarity=Positive"},
      {"name", NameIndex(polarity.Get()), L"Source/Ion Polarity=Positive"},
      {"name by reference", refBstr, L"Source/Ion Polarity=Positive"},
      {"I4 0", IntIndex(0), L"Index out of range"},
      {"I4 4", IntIndex(4), L"Index out of range"},
      {"I4 -1", IntIndex(-1), L"Index out of range"},
      {"name in lower case", NameIndex(lower.Get()), L"MSParameter not found"},
      {"part of a name", NameIndex(partial.Get()), L"MSParameter not found"},
      {"empty name", NameIndex(empty.Get()), L"MSParameter not found"},
      {"null name", NameIndex(nullptr), L"MSParameter not found"},
  };
  for (const SCase& c : aCases) {
    SCOPED_TRACE(c.pszIndex);
    EXPECT_EQ(c.pszExpected, Describe(c.index));
  }
}

// Spectrum 2 holds Ion Polarity twice. The name lookup returns Negative, while position 2 holds
// Positive, so the name lookup takes the first match. Position 3 has an empty group, hence the
// leading "/".
TEST_F(ParametersTest, FirstOfEqualNamesWins) {
  Open(L"good.d", 2);
  CText polarity(L"Ion Polarity");
  EXPECT_EQ(L"Source/Ion Polarity=Negative", Describe(NameIndex(polarity.Get())));
  EXPECT_EQ(L"Source/Ion Polarity=Positive", Describe(IntIndex(2)));
  EXPECT_EQ(L"/Mass Range Mode=1.500000", Describe(IntIndex(3)));
}

// Spectrum 3 has no parameters, so the count is 0 and even position 1 is out of range.
TEST_F(ParametersTest, SpectrumWithoutParametersHasAnEmptyCollection) {
  Open(L"good.d", 3);
  LONG nCount = -1;
  ASSERT_EQ(S_OK, m_parameters->get_Count(&nCount));
  EXPECT_EQ(0, nCount);
  EXPECT_EQ(L"Index out of range", Describe(IntIndex(1)));
}

// Each value is read twice to show that repeated reads keep both the type and the value. A null
// out-pointer is accepted for the group and the name but refused for the value.
TEST_F(ParametersTest, ValuesKeepTheirTypeAndNullNamePointersAreIgnored) {
  Open(L"good.d", 1);
  CRef<IMSSpectrumParameter> text, number;
  ASSERT_EQ(S_OK, m_parameters->get_Item(IntIndex(2), text.Out()));
  ASSERT_EQ(S_OK, m_parameters->get_Item(IntIndex(3), number.Out()));
  for (int nRead = 0; nRead < 2; ++nRead) {
    SVariant textValue, numberValue;
    ASSERT_EQ(S_OK, text->get_ParameterValue(&textValue));
    ASSERT_EQ(VT_BSTR, V_VT(&textValue));
    EXPECT_EQ(std::wstring(L"Positive"), V_BSTR(&textValue));
    ASSERT_EQ(S_OK, number->get_ParameterValue(&numberValue));
    ASSERT_EQ(VT_R8, V_VT(&numberValue));
    EXPECT_EQ(3.0, V_R8(&numberValue));
  }
  EXPECT_EQ(S_OK, text->get_GroupName(nullptr));
  EXPECT_EQ(S_OK, text->get_ParameterName(nullptr));
  EXPECT_EQ(E_POINTER, text->get_ParameterValue(nullptr));
  ClearError();
  EXPECT_EQ(E_POINTER, m_parameters->get_Count(nullptr));
  // Only the collection's null-pointer failure is checked for a description.
  EXPECT_EQ(L"Pointer Error", TakeError().strDescription);
}

// The count still succeeds when a parameter of an unknown type is met. Reading stops there,
// keeping only the one parameter before it, and an error description is left behind.
TEST_F(ParametersTest, ParameterOfAnUnknownTypeStopsReadingAndIsDescribed) {
  Open(L"badparameter.d", 1);
  LONG nCount = -1;
  ClearError();
  ASSERT_EQ(S_OK, m_parameters->get_Count(&nCount));
  EXPECT_EQ(1, nCount);
  SErrorDescription error = TakeError();
  EXPECT_EQ(pszParametersSource, error.strSource);
  EXPECT_EQ(L"Error retrieving MSSpectrumParameter object", error.strDescription);
  EXPECT_EQ(L"Source/Ion Source Type=APCI", Describe(IntIndex(1)));
}

// Each of the three spectra in broken.d fails in its own way. Each one still gives S_OK with a
// count of 0, plus the description that BrokenSpectrumDescription gives for its position.
TEST(ParametersFailureTest, AccessFailuresWhileReadingAreDescribedPerKind) {
  CRef<IMSAnalysis> analysis;
  OpenFakeAnalysis(L"broken.d", analysis);
  for (LONG nPosition = 1; nPosition <= 3; ++nPosition) {
    SCOPED_TRACE(nPosition);
    CRef<IMSSpectrum> spectrum;
    GetSpectrum(analysis.Get(), nPosition, spectrum);
    CRef<IMSSpectrumParameters> parameters;
    ASSERT_EQ(S_OK, spectrum->get_MSSpectrumParameters(parameters.Out()));
    LONG nCount = -1;
    ClearError();
    ASSERT_EQ(S_OK, parameters->get_Count(&nCount));
    EXPECT_EQ(0, nCount);
    SErrorDescription error = TakeError();
    EXPECT_EQ(pszParametersSource, error.strSource);
    EXPECT_EQ(BrokenSpectrumDescription(nPosition), error.strDescription);
  }
}

}  // namespace
