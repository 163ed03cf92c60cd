// The shipped server over the real access layer, on the golden analysis modern.d: the numbers a
// client reads are those `pelidor dump` prints for it, and what a client still holds reads the
// same after the analysis is released.

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "ComClient.h"

namespace {

// Read collects everything a client can read from one spectrum into an SSpectrumRead. One spectrum
// can then be compared against the EXPECTED table or against itself read at another time. The
// first test walks the spectra from position 1 and matches each one to EXPECTED by position. The
// second holds every spectrum plus an enumerator, releases the analysis and the collection, and
// reads them all again. A -1 left in an SSpectrumRead field shows that the read never filled it.
struct SSpectrumRead {
  std::vector<double> vecLineX, vecLineY, vecProfileX, vecProfileY, vecPrecursors;
  LONG nLevel = -1;
  double dRetentionTime = -1;
  LONG nParameters = -1;
};

// Flag 0 asks for line data and 1 for profile data. nCount is overwritten by each call and never
// used, since sizes are taken from the vectors. EXPECT rather than ASSERT lets every read be
// attempted even after a failure. nParameters stays -1 when no collection comes back.
SSpectrumRead Read(IMSSpectrum* pSpectrum) {
  SSpectrumRead read;
  LONG nCount = 0;
  SVariant lineX, lineY, profileX, profileY, precursors;
  EXPECT_EQ(S_OK, pSpectrum->GetXYValues(0, &lineX, &lineY, &nCount));
  EXPECT_EQ(S_OK, pSpectrum->GetXYValues(1, &profileX, &profileY, &nCount));
  EXPECT_EQ(S_OK, pSpectrum->GetPrecursors(&precursors, &nCount));
  EXPECT_EQ(S_OK, pSpectrum->get_MSMSLevel(&read.nLevel));
  EXPECT_EQ(S_OK, pSpectrum->get_RetentionTime(&read.dRetentionTime));
  CRef<IMSSpectrumParameters> parameters;
  EXPECT_EQ(S_OK, pSpectrum->get_MSSpectrumParameters(parameters.Out()));
  if (parameters.Get()) {
    EXPECT_EQ(S_OK, parameters->get_Count(&read.nParameters));
  }
  read.vecLineX = lineX.Doubles();
  read.vecLineY = lineY.Doubles();
  read.vecProfileX = profileX.Doubles();
  read.vecProfileY = profileY.Doubles();
  read.vecPrecursors = precursors.Doubles();
  return read;
}

void OpenFixture(CRef<IMSAnalysis>& analysis) {
  ASSERT_EQ(S_OK, CreateAnalysis(analysis.Out()));
  // The fixture path macro is turned into a Windows path and wrapped as a BSTR for Open.
  CText path(WindowsPath(PELIDOR_COM_FIXTURE).c_str());
  ASSERT_EQ(S_OK, analysis->Open(path.Get()));
}

// What `pelidor dump` prints for modern.d.
struct SExpectedSpectrum {
  double dRetentionTime;
  LONG nLevel;
  size_t nLinePoints, nProfilePoints;
  std::vector<double> vecPrecursors;
  LONG nParameters;
};
// Row i describes the spectrum at position i + 1. A point count of 0 means that kind of data is
// empty. In these rows the number of precursors equals the level; for example, level 3 lists
// three.
const SExpectedSpectrum EXPECTED[] = {
    {100.0, 0, 5, 10, {}, 4},
    {103.0, 1, 6, 0, {622.029296875}, 4},
    {106.000064, 2, 7, 0, {622.029296875, 400.25}, 3},
    {274877.906944, 0, 0, 8, {}, 0},
    {274885.808192, 1, 9, 6, {1221.990966796875}, 4},
    {274893.709376, 3, 10, 0, {1221.990966796875, 800.7000122070312, 500.29998779296875}, 4},
};

TEST(ShippedServerTest, ReadsTheGoldenAnalysisAsTheCommandLineToolDoes) {
  CRef<IMSAnalysis> analysis;
  OpenFixture(analysis);
  CText name, operatorName, sample, method;
  ASSERT_EQ(S_OK, analysis->get_AnalysisName(name.Out()));
  EXPECT_EQ(L"modern.d", name.Str());
  ASSERT_EQ(S_OK, analysis->get_OperatorName(operatorName.Out()));
  EXPECT_EQ(L"Dr. Smith", operatorName.Str());
  ASSERT_EQ(S_OK, analysis->get_SampleName(sample.Out()));
  EXPECT_EQ(L"BSA 100 fmol", sample.Str());
  ASSERT_EQ(S_OK, analysis->get_MethodName(method.Out()));
  EXPECT_EQ(L"Tryptic digest MSn", method.Str());
  DATE date = 0;
  ASSERT_EQ(S_OK, analysis->get_AnalysisDateTime(&date));
  // 1079338830 seconds after 1970 as an automation date (days since 1899-12-30), local time
  // being UTC for the run.
  EXPECT_NEAR(25569.0 + 1079338830.0 / 86400.0, date, 1e-6);

  CRef<IMSSpectra> spectra;
  ASSERT_EQ(S_OK, analysis->get_MSSpectra(spectra.Out()));
  LONG nCount = 0;
  ASSERT_EQ(S_OK, spectra->get_Count(&nCount));
  // An ASSERT rather than an EXPECT, because the loop indexes EXPECTED by nCount and must not run
  // past the table.
  ASSERT_EQ(LONG(std::size(EXPECTED)), nCount);
  for (LONG i = 1; i <= nCount; ++i) {
    SCOPED_TRACE(i);
    const SExpectedSpectrum& expected = EXPECTED[i - 1];
    CRef<IMSSpectrum> spectrum;
    ASSERT_EQ(S_OK, spectra->get_Item(i, spectrum.Out()));
    const SSpectrumRead read = Read(spectrum.Get());
    // The tolerance is relative: for 274877.906944 it allows about 2.7e-7.
    EXPECT_NEAR(expected.dRetentionTime, read.dRetentionTime, expected.dRetentionTime * 1e-12);
    EXPECT_EQ(expected.nLevel, read.nLevel);
    EXPECT_EQ(expected.nLinePoints, read.vecLineX.size());
    EXPECT_EQ(expected.nLinePoints, read.vecLineY.size());
    EXPECT_EQ(expected.nProfilePoints, read.vecProfileX.size());
    EXPECT_EQ(expected.nProfilePoints, read.vecProfileY.size());
    // Precursors are compared exactly, element by element and in order.
    EXPECT_EQ(expected.vecPrecursors, read.vecPrecursors);
    EXPECT_EQ(expected.nParameters, read.nParameters);
  }
}

TEST(ShippedServerTest, ObjectsStillHeldReadTheSameAfterTheAnalysisIsReleased) {
  std::vector<SSpectrumRead> vecBefore;
  // Sized up front, so that slot i holds the spectrum at position i + 1.
  std::vector<CRef<IMSSpectrum>> vecHeld(std::size(EXPECTED));
  CRef<IEnumVARIANT> enumerator;
  {
    // The scope closes here, releasing the analysis and the collection while the spectra and the
    // enumerator are still held.
    CRef<IMSAnalysis> analysis;
    OpenFixture(analysis);
    CRef<IMSSpectra> spectra;
    ASSERT_EQ(S_OK, analysis->get_MSSpectra(spectra.Out()));
    for (size_t i = 0; i < vecHeld.size(); ++i) {
      ASSERT_EQ(S_OK, spectra->get_Item(LONG(i + 1), vecHeld[i].Out()));
      vecBefore.push_back(Read(vecHeld[i].Get()));
    }
    CRef<IUnknown> unknown;
    ASSERT_EQ(S_OK, spectra->get__NewEnum(unknown.Out()));
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IEnumVARIANT, enumerator.OutVoid()));
  }
  // The held spectra and the enumerator keep the server from unloading.
  EXPECT_EQ(S_FALSE, CallServerExport(ServerModule(), "DllCanUnloadNow"));

  for (size_t i = 0; i < vecHeld.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const SSpectrumRead after = Read(vecHeld[i].Get());
    EXPECT_EQ(vecBefore[i].vecLineX, after.vecLineX);
    EXPECT_EQ(vecBefore[i].vecLineY, after.vecLineY);
    EXPECT_EQ(vecBefore[i].vecProfileX, after.vecProfileX);
    EXPECT_EQ(vecBefore[i].vecProfileY, after.vecProfileY);
    EXPECT_EQ(vecBefore[i].vecPrecursors, after.vecPrecursors);
    EXPECT_EQ(vecBefore[i].nLevel, after.nLevel);
    EXPECT_EQ(vecBefore[i].dRetentionTime, after.dRetentionTime);
    EXPECT_EQ(vecBefore[i].nParameters, after.nParameters);
  }
  size_t nItems = 0;
  // Fetches one item at a time until Next returns anything but S_OK, counting what the enumerator
  // still yields after its collection was released.
  for (;;) {
    SVariant item;
    ULONG nFetched = 0;
    if (enumerator->Next(1, &item, &nFetched) != S_OK)
      break;
    ++nItems;
  }
  EXPECT_EQ(std::size(EXPECTED), nItems);

  // Releasing every remaining object is what lets DllCanUnloadNow report S_OK.
  vecHeld.clear();
  enumerator.Reset();
  EXPECT_EQ(S_OK, CallServerExport(ServerModule(), "DllCanUnloadNow"));
}

}  // namespace
