/*
 * Checks the mzML writer by writing spectra through a committed output file and reading the
 * document back with the support parsers. The Write fixture derives the run header from the
 * spectra, so the announced count and content flags always match what is written. Other tests
 * drive the writer by hand to check its refusals, and to format spectra out of order before
 * writing them in list order. Validation by the FileInfo tool runs only where it is installed or
 * required.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/export/ExportTestSupport.h"
#include "export/MzmlWriter.h"

namespace ZENIT::EXPORT::TEST {
namespace {

using ZENIT::TEST::CTempDir;

// Retention time is 12.5 plus the index, so indices 0, 3 and 7 give 12.5, 15.5 and 19.5, the times
// the chromatogram test expects.
SExportSpectrum Spectrum(int32_t nIndex, int32_t nMsLevel, std::vector<double> vecMz, std::vector<double> vecIntensity) {
  SExportSpectrum spectrum;
  spectrum.nIndex = nIndex;
  spectrum.nMsLevel = nMsLevel;
  spectrum.dRetentionTime = 12.5 + nIndex;
  spectrum.vecMz = std::move(vecMz);
  spectrum.vecIntensity = std::move(vecIntensity);
  return spectrum;
}

class MzmlWriter : public ::testing::Test {
protected:
  // Writes the spectra with a header announcing them, and returns the document.
  std::string Write(const std::vector<SExportSpectrum>& vecSpectra, SMzmlOptions options = {}, SMzmlRun run = {}) {
    // The count and the MS1/MSn and centroid/profile flags are set from the spectra, so Finish
    // sees exactly the announced number.
    run.nSpectra = static_cast<int32_t>(vecSpectra.size());
    for (const SExportSpectrum& s : vecSpectra) {
      (s.nMsLevel == 1 ? run.bHasMs1 : run.bHasMsn) = true;
      (s.bCentroid ? run.bHasCentroid : run.bHasProfile) = true;
    }
    {
      // The inner scope destroys writer and file after Commit, so the whole document is on disk
      // before it is read.
      COutputFile file(Path(), false);
      CMzmlWriter writer(file, options, run);
      for (const SExportSpectrum& s : vecSpectra) writer.WriteSpectrum(s);
      writer.Finish();
      file.Commit();
    }
    return ReadWholeFile(Path());
  }
  std::string Path() const { return m_dir / "test.mzML"; }

  CTempDir m_dir;
};

TEST_F(MzmlWriter, FiguresComeFromAllPointsWhateverTheirOrder) {
  const std::string strDocument =
      Write({Spectrum(0, 1, {500.25, 100.5, 900.75, 300.0}, {10.0, -3.0, 70.0, 70.0})});
  const SWrittenSpectrum spectrum = WrittenSpectra(strDocument).at(0);
  EXPECT_EQ(spectrum.Cv("MS:1000285"), "147");       // total, negative points included
  EXPECT_EQ(spectrum.Cv("MS:1000504"), "900.75");    // the first of the two highest points
  EXPECT_EQ(spectrum.Cv("MS:1000505"), "70");
  EXPECT_EQ(spectrum.Cv("MS:1000528"), "100.5");
  EXPECT_EQ(spectrum.Cv("MS:1000527"), "900.75");
  EXPECT_EQ(spectrum.vecMz, (std::vector<double>{500.25, 100.5, 900.75, 300.0}));
}

// Arrays read back bit for bit, compressed or not, including values no text could carry.
TEST_F(MzmlWriter, ArraysDecodeToTheSameDoubles) {
  const std::vector<double> vecOdd = {std::numeric_limits<double>::denorm_min(), -0.0, 1e308, 0.1,
                                      std::nextafter(300.0, 301.0)};
  // Each set of odd values is checked with and without zlib compression, and in every case the
  // values must match bit for bit.
  for (bool bZlib : {true, false}) {
    // The second spectrum has no points, so an empty array with length 0 is written too.
    const auto vecWritten = WrittenSpectra(Write({Spectrum(4, 2, vecOdd, {1, 2, 3, 4, 5}), Spectrum(9, 2, {}, {})},
                                                 SMzmlOptions{false, bZlib}));
    ASSERT_EQ(vecWritten.size(), 2u);
    ASSERT_EQ(vecWritten[0].vecMz.size(), vecOdd.size());
    for (size_t i = 0; i < vecOdd.size(); ++i)
      EXPECT_EQ(std::signbit(vecWritten[0].vecMz[i]), std::signbit(vecOdd[i])) << i;
    EXPECT_EQ(vecWritten[0].vecMz, vecOdd);
    // Index 4 becomes the native id scan=5.
    EXPECT_EQ(vecWritten[0].strId, "scan=5");
    EXPECT_TRUE(vecWritten[1].vecMz.empty());
    EXPECT_EQ(vecWritten[1].nArrayLength, 0u);
  }
}

// Acquisition parameters as a table's entries can be: texts with every character XML must
// escape, a unit that is a term and one that is not, a value of each type and none.
std::vector<SSpectrumParameter> EdgeCaseParameters() {
  return {
      {"Cap <Exit> & \"Lens\" 'A'", "-12.5", EParameterType::Double, &UNIT_SYMBOLS[0].term},
      {"Mode", "a&b <c>\td\ne\r'\"", EParameterType::Text, nullptr},
      {"Trap Drive", "42", EParameterType::Integer, nullptr},
      {"Scan Begin", "50", EParameterType::Double, &UNIT_MZ},
      {"Unread", "", EParameterType::NoValue, nullptr},
  };
}

TEST_F(MzmlWriter, ParametersReadBackAsUserParamsBetweenCvParamsAndScan) {
  SExportSpectrum spectrum = Spectrum(0, 2, {1.0}, {1.0});
  spectrum.vecPrecursors = {300.0};
  spectrum.vecParameters = EdgeCaseParameters();
  const std::string strDocument = Write({spectrum, Spectrum(1, 1, {1.0}, {1.0})});
  const std::vector<SWrittenSpectrum> vecWritten = WrittenSpectra(strDocument);
  const std::vector<SWrittenUserParam> vecParams = vecWritten.at(0).UserParams();
  ASSERT_EQ(vecParams.size(), 5u);
  struct SExpected {
    const char *pszName, *pszValue, *pszType, *pszUnitAccession, *pszUnitName;
  } expected[] = {
      {"Cap <Exit> & \"Lens\" 'A'", "-12.5", "xsd:double", "UO:0000218", "volt"},
      {"Mode", "a&b <c>\td\ne\r'\"", "xsd:string", "", ""},
      {"Trap Drive", "42", "xsd:int", "", ""},
      {"Scan Begin", "50", "xsd:double", "MS:1000040", "m/z"},
      {"Unread", "", "", "", ""},
  };
  for (size_t i = 0; i < vecParams.size(); ++i) {
    const SWrittenUserParam& param = vecParams[i];
    const SExpected& e = expected[i];
    EXPECT_EQ(param.strName, e.pszName) << i;
    EXPECT_EQ(param.strValue, e.pszValue) << i;
    // Only the NoValue entry, the fifth, is written without a value attribute; an empty text is
    // not the same as no value.
    EXPECT_EQ(param.bHasValue, i != 4) << i;
    EXPECT_EQ(param.strType, e.pszType) << i;
    EXPECT_EQ(param.strUnitAccession, e.pszUnitAccession) << i;
    EXPECT_EQ(param.strUnitName, e.pszUnitName) << i;
    // The unit's cvRef is the first two characters of its accession (UO or MS), and empty when
    // there is no unit.
    EXPECT_EQ(param.strUnitCvRef, std::string(e.pszUnitAccession).substr(0, 2)) << i;
  }
  // The schema's order: the spectrum's cvParams, its userParams, then its scan list.
  const std::string& strXml = vecWritten[0].strXml;
  const size_t nFirstUserParam = strXml.find("<userParam ");
  // The last cvParam before the scan list must come before the first userParam.
  EXPECT_LT(strXml.rfind("<cvParam ", strXml.find("<scanList")), nFirstUserParam);
  // The last userParam must also come before the scan list.
  EXPECT_LT(strXml.rfind("<userParam "), strXml.find("<scanList"));
  EXPECT_EQ(CountOf(strXml, "<userParam "), 5u) << "nowhere else in the spectrum";
  EXPECT_EQ(CountOf(vecWritten[1].strXml, "<userParam "), 0u) << "a spectrum without parameters has none";
}

// Spectra at the edges of what an analysis holds: no points, three precursor stages, profile
// beside line data, an instrument text and a name that XML must escape, parameters of every
// kind.
TEST_F(MzmlWriter, DocumentWithEdgeCasesPassesFileInfo) {
  PELIDOR_REQUIRE_FILEINFO();
  std::vector<SExportSpectrum> vecSpectra = {Spectrum(0, 1, {}, {}), Spectrum(1, 4, {200.0, 300.0}, {1.0, 2.0}),
                                             Spectrum(2, 1, {100.0, 100.1}, {0.0, 5.0})};
  // Three precursor stages on an MS4 spectrum, which must read back in the same order.
  vecSpectra[1].vecPrecursors = {800.5, 600.25, 400.125};
  vecSpectra[1].ePolarity = EPolarity::Negative;
  vecSpectra[2].bCentroid = false;
  vecSpectra[1].vecParameters = EdgeCaseParameters();
  vecSpectra[2].vecParameters = EdgeCaseParameters();
  SMzmlRun run;
  run.strRunId = "a <run> & \"more\"";
  run.instrument = SParameterValue{"Trap <B> & \"C\"", false};
  run.nStartTime = 0;
  const std::string strDocument = Write(vecSpectra, SMzmlOptions{true, true}, run);
  const SFileInfoVerdict verdict = RunFileInfo(Path());
  EXPECT_TRUE(verdict.bSchemaValid && verdict.bSemanticallyValid) << verdict.strReport;
  EXPECT_EQ(verdict.nSpectra, 3);
  // Indices 0 and 2 are MS1 and index 1 is MS4, so the levels count two and one.
  EXPECT_EQ(verdict.mapSpectraPerLevel, (std::map<int, long>{{1, 2}, {4, 1}}));
  EXPECT_NE(strDocument.find("value=\"Trap &lt;B&gt; &amp; &quot;C&quot;\" type=\"xsd:string\""), std::string::npos);
  const SWrittenSpectrum empty = WrittenSpectra(strDocument).at(0);
  // A spectrum without points still states a total of 0. It states no base peak and no observed
  // m/z range, since there is no point to take them from.
  EXPECT_EQ(empty.Cv("MS:1000285"), "0");
  EXPECT_FALSE(empty.Has("MS:1000504") || empty.Has("MS:1000528") || empty.Has("MS:1000527"));
  EXPECT_EQ(WrittenSpectra(strDocument).at(1).vecPrecursors, (std::vector<double>{800.5, 600.25, 400.125}));
}

TEST_F(MzmlWriter, FileContentStatesOneRepresentationOrNone) {
  auto fileContent = [](const std::string& strDocument) {
    // Keeps only the header up to the end of fileContent, so spectrum-level terms further on
    // cannot satisfy the checks.
    return strDocument.substr(0, strDocument.find("</fileContent>"));
  };
  SExportSpectrum profile = Spectrum(1, 2, {1.0}, {1.0});
  profile.bCentroid = false;
  const std::string strCentroid = fileContent(Write({Spectrum(0, 1, {1.0}, {1.0})}));
  // All centroid and all MS1: the document states both the centroid term and the MS1 term.
  EXPECT_TRUE(CvValue(strCentroid, "MS:1000127") && CvValue(strCentroid, "MS:1000579"));
  EXPECT_FALSE(CvValue(strCentroid, "MS:1000128") || CvValue(strCentroid, "MS:1000580"));
  const std::string strMixed = fileContent(Write({Spectrum(0, 1, {1.0}, {1.0}), profile}));
  // With centroid and profile spectra mixed, neither representation term is stated, while both the
  // MS1 and the MSn terms are.
  EXPECT_FALSE(CvValue(strMixed, "MS:1000127") || CvValue(strMixed, "MS:1000128"));
  EXPECT_TRUE(CvValue(strMixed, "MS:1000579") && CvValue(strMixed, "MS:1000580"));
  // Without spectra the content is still described, by the parent term.
  EXPECT_TRUE(CvValue(fileContent(Write({})), "MS:1000294"));
}

TEST_F(MzmlWriter, RefusesDocumentsThatWouldContradictThemselves) {
  COutputFile file(Path(), false);
  SMzmlRun run;
  // Announces one spectrum; each writer below breaks that count in a different way and is never
  // committed.
  run.nSpectra = 1;
  {
    CMzmlWriter writer(file, {}, run);
    EXPECT_THROW(writer.Finish(), std::logic_error) << "fewer spectra than announced";
  }
  {
    CMzmlWriter writer(file, {}, run);
    // Two m/z against one intensity throws runtime_error. The writer still accepts the valid
    // spectrum on the next line, so the count then reaches the announced one.
    EXPECT_THROW(writer.WriteSpectrum(Spectrum(0, 1, {1.0, 2.0}, {1.0})), std::runtime_error);
    writer.WriteSpectrum(Spectrum(0, 1, {1.0}, {1.0}));
    EXPECT_THROW(writer.WriteSpectrum(Spectrum(1, 1, {1.0}, {1.0})), std::logic_error) << "more than announced";
  }
}

// A point per spectrum: its time, its total (negative points included) and its highest
// intensity; a spectrum without points counts 0 in both. Written in list order whatever order
// the spectra were formatted in.
TEST_F(MzmlWriter, ChromatogramsHoldEachSpectrumsTimeTotalAndHighestIntensity) {
  // Runs twice, once without and once with the index, so both document layouts are checked.
  for (bool bIndexed : {false, true}) {
    SMzmlRun run;
    run.nSpectra = 3;
    // Set by hand because this test drives the writer directly instead of through the Write
    // fixture.
    run.bHasMs1 = run.bHasMsn = run.bHasCentroid = true;
    {
      COutputFile file(Path(), false);
      CMzmlWriter writer(file, SMzmlOptions{bIndexed, false}, run);
      const SExportSpectrum spectra[] = {Spectrum(0, 1, {500.25, 100.5, 900.75}, {10.0, -3.0, 70.0}),
                                         Spectrum(3, 2, {}, {}), Spectrum(7, 1, {1.0, 2.0}, {-4.0, -2.5})};
      CMzmlWriter::SSpectrumText texts[3];
      // Formats from the last spectrum back to the first; the chromatograms must still follow the
      // order of WriteFormatted on the next line.
      for (int32_t i = 2; i >= 0; --i) writer.FormatSpectrum(spectra[i], i, texts[i]);
      for (const auto& text : texts) writer.WriteFormatted(text);
      writer.Finish();
      file.Commit();
    }
    const std::vector<SWrittenChromatogram> vecChromatograms = WrittenChromatograms(ReadWholeFile(Path()));
    ASSERT_EQ(vecChromatograms.size(), 2u);
    EXPECT_EQ(vecChromatograms[0].strId, "TIC");
    EXPECT_EQ(vecChromatograms[1].strId, "BPC");
    EXPECT_EQ(vecChromatograms[0].vecTime, (std::vector<double>{12.5, 15.5, 19.5}));
    EXPECT_EQ(vecChromatograms[1].vecTime, (std::vector<double>{12.5, 15.5, 19.5}));
    // TIC sums every point: 10 - 3 + 70 = 77, then 0 for the empty spectrum, then -4 - 2.5 = -6.5.
    EXPECT_EQ(vecChromatograms[0].vecIntensity, (std::vector<double>{77.0, 0.0, -6.5}));
    // BPC takes each spectrum's highest intensity: 70, then 0 for the empty spectrum, and -2.5 as
    // the higher of two negatives.
    EXPECT_EQ(vecChromatograms[1].vecIntensity, (std::vector<double>{70.0, 0.0, -2.5}));
  }
}

// Without spectra both chromatograms are there without points, and an indexed document
// indexes them alone (an index of no offsets is not valid).
TEST_F(MzmlWriter, DocumentWithoutSpectraIndexesItsChromatograms) {
  // Written indexed and zlib-compressed, with no spectra at all.
  const std::string strDocument = Write({}, SMzmlOptions{true, true});
  const std::vector<SWrittenChromatogram> vecChromatograms = WrittenChromatograms(strDocument);
  ASSERT_EQ(vecChromatograms.size(), 2u);
  EXPECT_EQ(vecChromatograms[0].nArrayLength, 0u);
  EXPECT_TRUE(vecChromatograms[1].vecIntensity.empty());
  EXPECT_EQ(strDocument.find("<index name=\"spectrum\">"), std::string::npos);
  // Two offsets, one for each chromatogram, since there are no spectra to index.
  EXPECT_EQ(CountOf(strDocument, "<offset idRef="), 2u);
  if (FileInfoInstalled()) {
    const SFileInfoVerdict verdict = RunFileInfo(Path());
    EXPECT_TRUE(verdict.bSchemaValid && verdict.bSemanticallyValid) << verdict.strReport;
  }
}

}  // namespace
}  // namespace ZENIT::EXPORT::TEST
