// Whole conversions through the command, checked twice: by OpenMS's FileInfo (schema, semantic
// rules, its own spectrum counts) and against the access layer, whose doubles the arrays must
// decode to exactly.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "access/AccessConstants.h"
#include "access/AccessInterfaces.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/tools/pelidor/JsonValue.h"
#include "export/ConvertCommand.h"
#include "export/ConvertCommandLine.h"
#include "export/XmlText.h"
#include "tools/pelidor/Command.h"

namespace ZENIT::EXPORT::TEST {
namespace {

using namespace ZENIT::CORVANEACCESS;
using ZENIT::PELIDOR::TEST::SJsonValue;
using ZENIT::TEST::CTempDir;

struct SRun {
  EConvertStatus eStatus = EConvertStatus::Failed;
  std::string strOut, strErr;
};

SRun Convert(std::vector<std::string> vecArgs) {
  SRun run;
  std::ostringstream out, err;
  run.eStatus = RunConvert(vecArgs, out, err, false);
  run.strOut = out.str();
  run.strErr = err.str();
  return run;
}

std::vector<std::string> Split(const std::string& strOptions) {
  std::istringstream words(strOptions);
  std::vector<std::string> vecWords;
  for (std::string strWord; words >> strWord;) vecWords.push_back(strWord);
  return vecWords;
}

// One spectrum as the access layer gives it: the reference the files are compared with.
struct SReference {
  int32_t nMsLevel = 0;
  double dRetentionTime = 0.0;
  std::vector<double> vecPrecursors;
  std::string strPolarity;
  bool bHasLine = false;
  std::vector<double> vecLineMz, vecLineIntensity, vecProfileMz, vecProfileIntensity;
};

std::vector<SReference> ReadThroughAccessLayer(const std::string& strPath) {
  std::unique_ptr<IAnalysis, void (*)(IAnalysis*)> analysis(CreateAnalysisAccess(strPath), DestroyAnalysisAccess);
  std::unique_ptr<ISpectra> spectra(analysis->GetSpectraInterface());
  std::vector<SReference> vecSpectra(static_cast<size_t>(spectra->GetNumberOfSpectra()));
  for (int i = 0; i < static_cast<int>(vecSpectra.size()); ++i) {
    SReference& s = vecSpectra[static_cast<size_t>(i)];
    s.nMsLevel = spectra->GetMSMSLevel(i) + 1;
    s.dRetentionTime = spectra->GetRetentionTime(i);
    s.vecPrecursors = spectra->GetParents(i);
    s.bHasLine = spectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, i, &s.vecLineMz, &s.vecLineIntensity);
    spectra->GetXYValuesForSpectrum(SPECTRUM_MODE_PROFILE, i, &s.vecProfileMz, &s.vecProfileIntensity);
    for (ISingleParameter* pParameter : spectra->GetSpectrumParameters(i)) {
      if (pParameter->GetName() == "Ion Polarity") pParameter->GetStringValue(s.strPolarity);
      delete pParameter;
    }
  }
  return vecSpectra;
}

// Decoded values against the ones the access layer gave: exact for plain floats, within the
// codec's bound for numpress (the writer's fixed points are the optimal ones for the values).
// Values are given as OpenMS keeps them when bFloatIntensities (32-bit floats).
void ExpectWithinCodecBound(const std::vector<double>& vecDecoded, const std::vector<double>& vecReference,
                            const std::string& strCodec, bool bFloat = false) {
  if (strCodec.empty() && !bFloat) {
    EXPECT_EQ(vecDecoded, vecReference);
    return;
  }
  ASSERT_EQ(vecDecoded.size(), vecReference.size()) << strCodec;
  const double* pValues = vecReference.data();
  const size_t nValues = vecReference.size();
  const double dLinear = 0.5 / CNumpress::OptimalLinearFixedPoint(pValues, nValues);
  const double dSlof = std::expm1(0.5 / CNumpress::OptimalSlofFixedPoint(pValues, nValues)) * (1 + 1e-9);
  for (size_t i = 0; i < nValues; ++i) {
    const double x = vecReference[i];
    double dBound = strCodec == "linear" ? dLinear + std::ldexp(std::fabs(x), -51)
                    : strCodec == "slof" ? (x + 1) * dSlof
                    : strCodec == "pic"  ? 0.5
                                         : 0.0;
    if (bFloat) dBound += std::ldexp(std::fabs(x) + dBound, -23);
    ASSERT_LE(std::fabs(vecDecoded[i] - x), dBound) << strCodec << " value " << i << " of " << x;
  }
}

// The variable table of each spectrum as `pelidor dump --variables` lists it: a golden
// analysis' expected document, the dump itself for other analyses.
std::vector<SJsonValue> DumpedVariables(const std::string& strAnalysis) {
  SJsonValue document;
  if (std::filesystem::exists(strAnalysis + ".expected.json")) {
    document = PELIDOR::TEST::ParseJson(ReadWholeFile(strAnalysis + ".expected.json"));
  } else {
    std::ostringstream out, err;
    EXPECT_EQ(PELIDOR::RunPelidor({"dump", strAnalysis, "--variables", "--no-arrays"}, out, err), 0) << err.str();
    document = PELIDOR::TEST::ParseJson(out.str());
  }
  std::vector<SJsonValue> vecTables;
  for (const SJsonValue& spectrum : document["spectra"].vecElements) vecTables.push_back(spectrum["variables"]);
  return vecTables;
}

// A spectrum's userParams name and give exactly the variables the dump lists for it, in order,
// with a type that fits the value and a unit only where it is the term of the variable's unit.
void ExpectParametersAreTheVariables(const SWrittenSpectrum& written, const SJsonValue& variables) {
  const std::vector<SWrittenUserParam> vecParams = written.UserParams();
  ASSERT_FALSE(variables.IsNull()) << "the dump could read the table, so must the conversion";
  ASSERT_EQ(vecParams.size(), variables.vecElements.size());
  for (size_t i = 0; i < vecParams.size(); ++i) {
    const SWrittenUserParam& param = vecParams[i];
    const SJsonValue& variable = variables[i];
    SCOPED_TRACE("variable " + variable["displayname"].strValue);
    EXPECT_EQ(param.strName, variable["displayname"].strValue);
    const SJsonValue& value = variable["value"];
    if (value.eKind == SJsonValue::EKind::String) {
      EXPECT_EQ(param.strType, "xsd:string");
      EXPECT_EQ(param.strValue, value.strValue);
    } else {
      ASSERT_EQ(value.eKind, SJsonValue::EKind::Number);
      EXPECT_TRUE(param.strType == "xsd:int" || param.strType == "xsd:double") << param.strType;
      if (param.strType == "xsd:int") {
        EXPECT_EQ(param.strValue.find_first_not_of("-0123456789"), std::string::npos);
      }
      EXPECT_EQ(ParseDouble(param.strValue), value.dValue) << param.strValue;
    }
    const std::string& strUnit = variable["unit"].strValue;
    const std::map<std::string, std::string> mapUnitTerms = {{"V", "UO:0000218"}, {"%", "UO:0000187"}, {"m/z", "MS:1000040"}};
    const auto it = mapUnitTerms.find(strUnit);
    EXPECT_EQ(param.strUnitAccession, it == mapUnitTerms.end() ? "" : it->second) << "unit " << strUnit;
  }
}

// Everything a written mzML file must agree on with the analysis, for the options it was
// written with. Doubles compare exactly: both the arrays and the texts must give back the very
// values the access layer returned.
void ExpectFileMatchesAnalysis(const std::string& strDocument, const std::vector<SReference>& vecReference,
                               const std::string& strOptions, const std::vector<SJsonValue>& vecVariables) {
  const bool bLine = strOptions.find("--line") != std::string::npos;
  const bool bParameters = strOptions.find("--parameters") != std::string::npos;
  const bool bProfile = strOptions.find("--profile") != std::string::npos;
  // The selection and filters as the command line reads them; the selection's matcher and the
  // filters have tests of their own, and here the file must show what they decide.
  std::vector<std::string> vecArgs = {"a.d", "-o", "x.out", "--format", "mzml"};
  for (const std::string& strWord : Split(strOptions)) vecArgs.push_back(strWord);
  const SConvertOptions options = ParseConvertArguments(vecArgs).options;

  const std::vector<SWrittenSpectrum> vecWritten = WrittenSpectra(strDocument);
  size_t nWritten = 0;
  std::set<bool> setRepresentations;
  for (size_t i = 0; i < vecReference.size(); ++i) {
    const SReference& ref = vecReference[i];
    if (!options.selection.Matches(QUERY::SSpectrumInfo{static_cast<int32_t>(i), ref.nMsLevel, ref.dRetentionTime, ref.vecPrecursors}))
      continue;
    ASSERT_LT(nWritten, vecWritten.size());
    const SWrittenSpectrum& written = vecWritten[nWritten++];
    SCOPED_TRACE("spectrum " + std::to_string(i + 1));
    EXPECT_EQ(written.strId, "scan=" + std::to_string(i + 1));
    EXPECT_EQ(written.Cv("MS:1000511"), std::to_string(ref.nMsLevel));
    EXPECT_EQ(written.Has("MS:1000579"), ref.nMsLevel == 1);
    EXPECT_EQ(written.Has("MS:1000580"), ref.nMsLevel > 1);
    EXPECT_EQ(ParseDouble(written.Cv("MS:1000016").value_or("nan")), ref.dRetentionTime);
    EXPECT_EQ(written.vecPrecursors, ref.vecPrecursors);
    // Each precursor's isolation window is centred on it.
    std::vector<double> vecTargets;
    for (size_t n = written.strXml.find("MS:1000827"); n != std::string::npos; n = written.strXml.find("MS:1000827", n + 1))
      vecTargets.push_back(ParseDouble(*AttributeValue(written.strXml, "value", n)));
    EXPECT_EQ(vecTargets, ref.vecPrecursors);
    EXPECT_EQ(written.Has("MS:1000130"), ref.strPolarity == "Positive");
    EXPECT_EQ(written.Has("MS:1000129"), ref.strPolarity == "Negative");

    const bool bCentroid = bLine || (!bProfile && ref.bHasLine);
    setRepresentations.insert(bCentroid);
    EXPECT_EQ(written.Has("MS:1000127"), bCentroid);
    EXPECT_EQ(written.Has("MS:1000128"), !bCentroid);
    std::vector<double> vecMz = bCentroid ? ref.vecLineMz : ref.vecProfileMz;
    std::vector<double> vecIntensity = bCentroid ? ref.vecLineIntensity : ref.vecProfileIntensity;
    std::vector<size_t> vecScratch;
    ApplyIntensityFilters(options.filters, vecMz, vecIntensity, vecScratch);
    ExpectWithinCodecBound(written.vecMz, vecMz, written.strMzCodec);
    ExpectWithinCodecBound(written.vecIntensity, vecIntensity, written.strIntensityCodec);
    // Masses are never negative, so linear always applies; intensities fall back to plain
    // floats only when one of them is negative.
    if (strOptions.find("linear") != std::string::npos && !written.vecMz.empty()) {
      EXPECT_EQ(written.strMzCodec, "linear");
    }
    const bool bNegative = std::any_of(vecIntensity.begin(), vecIntensity.end(), [](double d) { return d < 0; });
    for (const char* pszCodec : {"slof", "pic"})
      if (strOptions.find(pszCodec) != std::string::npos && !vecIntensity.empty()) {
        EXPECT_EQ(written.strIntensityCodec, bNegative ? "" : pszCodec);
      }
    EXPECT_EQ(written.nArrayLength, written.vecMz.size());
    if (bParameters) ExpectParametersAreTheVariables(written, vecVariables.at(i));
    else EXPECT_EQ(CountOf(written.strXml, "<userParam"), 0u);
  }
  EXPECT_EQ(nWritten, vecWritten.size());
  EXPECT_EQ(AttributeValue(strDocument, "count", strDocument.find("<spectrumList")), std::to_string(nWritten));
  // A single representation is stated for the file; the validation rules allow no more.
  const std::string strFileContent = strDocument.substr(0, strDocument.find("</fileContent>"));
  EXPECT_EQ(CvValue(strFileContent, "MS:1000127").has_value(), setRepresentations == std::set<bool>{true});
  EXPECT_EQ(CvValue(strFileContent, "MS:1000128").has_value(), setRepresentations == std::set<bool>{false});
}

// FileInfo accepts the file and counts what we wrote, level by level.
void ExpectFileInfoAgrees(const std::string& strFile, const std::string& strDocument, bool bCount = true) {
  const SFileInfoVerdict verdict = RunFileInfo(strFile, bCount);
  EXPECT_TRUE(verdict.bSchemaValid) << verdict.strReport;
  EXPECT_TRUE(verdict.bSemanticallyValid) << verdict.strReport;
  if (!bCount) return;
  std::map<int, long> mapOurLevels;
  const auto vecWritten = WrittenSpectra(strDocument);
  for (const SWrittenSpectrum& s : vecWritten) ++mapOurLevels[std::stoi(s.Cv("MS:1000511").value_or("0"))];
  EXPECT_EQ(verdict.nSpectra, static_cast<long>(vecWritten.size()));
  EXPECT_EQ(verdict.mapSpectraPerLevel, mapOurLevels);
}

// The index points at every spectrum, at both chromatograms and at itself, and the checksum is
// the SHA-1 of the file up to and including the checksum's opening tag.
void ExpectIndexAndChecksumHold(const std::string& strDocument) {
  // Each index's offsets, in order, against the elements of its kind.
  auto expectIndex = [&](const std::string& strName, const std::vector<std::pair<std::string, size_t>>& vecElements) {
    SCOPED_TRACE("index " + strName);
    const size_t nIndex = strDocument.find("<index name=\"" + strName + "\">");
    if (vecElements.empty()) {
      EXPECT_EQ(nIndex, std::string::npos) << "an index without offsets is not valid";
      return;
    }
    ASSERT_NE(nIndex, std::string::npos);
    const size_t nEnd = strDocument.find("</index>", nIndex);
    size_t nOffsets = 0;
    for (size_t n = strDocument.find("<offset idRef=\"", nIndex); n < nEnd;
         n = strDocument.find("<offset idRef=\"", n + 1), ++nOffsets) {
      ASSERT_LT(nOffsets, vecElements.size());
      EXPECT_EQ(AttributeValue(strDocument, "idRef", n - 1), vecElements[nOffsets].first);
      const size_t nValue = strDocument.find('>', n) + 1;
      EXPECT_EQ(std::stoull(strDocument.substr(nValue)), vecElements[nOffsets].second);
    }
    EXPECT_EQ(nOffsets, vecElements.size());
  };
  std::vector<std::pair<std::string, size_t>> vecSpectra, vecChromatograms;
  for (const SWrittenSpectrum& spectrum : WrittenSpectra(strDocument)) vecSpectra.emplace_back(spectrum.strId, spectrum.nOffset);
  for (const SWrittenChromatogram& chromatogram : WrittenChromatograms(strDocument))
    vecChromatograms.emplace_back(chromatogram.strId, chromatogram.nOffset);
  expectIndex("spectrum", vecSpectra);
  expectIndex("chromatogram", vecChromatograms);
  EXPECT_EQ(AttributeValue(strDocument, "count", strDocument.find("<indexList ")), vecSpectra.empty() ? "1" : "2");
  const size_t nListOffset = strDocument.find("<indexListOffset>") + 17;
  EXPECT_EQ(std::stoull(strDocument.substr(nListOffset)), strDocument.find("<indexList "));
  const size_t nChecksum = strDocument.find("<fileChecksum>") + 14;
  EXPECT_EQ(strDocument.substr(nChecksum, 40), Sha1Hex(std::string_view(strDocument).substr(0, nChecksum)));
  EXPECT_EQ(strDocument.substr(nChecksum + 40), "</fileChecksum>\n</indexedmzML>\n");
}

// The file's two chromatograms have a point per written spectrum, in order: its time, the total
// of the intensities written and the highest of them (0 without points). The totals are the
// spectra's own "total ion current" values; where the intensities are plain floats they are
// also summed again here from the decoded arrays, in the order of the points.
void ExpectChromatogramsFollowSpectra(const std::string& strDocument) {
  const std::vector<SWrittenSpectrum> vecSpectra = WrittenSpectra(strDocument);
  const std::vector<SWrittenChromatogram> vecChromatograms = WrittenChromatograms(strDocument);
  ASSERT_EQ(vecChromatograms.size(), 2u);
  EXPECT_EQ(AttributeValue(strDocument, "count", strDocument.find("<chromatogramList")), "2");
  const SWrittenChromatogram& tic = vecChromatograms[0];
  const SWrittenChromatogram& bpc = vecChromatograms[1];
  EXPECT_EQ(tic.strId, "TIC");
  EXPECT_EQ(bpc.strId, "BPC");
  EXPECT_TRUE(CvValue(tic.strXml, "MS:1000235"));
  EXPECT_TRUE(CvValue(bpc.strXml, "MS:1000628"));
  for (const SWrittenChromatogram* pChromatogram : {&tic, &bpc}) {
    EXPECT_EQ(pChromatogram->nArrayLength, vecSpectra.size());
    ASSERT_EQ(pChromatogram->vecTime.size(), vecSpectra.size()) << pChromatogram->strId;
    ASSERT_EQ(pChromatogram->vecIntensity.size(), vecSpectra.size()) << pChromatogram->strId;
  }
  for (size_t i = 0; i < vecSpectra.size(); ++i) {
    const SWrittenSpectrum& spectrum = vecSpectra[i];
    SCOPED_TRACE(spectrum.strId);
    const double dTime = ParseDouble(spectrum.Cv("MS:1000016").value_or("nan"));
    EXPECT_EQ(tic.vecTime[i], dTime);
    EXPECT_EQ(bpc.vecTime[i], dTime);
    EXPECT_EQ(tic.vecIntensity[i], ParseDouble(spectrum.Cv("MS:1000285").value_or("nan")));
    EXPECT_EQ(bpc.vecIntensity[i], spectrum.vecIntensity.empty() ? 0.0 : ParseDouble(spectrum.Cv("MS:1000505").value_or("nan")));
    if (!spectrum.strIntensityCodec.empty()) continue;
    double dTotal = 0.0, dHighest = spectrum.vecIntensity.empty() ? 0.0 : spectrum.vecIntensity.front();
    for (double d : spectrum.vecIntensity) {
      dTotal += d;
      dHighest = std::max(dHighest, d);
    }
    EXPECT_EQ(tic.vecIntensity[i], dTotal);
    EXPECT_EQ(bpc.vecIntensity[i], dHighest);
  }
}

class ConvertToMzml : public ::testing::Test {
protected:
  // Without bCount, FileInfo only validates (its counts take a second run).
  void CheckConversion(const std::string& strAnalysis, const std::string& strOptions, bool bCount = true) {
    SCOPED_TRACE(strAnalysis + " " + strOptions);
    const std::string strOut = m_dir / ("out" + std::to_string(m_nFile++) + ".mzML");
    std::vector<std::string> vecArgs = {strAnalysis, "-o", strOut};
    for (const std::string& strWord : Split(strOptions)) vecArgs.push_back(strWord);
    const SRun run = Convert(vecArgs);
    ASSERT_EQ(run.eStatus, EConvertStatus::Ok) << run.strErr;
    const std::string strDocument = ReadWholeFile(strOut);
    ExpectFileMatchesAnalysis(strDocument, ReadThroughAccessLayer(strAnalysis), strOptions,
                              DumpedVariables(strAnalysis));
    ExpectChromatogramsFollowSpectra(strDocument);
    if (strOptions.find("--no-index") == std::string::npos) ExpectIndexAndChecksumHold(strDocument);
    else EXPECT_EQ(strDocument.find("<indexedmzML"), std::string::npos);
    // Many option sets write the same bytes (a filter that drops nothing, a selection that
    // keeps everything): FileInfo judges each document once.
    if (bCount || m_setValidated.insert(Sha1Hex(strDocument)).second) ExpectFileInfoAgrees(strOut, strDocument, bCount);
  }

  CTempDir m_dir;
  int m_nFile = 0;
  std::set<std::string> m_setValidated;  // SHA-1 of each document FileInfo has judged
};

TEST_F(ConvertToMzml, GoldenAnalysesPassFileInfoAndKeepEveryValue) {
  PELIDOR_REQUIRE_FILEINFO();
  for (const char* pszAnalysis : {"modern.d", "legacy", "zerorun.d", "nomethod.d"})
    for (const char* pszOptions : {"", "--parameters --indexed"})
      CheckConversion(std::string(PELIDOR_FIXTURES_DIR) + "/" + pszAnalysis, pszOptions);
  // The analysis with MS1 to MS3, line and profile spectra, in the other forms.
  const std::string strModern = std::string(PELIDOR_FIXTURES_DIR) + "/modern.d";
  for (const char* pszOptions : {"--zlib", "--profile --no-index", "--line --zlib",
                                 "--profile --numpress linear,slof --zlib", "--numpress pic --no-index"})
    CheckConversion(strModern, pszOptions);
}

// Every combination of the selections and the intensity filters on the analysis with MS1 to
// MS3, line and profile spectra and zero profile points; the other golden analyses with every
// combination of the filters, half of them under a selection. Each file must keep exactly the
// spectra and points the options ask for, its chromatograms must follow them, and FileInfo
// must find it valid.
TEST_F(ConvertToMzml, EverySelectionAndFilterCombinationPassesFileInfo) {
  PELIDOR_REQUIRE_FILEINFO();
  const std::vector<std::string> vecSelections = {"--scans 2-", "--rt 0-200", "--ms-level 2-3"};
  const std::vector<std::string> vecFilters = {"--drop-zeros", "--min-intensity 5", "--min-fraction 0.5",
                                               "--most-intense 3"};
  auto options = [](const std::vector<std::string>& vecChoices, unsigned nMask) {
    std::string strOptions;
    for (size_t k = 0; k < vecChoices.size(); ++k)
      if (nMask & (1u << k)) strOptions += vecChoices[k] + " ";
    return strOptions;
  };
  const std::string strModern = std::string(PELIDOR_FIXTURES_DIR) + "/modern.d";
  for (unsigned nSelection = 0; nSelection < (1u << vecSelections.size()); ++nSelection)
    for (unsigned nFilter = 0; nFilter < (1u << vecFilters.size()); ++nFilter) {
      // Both kinds of data, both kinds of file and both array encodings, in turn.
      const std::string strKind = (nFilter & 1) ? "--profile " : "";
      const std::string strIndexed = (nSelection + nFilter) % 2 ? "" : "--no-index ";
      const std::string strZlib = nSelection % 2 ? "--zlib " : "";
      CheckConversion(strModern,
                      options(vecSelections, nSelection) + options(vecFilters, nFilter) + strKind + strIndexed + strZlib,
                      false);
    }
  for (const char* pszAnalysis : {"legacy", "zerorun.d", "nomethod.d"})
    for (unsigned nFilter = 0; nFilter < (1u << vecFilters.size()); ++nFilter)
      CheckConversion(std::string(PELIDOR_FIXTURES_DIR) + "/" + pszAnalysis,
                      (nFilter % 2 ? "--ms-level 1 --rt 50-105 --scans 1-2 " : "") + options(vecFilters, nFilter) +
                          "--profile --indexed",
                      false);
}

TEST_F(ConvertToMzml, GeneratedAnalysesPassFileInfoAndKeepEveryValue) {
  PELIDOR_REQUIRE_FILEINFO();
  struct SCase {
    int nMsLevels;
    ZELWRITER::EProfileCoding eProfile;
    const char* pszOptions;
    bool bThreshold = false;  // profiles without negative noise
  } cases[] = {
      {3, ZELWRITER::EProfileCoding::Plain, ""},
      {3, ZELWRITER::EProfileCoding::Plain, "--zlib --no-index"},
      {3, ZELWRITER::EProfileCoding::Plain, "--profile --zlib"},
      {2, ZELWRITER::EProfileCoding::ZeroRun, "--line --no-index"},
      {3, ZELWRITER::EProfileCoding::Mixed, "--ms-level 2 --zlib"},
      {1, ZELWRITER::EProfileCoding::Plain, "--profile --zlib --no-index"},
      {3, ZELWRITER::EProfileCoding::Plain, "--profile --numpress linear,slof --zlib", true},
      {2, ZELWRITER::EProfileCoding::ZeroRun, "--profile --numpress linear,pic --no-index", true},
      {3, ZELWRITER::EProfileCoding::Plain, "--numpress linear,slof --no-zlib --indexed"},
      {3, ZELWRITER::EProfileCoding::Plain, "--profile --numpress slof --zlib --no-index"},  // negative noise: plain floats
      {3, ZELWRITER::EProfileCoding::Mixed, "--parameters --ms-level 2 --zlib"},
      {2, ZELWRITER::EProfileCoding::Plain, "--parameters --numpress linear --no-index"},
  };
  for (const SCase& c : cases) {
    ZELWRITER::SAnalysisSettings settings;
    settings.content.bThresholdProfiles = c.bThreshold;
    settings.content.nMaxMsLevel = c.nMsLevels;
    settings.content.nPointsPerProfile = 200;
    settings.eProfile = c.eProfile;
    const std::string strAnalysis = m_dir / ("levels" + std::to_string(c.nMsLevels) + "-" + std::to_string(m_nFile) + ".d");
    WriteAnalysis(strAnalysis, settings, 24);
    CheckConversion(strAnalysis, c.pszOptions);
  }
}

// OpenMS reads the numpress arrays back (FileConverter writes them again as plain floats) to
// within each codec's bound: the codecs are the ones other readers know, byte for byte.
TEST_F(ConvertToMzml, OpenMsDecodesNumpressArraysWithinTheCodecBounds) {
  PELIDOR_REQUIRE_FILEINFO();
  ZELWRITER::SAnalysisSettings settings;
  settings.content.bThresholdProfiles = true;
  settings.content.nPointsPerProfile = 300;
  const std::string strAnalysis = m_dir / "numpress.d";
  WriteAnalysis(strAnalysis, settings, 12);
  const std::vector<SReference> vecReference = ReadThroughAccessLayer(strAnalysis);
  for (const char* pszOptions : {"--profile --numpress linear,slof --zlib", "--profile --numpress linear,pic",
                                 "--line --numpress slof,linear --zlib", "--profile --numpress linear --no-index"}) {
    SCOPED_TRACE(pszOptions);
    const std::string strOut = m_dir / "numpress.mzML", strBack = m_dir / "back.mzML";
    std::vector<std::string> vecArgs = {strAnalysis, "-o", strOut};
    for (const std::string& strWord : Split(pszOptions)) vecArgs.push_back(strWord);
    ASSERT_EQ(Convert(vecArgs).eStatus, EConvertStatus::Ok);
    ASSERT_TRUE(RunFileConverter(strOut, strBack)) << ReadWholeFile(strBack + ".log");
    const std::vector<SArrays> vecBack = ReadPlainArrays(ReadWholeFile(strBack));
    ASSERT_EQ(vecBack.size(), vecReference.size());
    const bool bLine = std::string(pszOptions).find("--line") != std::string::npos;
    const std::string strIntensityCodec = std::string(pszOptions).find("slof") != std::string::npos  ? "slof"
                                          : std::string(pszOptions).find("pic") != std::string::npos ? "pic"
                                                                                                      : "";
    for (size_t i = 0; i < vecReference.size(); ++i) {
      SCOPED_TRACE("spectrum " + std::to_string(i + 1));
      const SReference& ref = vecReference[i];
      ExpectWithinCodecBound(vecBack[i].vecMz, bLine ? ref.vecLineMz : ref.vecProfileMz, "linear");
      ExpectWithinCodecBound(vecBack[i].vecIntensity, bLine ? ref.vecLineIntensity : ref.vecProfileIntensity,
                             strIntensityCodec, true);
    }
  }
}

TEST_F(ConvertToMzml, WritesBothPolaritiesAsTheAnalysisRecordsThem) {
  // The generated acquisition switches polarity every cycle; the legacy analysis has both too.
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 50;
  const std::string strAnalysis = m_dir / "switching.d";
  WriteAnalysis(strAnalysis, settings, 12);
  for (const std::string& strInput : {strAnalysis, std::string(PELIDOR_FIXTURES_DIR) + "/legacy"}) {
    const std::string strOut = m_dir / "polarity.mzML";
    ASSERT_EQ(Convert({strInput, "-o", strOut}).eStatus, EConvertStatus::Ok);
    const std::string strDocument = ReadWholeFile(strOut);
    EXPECT_GT(CountOf(strDocument, "\"MS:1000130\""), 0u) << strInput;
    EXPECT_GT(CountOf(strDocument, "\"MS:1000129\""), 0u) << strInput;
    ExpectFileMatchesAnalysis(strDocument, ReadThroughAccessLayer(strInput), "", {});
  }
}

TEST_F(ConvertToMzml, HeaderNamesSoftwareInstrumentAcquisitionAndItsSource) {
  const std::string strOut = m_dir / "modern.mzML";
  ASSERT_EQ(Convert({std::string(PELIDOR_FIXTURES_DIR) + "/modern.d", "-o", strOut}).eStatus, EConvertStatus::Ok);
  const std::string strDocument = ReadWholeFile(strOut);
  const std::string strHeader = strDocument.substr(0, strDocument.find("<spectrum "));
  EXPECT_NE(strHeader.find("<software id=\"pelidor\" version=\"" PELIDOR_VERSION "\">"), std::string::npos);
  EXPECT_NE(strHeader.find("accession=\"MS:1000264\" name=\"ion trap\""), std::string::npos);
  EXPECT_NE(strHeader.find("accession=\"MS:1000544\" name=\"Conversion to mzML\""), std::string::npos);
  // The analysis' instrument (a number) and its acquisition time, 1079338830 s after 1970.
  EXPECT_NE(strHeader.find("<userParam name=\"Instrument\" value=\"3\" type=\"xsd:double\"/>"), std::string::npos);
  EXPECT_EQ(AttributeValue(strHeader, "startTimeStamp"), "2004-03-15T08:20:30Z");
  // The analysis file with its digest, the operator, the sample and the method.
  const std::string strSource = strHeader.substr(strHeader.find("<sourceFile "));
  EXPECT_EQ(AttributeValue(strSource, "name"), "analysis.zel");
  EXPECT_TRUE(AttributeValue(strSource, "location").value_or("").starts_with("file:///"));
  EXPECT_TRUE(AttributeValue(strSource, "location").value_or("").ends_with("/golden/modern.d"));
  EXPECT_EQ(CvValue(strSource, "MS:1000569"),
            Sha1Hex(ReadWholeFile(std::string(PELIDOR_FIXTURES_DIR) + "/modern.d/analysis.zel")));
  EXPECT_TRUE(CvValue(strSource, "MS:1000776").has_value());
  EXPECT_EQ(CvValue(strHeader, "MS:1000586"), "Dr. Smith");
  EXPECT_EQ(CvValue(strHeader, "MS:1000002"), "BSA 100 fmol");
  EXPECT_NE(strHeader.find("<userParam name=\"method name\" value=\"Tryptic digest MSn\""), std::string::npos);
  EXPECT_EQ(AttributeValue(strHeader, "sampleRef"), "sample");
  EXPECT_EQ(AttributeValue(strHeader, "defaultSourceFileRef"), "analysis");
  // An analysis whose method record cannot be read converts without naming a method.
  ASSERT_EQ(Convert({std::string(PELIDOR_FIXTURES_DIR) + "/nomethod.d", "-o", strOut}).eStatus, EConvertStatus::Ok);
  const std::string strNoMethod = ReadWholeFile(strOut);
  EXPECT_EQ(strNoMethod.find("method name"), std::string::npos);
  EXPECT_EQ(CvValue(strNoMethod, "MS:1000586"), "Dr. Smith");
}

TEST_F(ConvertToMzml, GzipOutputHoldsExactlyThePlainDocument) {
  const std::string strAnalysis = std::string(PELIDOR_FIXTURES_DIR) + "/modern.d";
  ASSERT_EQ(Convert({strAnalysis, "-o", m_dir / "plain.mzML", "--indexed"}).eStatus, EConvertStatus::Ok);
  ASSERT_EQ(Convert({strAnalysis, "-o", m_dir / "packed.mzML.gz", "--indexed", "--gzip"}).eStatus, EConvertStatus::Ok);
  gzFile pFile = gzopen((m_dir / "packed.mzML.gz").c_str(), "rb");
  ASSERT_NE(pFile, nullptr);
  std::string strUnpacked;
  char szBuffer[4096];
  for (int n; (n = gzread(pFile, szBuffer, sizeof szBuffer)) > 0;) strUnpacked.append(szBuffer, static_cast<size_t>(n));
  gzclose(pFile);
  EXPECT_EQ(strUnpacked, ReadWholeFile(m_dir / "plain.mzML"));
  EXPECT_NE(ReadWholeFile(m_dir / "packed.mzML.gz"), strUnpacked);
}

// Each precursor names the spectrum it was selected from: the nearest spectrum before it of the
// stage's level (a full scan for the first stage), and only when that spectrum is in the file.
TEST(ConvertPrecursors, NameTheSpectrumTheyWereSelectedFrom) {
  CTempDir dir;
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 50;
  const std::string strAnalysis = dir / "msn.d";
  WriteAnalysis(strAnalysis, settings, 14);
  const auto vecReference = ReadThroughAccessLayer(strAnalysis);
  // The expected sources by the levels the access layer reports, not by the writer's cycle.
  auto expectedRefs = [&](size_t nIndex, const std::set<int32_t>& setWritten) {
    std::vector<std::string> vecRefs;
    for (int32_t nLevel = 1; nLevel < vecReference[nIndex].nMsLevel; ++nLevel) {
      std::string strRef;
      for (size_t k = nIndex; k-- > 0;)
        if (vecReference[k].nMsLevel == nLevel) {
          if (setWritten.count(vecReference[k].nMsLevel)) strRef = "scan=" + std::to_string(k + 1);
          break;
        }
      vecRefs.push_back(strRef);
    }
    return vecRefs;
  };
  for (const auto& [pszLevels, setWritten] :
       std::vector<std::pair<const char*, std::set<int32_t>>>{{"1-", {1, 2, 3}}, {"2-", {2, 3}}, {"1,3", {1, 3}}}) {
    SCOPED_TRACE(pszLevels);
    const std::string strOut = dir / "refs.mzML";
    ASSERT_EQ(Convert({strAnalysis, "-o", strOut, "--ms-level", pszLevels}).eStatus, EConvertStatus::Ok);
    const std::string strDocument = ReadWholeFile(strOut);
    size_t nChecked = 0;
    for (size_t nStart = strDocument.find("<spectrum "); nStart != std::string::npos;
         nStart = strDocument.find("<spectrum ", nStart + 1)) {
      const size_t nEnd = strDocument.find("</spectrum>", nStart);
      const std::string strSpectrum = strDocument.substr(nStart, nEnd - nStart);
      const size_t nId = strSpectrum.find("id=\"scan=") + 9;
      const size_t nIndex = std::stoul(strSpectrum.substr(nId)) - 1;
      std::vector<std::string> vecRefs;
      for (size_t p = strSpectrum.find("<precursor"); p != std::string::npos; p = strSpectrum.find("<precursor", p + 1)) {
        if (strSpectrum.compare(p, 14, "<precursorList") == 0) continue;
        const size_t nClose = strSpectrum.find('>', p);
        const size_t nRef = strSpectrum.find("spectrumRef=\"", p);
        vecRefs.push_back(nRef < nClose ? strSpectrum.substr(nRef + 13, strSpectrum.find('"', nRef + 13) - nRef - 13) : "");
      }
      EXPECT_EQ(vecRefs, expectedRefs(nIndex, setWritten)) << "scan=" << nIndex + 1;
      nChecked += vecRefs.size();
    }
    EXPECT_GT(nChecked, 0u);
  }
}

// A number of the MGF text against the value read through the access layer: a value that is a
// 32-bit float (as the analysis stores it) reads back as that float, any other as the double.
::testing::AssertionResult ReadsBackAs(const std::string& strText, double dValue) {
  const bool bFloat = static_cast<double>(static_cast<float>(dValue)) == dValue;
  const double dRead = bFloat ? static_cast<double>(std::strtof(strText.c_str(), nullptr)) : std::strtod(strText.c_str(), nullptr);
  if (dRead == dValue) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "'" << strText << "' does not read back as " << DoubleText(dValue);
}

// MGF: a block per MS/MS spectrum with its scan, retention time and last precursor, the values
// in the form they are stored in.
TEST(ConvertToMgf, WritesEveryFragmentSpectrumWithItsLastPrecursor) {
  CTempDir dir;
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 100;
  const std::string strAnalysis = dir / "msn.d";
  WriteAnalysis(strAnalysis, settings, 15);
  const auto vecReference = ReadThroughAccessLayer(strAnalysis);
  for (const char* pszOptions : {"", "--ms-level 3", "--profile"}) {
    SCOPED_TRACE(pszOptions);
    std::vector<std::string> vecArgs = {strAnalysis, "-o", dir / "out.mgf"};
    for (const std::string& strWord : Split(pszOptions)) vecArgs.push_back(strWord);
    ASSERT_EQ(Convert(vecArgs).eStatus, EConvertStatus::Ok);
    std::istringstream mgf(ReadWholeFile(dir / "out.mgf"));
    size_t nBlocks = 0;
    std::string strLine;
    for (size_t i = 0; i < vecReference.size(); ++i) {
      const SReference& ref = vecReference[i];
      if (ref.nMsLevel == 1 || (std::string(pszOptions) == "--ms-level 3" && ref.nMsLevel != 3)) continue;
      ++nBlocks;
      std::getline(mgf, strLine);
      ASSERT_EQ(strLine, "BEGIN IONS");
      std::getline(mgf, strLine);
      const std::string strScan = std::to_string(i + 1);
      EXPECT_EQ(strLine, "TITLE=msn." + strScan + "." + strScan + ". File:\"analysis.zel\", NativeID:\"scan=" + strScan + "\"");
      std::getline(mgf, strLine);
      EXPECT_EQ(strLine, "SCANS=" + strScan);
      std::getline(mgf, strLine);
      ASSERT_TRUE(strLine.starts_with("RTINSECONDS=")) << strLine;
      EXPECT_TRUE(ReadsBackAs(strLine.substr(12), ref.dRetentionTime));
      std::getline(mgf, strLine);
      ASSERT_TRUE(strLine.starts_with("PEPMASS=")) << strLine;
      EXPECT_TRUE(ReadsBackAs(strLine.substr(8), ref.vecPrecursors.back()));
      const bool bProfile = std::string(pszOptions) == "--profile";
      const auto& vecMz = bProfile ? ref.vecProfileMz : ref.vecLineMz;
      const auto& vecIntensity = bProfile ? ref.vecProfileIntensity : ref.vecLineIntensity;
      for (size_t k = 0; k < vecMz.size(); ++k) {
        std::string strMz, strIntensity;
        mgf >> strMz >> strIntensity;
        EXPECT_TRUE(ReadsBackAs(strMz, vecMz[k]));
        EXPECT_TRUE(ReadsBackAs(strIntensity, vecIntensity[k]));
      }
      std::getline(mgf, strLine);
      std::getline(mgf, strLine);
      EXPECT_EQ(strLine, "END IONS");
      std::getline(mgf, strLine);
    }
    EXPECT_GT(nBlocks, 0u);
    EXPECT_FALSE(std::getline(mgf, strLine)) << "more blocks than fragment spectra: " << strLine;
  }
}

// The title names the analysis by its directory, in UTF-8 whichever way the path was encoded.
TEST(ConvertToMgf, TitleNamesTheAnalysisInUtf8) {
  CTempDir dir;
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 20;
  for (const char* pszName : {"Caf\xE9.d", "Caf\xC3\xA9.d"}) {
    const std::string strAnalysis = dir / pszName;
    WriteAnalysis(strAnalysis, settings, 2);
    ASSERT_EQ(Convert({strAnalysis, "-o", dir / "out.mgf", "--format", "mgf"}).eStatus, EConvertStatus::Ok);
    EXPECT_NE(ReadWholeFile(dir / "out.mgf").find("\nTITLE=Caf\xC3\xA9.2.2. File:"), std::string::npos) << pszName;
  }
}

class ConvertSeveral : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      ZELWRITER::SAnalysisSettings settings;
      settings.content.nSeed = 10 + static_cast<uint64_t>(i);
      settings.content.nPointsPerProfile = 100;
      m_vecInputs.push_back(m_dir / ("run" + std::to_string(i) + ".d"));
      WriteAnalysis(m_vecInputs.back(), settings, 20 + 5 * static_cast<uint32_t>(i));
    }
  }
  CTempDir m_dir;
  std::vector<std::string> m_vecInputs;
};

TEST_F(ConvertSeveral, ParallelJobsWriteWhatOneAtATimeWrites) {
  for (const char* pszJobs : {"1", "3"}) {
    std::vector<std::string> vecArgs = m_vecInputs;
    for (const std::string& strWord : {std::string("-o"), m_dir / (std::string("jobs") + pszJobs) + "/",
                                       std::string("--indexed"), std::string("--jobs"), std::string(pszJobs)})
      vecArgs.push_back(strWord);
    const SRun run = Convert(vecArgs);
    EXPECT_EQ(run.eStatus, EConvertStatus::Ok) << run.strErr;
    EXPECT_EQ(CountOf(run.strOut, " spectra\n"), 3u) << run.strOut;
  }
  for (const char* pszName : {"run0.mzML", "run1.mzML", "run2.mzML"}) {
    const std::string strSequential = ReadWholeFile(m_dir / "jobs1" + "/" + pszName);
    EXPECT_FALSE(strSequential.empty()) << pszName;
    EXPECT_EQ(ReadWholeFile(m_dir / "jobs3" + "/" + pszName), strSequential) << pszName;
  }
}

TEST_F(ConvertSeveral, ThreadsWriteWhatOneThreadWrites) {
  // Every output kind, whole and filtered; the analyses have full scans and MS/MS spectra.
  const std::vector<std::vector<std::string>> vecOptionSets = {
      {"--zlib"}, {"--no-index", "--zlib"}, {"--profile"}, {"--ms-level", "2"}, {"--format", "mgf"},
      {"--parameters", "--indexed"},
      {"--indexed", "--profile", "--drop-zeros", "--min-intensity", "1", "--min-fraction", "0.01", "--most-intense", "50",
       "--scans", "2-", "--rt", "1-", "--ms-level", "1,3"},
      {"--format", "mgf", "--most-intense", "10", "--scans", "1-20", "--min-fraction", "0.1", "--precursor-mz", "600",
       "--precursor-tol", "400da"}};
  const std::string strGolden = std::string(PELIDOR_FIXTURES_DIR) + "/modern.d";
  for (const std::string& strInput : {m_vecInputs[2], strGolden}) {
    for (const std::vector<std::string>& vecOptions : vecOptionSets) {
      std::string strOne;
      for (const char* pszThreads : {"1", "2", "5"}) {
        // A name of no format: the options choose it (mzML unless they say MGF).
        const std::string strOut = m_dir / (std::string("threads") + pszThreads + ".out");
        std::vector<std::string> vecArgs = {strInput, "-o", strOut, "--format", "mzml", "--threads", pszThreads};
        vecArgs.insert(vecArgs.end(), vecOptions.begin(), vecOptions.end());
        const SRun run = Convert(vecArgs);
        ASSERT_EQ(run.eStatus, EConvertStatus::Ok) << run.strErr;
        const std::string strWritten = ReadWholeFile(strOut);
        if (strOne.empty()) strOne = strWritten;
        else EXPECT_EQ(strWritten, strOne) << strInput << ' ' << vecOptions.size() << " options, " << pszThreads;
      }
      EXPECT_FALSE(strOne.empty());
    }
  }
}

// Each selection writes exactly the spectra it names, in analysis order, and the chromatograms
// have a point for each of them alone.
TEST_F(ConvertSeveral, SelectionsWriteTheSpectraTheyName) {
  const std::vector<SReference> vecReference = ReadThroughAccessLayer(m_vecInputs[0]);
  ASSERT_EQ(vecReference.size(), 20u);
  // Times between two spectra's, so that no bound falls on a spectrum.
  auto between = [&](size_t nScan, double dScale) {
    char szText[64];
    std::snprintf(szText, sizeof szText, "%.17g",
                  (vecReference[nScan - 1].dRetentionTime + vecReference[nScan].dRetentionTime) / 2 / dScale);
    return std::string(szText);
  };
  // The first precursor of the first MS/MS spectrum, which its other stages share.
  std::string precursor;
  for (const SReference& r : vecReference)
    if (precursor.empty() && !r.vecPrecursors.empty()) {
      char szText[64];
      std::snprintf(szText, sizeof szText, "%.17g", r.vecPrecursors.front());
      precursor = szText;
    }
  ASSERT_FALSE(precursor.empty());
  struct SCase {
    std::string strOptions;
    std::function<bool(size_t nScan, const SReference&)> keep;
  };
  const std::vector<SCase> cases = {
      {"--scans 1-3,7,18-", [](size_t n, const SReference&) { return n <= 3 || n == 7 || n >= 18; }},
      {"--scans 20,5,5-6", [](size_t n, const SReference&) { return n == 5 || n == 6 || n == 20; }},
      {"--ms-level 2", [](size_t, const SReference& r) { return r.nMsLevel == 2; }},
      {"--ms-level 1,3-", [](size_t, const SReference& r) { return r.nMsLevel != 2; }},
      {"--rt " + between(3, 1) + "-" + between(8, 1), [](size_t n, const SReference&) { return n > 3 && n <= 8; }},
      {"--rt " + between(12, 60) + "min-", [](size_t n, const SReference&) { return n > 12; }},
      {"--rt -" + between(4, 60) + "min --ms-level 1", [](size_t n, const SReference& r) { return n <= 4 && r.nMsLevel == 1; }},
      {"--scans 5- --ms-level 2- --rt -" + between(15, 1),
       [](size_t n, const SReference& r) { return n >= 5 && n <= 15 && r.nMsLevel >= 2; }},
      {"--scans 21-", [](size_t, const SReference&) { return false; }},
      {"--precursor-mz " + precursor + " --precursor-tol 0.001da",
       [&](size_t, const SReference& r) {
         return std::any_of(r.vecPrecursors.begin(), r.vecPrecursors.end(),
                            [&](double d) { return std::fabs(d - ParseDouble(precursor)) <= 0.001; });
       }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.strOptions);
    const std::string strOut = m_dir / "selected.mzML";
    std::vector<std::string> vecArgs = {m_vecInputs[0], "-o", strOut, "--indexed"};
    for (const std::string& strWord : Split(c.strOptions)) vecArgs.push_back(strWord);
    const SRun run = Convert(vecArgs);
    ASSERT_EQ(run.eStatus, EConvertStatus::Ok) << run.strErr;
    std::vector<std::string> vecExpected, vecWritten;
    for (size_t i = 0; i < vecReference.size(); ++i)
      if (c.keep(i + 1, vecReference[i])) vecExpected.push_back("scan=" + std::to_string(i + 1));
    const std::string strDocument = ReadWholeFile(strOut);
    for (const SWrittenSpectrum& spectrum : WrittenSpectra(strDocument)) vecWritten.push_back(spectrum.strId);
    EXPECT_EQ(vecWritten, vecExpected);
    EXPECT_NE(run.strOut.find(": " + std::to_string(vecExpected.size()) + " spectra"), std::string::npos) << run.strOut;
    ExpectChromatogramsFollowSpectra(strDocument);
    ExpectIndexAndChecksumHold(strDocument);
  }
}

TEST(ConvertThreads, FilesAtOnceShareTheCoresUnlessThreadsAreGiven) {
  struct SCase {
    int nThreads, nJobs;
    size_t nFiles;
    int nCores, nExpected;
  } arrCases[] = {{0, 1, 1, 8, 8}, {0, 4, 10, 8, 2}, {0, 4, 2, 8, 4}, {0, 3, 10, 2, 1},
                  {0, 16, 16, 8, 1}, {3, 4, 10, 8, 3}, {0, 1, 0, 1, 1}};
  for (const SCase& c : arrCases)
    EXPECT_EQ(ThreadsPerConversion(c.nThreads, c.nJobs, c.nFiles, c.nCores), c.nExpected)
        << c.nThreads << ' ' << c.nJobs << ' ' << c.nFiles << ' ' << c.nCores;
}

TEST_F(ConvertSeveral, OneFailingAnalysisLeavesTheOthersConvertedAndNoPartialFile) {
  const std::string strNotAnalysis = m_dir / "empty.d";
  std::filesystem::create_directories(strNotAnalysis);
  std::vector<std::string> vecArgs = {m_vecInputs[0], strNotAnalysis, m_vecInputs[1], "-o", m_dir / "out", "-j", "2"};
  const SRun run = Convert(vecArgs);
  EXPECT_EQ(run.eStatus, EConvertStatus::CannotOpen);
  EXPECT_NE(run.strErr.find("pelidor convert: " + strNotAnalysis + ": The analysis " + strNotAnalysis + " does not exist."),
            std::string::npos) << run.strErr;
  std::set<std::string> setFiles;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir / "out")) setFiles.insert(entry.path().filename().string());
  EXPECT_EQ(setFiles, (std::set<std::string>{"run0.mzML", "run1.mzML"}));
}

TEST_F(ConvertSeveral, FailedConversionKeepsTheEarlierFileOfThatName) {
  const std::string strOut = m_dir / "kept.mzML";
  ASSERT_EQ(Convert({m_vecInputs[0], "-o", strOut}).eStatus, EConvertStatus::Ok);
  const std::string strBefore = ReadWholeFile(strOut);
  // A folder where the partial file would go: the conversion of a readable analysis fails
  // when it comes to write.
  std::filesystem::create_directories(strOut + ".part");
  const SRun run = Convert({m_vecInputs[1], "-o", strOut, "--indexed"});
  EXPECT_EQ(run.eStatus, EConvertStatus::Failed);
  EXPECT_NE(run.strErr.find(strOut), std::string::npos) << run.strErr;
  EXPECT_EQ(ReadWholeFile(strOut), strBefore);
  EXPECT_TRUE(std::filesystem::is_empty(strOut + ".part"));
}

// A selection that leaves nothing is an empty file, indexed too (its index then points at the
// chromatograms alone), and FileInfo accepts it.
TEST_F(ConvertSeveral, SelectionOfNothingWritesAValidEmptyFile) {
  for (const char* pszIndexed : {"--indexed", "--no-index"}) {
    const std::string strOut = m_dir / "nothing.mzML";
    const SRun run = Convert({m_vecInputs[1], "-o", strOut, "--ms-level", "7", pszIndexed});
    ASSERT_EQ(run.eStatus, EConvertStatus::Ok) << run.strErr;
    EXPECT_NE(run.strOut.find(": 0 spectra"), std::string::npos) << run.strOut;
    const std::string strDocument = ReadWholeFile(strOut);
    EXPECT_TRUE(WrittenSpectra(strDocument).empty());
    ExpectChromatogramsFollowSpectra(strDocument);
    if (std::string(pszIndexed) == "--indexed") ExpectIndexAndChecksumHold(strDocument);
    if (FileInfoInstalled()) {
      const SFileInfoVerdict verdict = RunFileInfo(strOut);
      EXPECT_TRUE(verdict.bSchemaValid && verdict.bSemanticallyValid) << verdict.strReport;
      EXPECT_EQ(verdict.nSpectra, 0);
    }
  }
}

TEST_F(ConvertSeveral, InputsThatWouldShareAnOutputFileAreRefusedBeforeWriting) {
  const std::string strTwin = m_dir / "other" + "/RUN0.D";
  std::filesystem::create_directories(m_dir / "other");
  std::filesystem::copy(m_vecInputs[0], strTwin);
  EXPECT_THROW(Convert({m_vecInputs[0], strTwin, "-o", m_dir / "out/"}), CConvertUsageError);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out"));
}

}  // namespace
}  // namespace ZENIT::EXPORT::TEST
