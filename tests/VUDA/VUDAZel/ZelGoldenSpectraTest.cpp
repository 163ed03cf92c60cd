// The shared golden analyses, written independently of this code, read spectrum by spectrum
// through the interfaces clients hold: arrays, retention time, precursors and variables must be
// what the expected files say (line masses and retention times within 1e-12 relative, the rest
// exact). Profile masses are exact: each is its index divided by the points per unit, correctly
// rounded, and the expected files print those very doubles.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JsonValue.h"
#include "VUDA/VUDAGeneric/Factory.h"
#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/ISpecData.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAGeneric/IVarTab.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAZel/ZelFactory.h"

namespace ZENIT::VUDA::READ {
namespace {

using TEST::CJsonValue;

// Used as a relative bound in NearlyEqual below.
constexpr double RELATIVE_TOLERANCE = 1e-12;

// Reads "<folder>.expected.json" from the fixtures directory as one string and parses it whole.
CJsonValue Expected(const std::string& strFolder) {
  std::ifstream file(std::string(PELIDOR_FIXTURES_DIR) + "/" + strFolder + ".expected.json");
  std::stringstream text;
  text << file.rdbuf();
  return CJsonValue::Parse(text.str());
}

::testing::AssertionResult NearlyEqual(const std::vector<double>& vecActual, const std::vector<double>& vecExpected) {
  // A size mismatch is reported before any value comparison, so the loop never indexes past either
  // vector.
  if (vecActual.size() != vecExpected.size())
    return ::testing::AssertionFailure() << vecActual.size() << " values, expected " << vecExpected.size();
  // Relative test: |actual − expected| may not exceed 1e-12 · |expected|. For an expected 500.0
  // this allows 5e-10; for an expected 0 only an exact 0 passes.
  for (size_t i = 0; i < vecActual.size(); ++i)
    if (std::fabs(vecActual[i] - vecExpected[i]) > RELATIVE_TOLERANCE * std::fabs(vecExpected[i]))
      return ::testing::AssertionFailure() << "value " << i << " is " << vecActual[i] << ", expected " << vecExpected[i];
  return ::testing::AssertionSuccess();
}

// The arrays of one data kind, or an error for a kind the spectrum does not have.
void ExpectArrays(ISpectrum& spectrum, int32_t nDataKind, const CJsonValue& expected, bool bExactMasses) {
  std::shared_ptr<ISpecData> spData;
  const CRetCode result = spectrum.GetSpecData(spData, nDataKind);
  // A null in the expected file means the spectrum lacks this data kind, and only the presence of
  // an error is checked.
  if (expected.IsNull()) {
    EXPECT_TRUE(result.HasError());
    return;
  }
  ASSERT_TRUE(result.IsSuccess()) << result.GetErrorText();
  std::vector<double> vecX, vecY;
  // Masses are requested in UNIT_DEFAULT.
  ASSERT_TRUE(spData->GetXValues(vecX, UNIT_DEFAULT).IsSuccess());
  ASSERT_TRUE(spData->GetYValues(vecY).IsSuccess());
  // Profile masses are compared exactly, line masses within the relative tolerance.
  if (bExactMasses)
    EXPECT_EQ(vecX, expected["mz"].AsNumbers());
  else
    EXPECT_TRUE(NearlyEqual(vecX, expected["mz"].AsNumbers()));
  // Intensities are always compared exactly, whatever the data kind.
  EXPECT_EQ(vecY, expected["intensity"].AsNumbers());
}

// Variables are matched by position: table entry i against element i of the expected array. The
// counts must agree first.
void ExpectVariables(ISpectrum& spectrum, const CJsonValue& expected) {
  std::shared_ptr<IVarTab> spTable;
  ASSERT_TRUE(spectrum.GetVarTab(spTable).IsSuccess());
  int32_t nCount = -1;
  ASSERT_TRUE(spTable->GetParameterCount(nCount).IsSuccess());
  const std::vector<CJsonValue>& vecExpected = expected.AsArray();
  ASSERT_EQ(static_cast<size_t>(nCount), vecExpected.size());
  for (int32_t i = 0; i < nCount; ++i) {
    const CJsonValue& variable = vecExpected[static_cast<size_t>(i)];
    SCOPED_TRACE(variable["displayname"].AsString());
    CParameter parameter;
    ASSERT_TRUE(spTable->GetParameterAt(parameter, i).IsSuccess());
    // The JSON id is converted through long to a decimal string, so 12.0 must appear as "12".
    EXPECT_EQ(parameter.GetAttribute("simplindex"), std::to_string(static_cast<long>(variable["id"].AsNumber())));
    for (const char* szKey : {"group", "displayname", "internalname", "unit", "description"})
      EXPECT_EQ(parameter.GetAttribute(szKey), variable[szKey].AsString()) << szKey;
    // The "value" attribute is compared with the expected "text" field, while the typed value is
    // compared against the expected "value" field below.
    EXPECT_EQ(parameter.GetAttribute("value"), variable["text"].AsString());
    const CJsonValue& value = variable["value"];
    // The expected value's JSON kind selects the check. A string must be held as std::string, and
    // a number as float or, failing that, long. A float is widened to double and must equal the
    // JSON number exactly.
    if (value.GetKind() == CJsonValue::EKind::String) {
      ASSERT_TRUE(parameter.Holds<std::string>());
      EXPECT_EQ(*parameter.Get<std::string>(), value.AsString());
    } else if (parameter.Holds<float>()) {
      EXPECT_EQ(static_cast<double>(*parameter.Get<float>()), value.AsNumber());
    } else {
      ASSERT_TRUE(parameter.Holds<long>());
      EXPECT_EQ(static_cast<double>(*parameter.Get<long>()), value.AsNumber());
    }
  }
}

class GoldenSpectraTest : public ::testing::TestWithParam<const char*> {
protected:
  static void SetUpTestSuite() { RegisterZelFormat(); }
};

TEST_P(GoldenSpectraTest, EverySpectrumReadsAsTheExpectedFileSays) {
  // The parameter is the fixture folder name, used both for the expected file and for the analysis
  // directory.
  const CJsonValue expected = Expected(GetParam());
  std::shared_ptr<IAnalysis> spAnalysis;
  ASSERT_TRUE(CreateAnalysis(spAnalysis, std::string(PELIDOR_FIXTURES_DIR) + "/" + GetParam()).IsSuccess());
  std::shared_ptr<ISpecCollection> spCollection;
  ASSERT_TRUE(spAnalysis->GetSpecCollection(spCollection, ESpecCollectionKind::Spectra).IsSuccess());
  int32_t nCount = -1;
  ASSERT_TRUE(spCollection->GetSpectrumCount(nCount).IsSuccess());
  const std::vector<CJsonValue>& vecSpectra = expected["spectra"].AsArray();
  // The counts must agree before the loop indexes vecSpectra with the collection's indices.
  ASSERT_EQ(static_cast<size_t>(nCount), vecSpectra.size());

  for (int32_t i = 0; i < nCount; ++i) {
    const CJsonValue& spectrumExpected = vecSpectra[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    std::shared_ptr<ISpectrum> spSpectrum;
    ASSERT_TRUE(spCollection->GetSpectrum(spSpectrum, i).IsSuccess());
    double dSeconds = -1.0;
    ASSERT_TRUE(spSpectrum->GetRetentionTime(dSeconds).IsSuccess());
    // Wrapping the retention time in one-element vectors lets it reuse NearlyEqual's relative
    // tolerance.
    EXPECT_TRUE(NearlyEqual({dSeconds}, {spectrumExpected["retention_time"].AsNumber()}));
    std::vector<double> vecPrecursors;
    ASSERT_TRUE(spSpectrum->GetPrecursors(vecPrecursors).IsSuccess());
    // Precursor values are compared exactly, in order.
    EXPECT_EQ(vecPrecursors, spectrumExpected["precursors"].AsNumbers());
    {
      SCOPED_TRACE("line");
      ExpectArrays(*spSpectrum, DATA_KIND_LINE, spectrumExpected["line"], false);
    }
    {
      SCOPED_TRACE("profile");
      ExpectArrays(*spSpectrum, DATA_KIND_PROFILE, spectrumExpected["profile"], true);
    }
    ExpectVariables(*spSpectrum, spectrumExpected["variables"]);
  }
}

// The same four fixtures as the analysis test, with '.' replaced by '_' so each folder name is a
// valid test name.
INSTANTIATE_TEST_SUITE_P(SharedFixtures, GoldenSpectraTest,
                         ::testing::Values("modern.d", "legacy", "zerorun.d", "nomethod.d"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string strName = info.param;
                           for (char& c : strName)
                             if (c == '.') c = '_';
                           return strName;
                         });

}  // namespace
}  // namespace ZENIT::VUDA::READ
