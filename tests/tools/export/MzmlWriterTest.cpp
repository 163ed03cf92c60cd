/*
 * Writes small sets of export spectra through CMzmlWriter into a temporary mzML file and reads
 * them back with the shared support helpers. The tests cover the figures the writer derives,
 * bit-exact arrays, the file content description and the refusal of inconsistent input. The
 * fixture's Write builds the run header from the spectra themselves, and one test also hands the
 * file to FileInfo when that tool is installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/tools/export/ExportTestSupport.h"
#include "tools/export/MzmlWriter.h"

namespace ZENIT::EXPORT::TEST {
namespace {

using ZENIT::TEST::CTempDir;

SExportSpectrum Spectrum(int32_t nIndex, int32_t nMsLevel, std::vector<double> vecMz, std::vector<double> vecIntensity) {
  SExportSpectrum spectrum;
  spectrum.nIndex = nIndex;
  spectrum.nMsLevel = nMsLevel;
  // Retention time depends on the index, so each spectrum differs; index 4 gives 16.5.
  spectrum.dRetentionTime = 12.5 + nIndex;
  spectrum.vecMz = std::move(vecMz);
  spectrum.vecIntensity = std::move(vecIntensity);
  return spectrum;
}

class MzmlWriter : public ::testing::Test {
protected:
  // Writes the spectra with a header announcing them, and returns the document.
  std::string Write(const std::vector<SExportSpectrum>& vecSpectra, SMzmlOptions options = {}, SMzmlRun run = {}) {
    // The header must announce exactly as many spectra as are written, and which levels and
    // representations occur, or the writer refuses the document. Here these are taken from the
    // spectra themselves.
    run.nSpectra = static_cast<int32_t>(vecSpectra.size());
    for (const SExportSpectrum& s : vecSpectra) {
      (s.nMsLevel == 1 ? run.bHasMs1 : run.bHasMsn) = true;
      (s.bCentroid ? run.bHasCentroid : run.bHasProfile) = true;
    }
    {
      // Writer and file live only in this block, so both are gone before the file is read back.
      // The writer is declared after the file and is therefore destroyed first.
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
  // From the intensities 10, -3, 70 and 70 the total is 147. The highest value, 70, occurs at m/z
  // 900.75 and at 300.0, and the earlier point wins. The m/z range runs from 100.5 to 900.75.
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
  for (bool bZlib : {true, false}) {
    const auto vecWritten = WrittenSpectra(Write({Spectrum(4, 2, vecOdd, {1, 2, 3, 4, 5}), Spectrum(9, 2, {}, {})},
                                                 SMzmlOptions{false, bZlib}));
    ASSERT_EQ(vecWritten.size(), 2u);
    ASSERT_EQ(vecWritten[0].vecMz.size(), vecOdd.size());
    // Vector equality treats -0.0 and 0.0 as equal, so the sign of each value is compared
    // separately.
    for (size_t i = 0; i < vecOdd.size(); ++i)
      EXPECT_EQ(std::signbit(vecWritten[0].vecMz[i]), std::signbit(vecOdd[i])) << i;
    EXPECT_EQ(vecWritten[0].vecMz, vecOdd);
    // The id is one more than the zero-based index, so index 4 becomes scan=5.
    EXPECT_EQ(vecWritten[0].strId, "scan=5");
    EXPECT_TRUE(vecWritten[1].vecMz.empty());
    EXPECT_EQ(vecWritten[1].nArrayLength, 0u);
  }
}

// Spectra at the edges of what an analysis holds: no points, three precursor stages, profile
// beside line data, an instrument text and a name that XML must escape.
TEST_F(MzmlWriter, DocumentWithEdgeCasesPassesFileInfo) {
  PELIDOR_REQUIRE_FILEINFO();
  std::vector<SExportSpectrum> vecSpectra = {Spectrum(0, 1, {}, {}), Spectrum(1, 4, {200.0, 300.0}, {1.0, 2.0}),
                                             Spectrum(2, 1, {100.0, 100.1}, {0.0, 5.0})};
  vecSpectra[1].vecPrecursors = {800.5, 600.25, 400.125};
  vecSpectra[1].ePolarity = EPolarity::Negative;
  vecSpectra[2].bCentroid = false;
  SMzmlRun run;
  run.strRunId = "a <run> & \"more\"";
  run.instrument = SParameterValue{"Trap <B> & \"C\"", false};
  run.nStartTime = 0;
  const std::string strDocument = Write(vecSpectra, SMzmlOptions{true, true}, run);
  const SFileInfoVerdict verdict = RunFileInfo(Path());
  EXPECT_TRUE(verdict.bSchemaValid && verdict.bSemanticallyValid) << verdict.strReport;
  EXPECT_EQ(verdict.nSpectra, 3);
  // Spectra 0 and 2 are level 1 and spectrum 1 is level 4, so FileInfo must count two spectra at
  // level 1 and one at level 4.
  EXPECT_EQ(verdict.mapSpectraPerLevel, (std::map<int, long>{{1, 2}, {4, 1}}));
  EXPECT_NE(strDocument.find("value=\"Trap &lt;B&gt; &amp; &quot;C&quot;\" type=\"xsd:string\""), std::string::npos);
  const SWrittenSpectrum empty = WrittenSpectra(strDocument).at(0);
  EXPECT_EQ(empty.Cv("MS:1000285"), "0");
  // With no points there is still a total of 0, but none of the terms that need a highest or
  // lowest point are written.
  EXPECT_FALSE(empty.Has("MS:1000504") || empty.Has("MS:1000528") || empty.Has("MS:1000527"));
  EXPECT_EQ(WrittenSpectra(strDocument).at(1).vecPrecursors, (std::vector<double>{800.5, 600.25, 400.125}));
}

TEST_F(MzmlWriter, FileContentStatesOneRepresentationOrNone) {
  auto fileContent = [](const std::string& strDocument) {
    // Cuts the document at the end of the fileContent element; if there is none, find gives npos
    // and the whole document is kept.
    return strDocument.substr(0, strDocument.find("</fileContent>"));
  };
  SExportSpectrum profile = Spectrum(1, 2, {1.0}, {1.0});
  profile.bCentroid = false;
  const std::string strCentroid = fileContent(Write({Spectrum(0, 1, {1.0}, {1.0})}));
  EXPECT_TRUE(CvValue(strCentroid, "MS:1000127") && CvValue(strCentroid, "MS:1000579"));
  EXPECT_FALSE(CvValue(strCentroid, "MS:1000128") || CvValue(strCentroid, "MS:1000580"));
  const std::string strMixed = fileContent(Write({Spectrum(0, 1, {1.0}, {1.0}), profile}));
  // When centroid and profile spectra are mixed, neither term of the first pair is stated, while
  // both terms of the second pair are.
  EXPECT_FALSE(CvValue(strMixed, "MS:1000127") || CvValue(strMixed, "MS:1000128"));
  EXPECT_TRUE(CvValue(strMixed, "MS:1000579") && CvValue(strMixed, "MS:1000580"));
  // Without spectra the content is still described, by the parent term.
  EXPECT_TRUE(CvValue(fileContent(Write({})), "MS:1000294"));
}

TEST_F(MzmlWriter, RefusesDocumentsThatWouldContradictThemselves) {
  COutputFile file(Path(), false);
  SMzmlRun run;
  run.nSpectra = 1;
  {
    CMzmlWriter writer(file, {}, run);
    EXPECT_THROW(writer.Finish(), std::logic_error) << "fewer spectra than announced";
  }
  {
    CMzmlWriter writer(file, {}, run);
    // Two m/z values against one intensity are refused. The refusal does not count toward the
    // announced total, so the matching spectrum that follows is still accepted as the one
    // announced.
    EXPECT_THROW(writer.WriteSpectrum(Spectrum(0, 1, {1.0, 2.0}, {1.0})), std::runtime_error);
    writer.WriteSpectrum(Spectrum(0, 1, {1.0}, {1.0}));
    EXPECT_THROW(writer.WriteSpectrum(Spectrum(1, 1, {1.0}, {1.0})), std::logic_error) << "more than announced";
  }
  run.nSpectra = 0;
  // With the first option set and zero spectra announced, the writer refuses already at
  // construction.
  EXPECT_THROW(CMzmlWriter(file, SMzmlOptions{true, true}, run), std::runtime_error) << "an index needs an entry";
}

}  // namespace
}  // namespace ZENIT::EXPORT::TEST
