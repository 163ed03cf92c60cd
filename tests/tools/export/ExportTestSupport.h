#pragma once
// Reading back what the export wrote, and OpenMS's FileInfo as a second, independent reader.
// The mzML reading here knows the writer's layout (one element per line) and is only as general
// as the tests need; FileInfo is the judge of the format itself.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Sha1.h"
#include "tests/platform/TempDir.h"
#include "tools/export/Base64.h"
#include "tools/zelwriter/AnalysisWriter.h"

namespace ZENIT::EXPORT::TEST {

inline std::string ReadWholeFile(const std::string& strPath) {
  std::ifstream file(strPath, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A digest as lowercase hex digits, and the SHA-1 of a text so.
inline std::string DigestHex(const PLATFORM::Sha1Digest& digest) {
  std::string strHex;
  for (uint8_t nByte : digest) {
    strHex += "0123456789abcdef"[nByte >> 4];
    strHex += "0123456789abcdef"[nByte & 15];
  }
  return strHex;
}
inline std::string Sha1Hex(std::string_view svText) { return DigestHex(PLATFORM::CSha1::Digest(svText.data(), svText.size())); }

// A double from its text, subnormal values included (which std::stod refuses).
inline double ParseDouble(const std::string& strText) { return std::strtod(strText.c_str(), nullptr); }

// The value of an attribute in the first tag of a piece of XML text that has it.
inline std::optional<std::string> AttributeValue(const std::string& strXml, const std::string& strAttribute,
                                                 size_t nFrom = 0) {
  const std::string strKey = " " + strAttribute + "=\"";
  const size_t nStart = strXml.find(strKey, nFrom);
  if (nStart == std::string::npos) return std::nullopt;
  const size_t nValue = nStart + strKey.size();
  return strXml.substr(nValue, strXml.find('"', nValue) - nValue);
}

// The value of the cvParam with this accession in a piece of XML, if there is one.
inline std::optional<std::string> CvValue(const std::string& strXml, const std::string& strAccession) {
  const size_t nAt = strXml.find("accession=\"" + strAccession + "\"");
  if (nAt == std::string::npos) return std::nullopt;
  return AttributeValue(strXml, "value", nAt);
}

inline size_t CountOf(const std::string& strText, const std::string& strPiece) {
  size_t nCount = 0;
  for (size_t n = strText.find(strPiece); n != std::string::npos; n = strText.find(strPiece, n + 1)) ++nCount;
  return nCount;
}

// The doubles of a <binary> text: Base64, then zlib when compressed.
inline std::vector<double> DecodeArray(const std::string& strBase64, bool bZlib, size_t nExpected) {
  const auto bytes = CBase64::Decode(strBase64);
  EXPECT_TRUE(bytes.has_value()) << "not Base64";
  if (!bytes) return {};
  std::vector<uint8_t> vecRaw = *bytes;
  if (bZlib && !vecRaw.empty()) {
    vecRaw.assign(nExpected * sizeof(double) + 1, 0);
    uLongf nLength = static_cast<uLongf>(vecRaw.size());
    EXPECT_EQ(uncompress(vecRaw.data(), &nLength, bytes->data(), static_cast<uLong>(bytes->size())), Z_OK);
    vecRaw.resize(nLength);
  }
  EXPECT_EQ(vecRaw.size() % sizeof(double), 0u);
  std::vector<double> vecValues(vecRaw.size() / sizeof(double));
  if (!vecValues.empty()) std::memcpy(vecValues.data(), vecRaw.data(), vecRaw.size());
  return vecValues;
}

// One <spectrum> element of a written document.
struct SWrittenSpectrum {
  size_t nOffset = 0;  // of its '<' in the document
  std::string strXml;
  std::string strId;
  size_t nArrayLength = 0;
  std::vector<double> vecMz;
  std::vector<double> vecIntensity;
  std::vector<double> vecPrecursors;

  std::optional<std::string> Cv(const std::string& strAccession) const { return CvValue(Head(), strAccession); }
  bool Has(const std::string& strAccession) const { return Cv(strAccession).has_value(); }
  // The part before the precursors and arrays: the spectrum's own parameters and its scan.
  std::string Head() const {
    return strXml.substr(0, std::min(strXml.find("<precursorList"), strXml.find("<binaryDataArrayList")));
  }
};

inline std::vector<SWrittenSpectrum> WrittenSpectra(const std::string& strDocument) {
  std::vector<SWrittenSpectrum> vecSpectra;
  for (size_t nAt = strDocument.find("<spectrum "); nAt != std::string::npos;
       nAt = strDocument.find("<spectrum ", nAt + 1)) {
    SWrittenSpectrum spectrum;
    spectrum.nOffset = nAt;
    const size_t nEnd = strDocument.find("</spectrum>", nAt);
    spectrum.strXml = strDocument.substr(nAt, nEnd - nAt);
    spectrum.strId = AttributeValue(spectrum.strXml, "id").value_or("");
    spectrum.nArrayLength = std::stoul(AttributeValue(spectrum.strXml, "defaultArrayLength").value_or("0"));
    for (size_t n = spectrum.strXml.find("MS:1000744"); n != std::string::npos;
         n = spectrum.strXml.find("MS:1000744", n + 1))
      spectrum.vecPrecursors.push_back(ParseDouble(*AttributeValue(spectrum.strXml, "value", n)));
    for (size_t n = spectrum.strXml.find("<binaryDataArray "); n != std::string::npos;
         n = spectrum.strXml.find("<binaryDataArray ", n + 1)) {
      const size_t nArrayEnd = spectrum.strXml.find("</binaryDataArray>", n);
      const std::string strArray = spectrum.strXml.substr(n, nArrayEnd - n);
      const size_t nBinary = strArray.find("<binary>") + 8;
      const std::string strBase64 = strArray.substr(nBinary, strArray.find("</binary>") - nBinary);
      EXPECT_EQ(std::to_string(strBase64.size()), AttributeValue(strArray, "encodedLength").value_or(""));
      const bool bZlib = CvValue(strArray, "MS:1000574").has_value();
      EXPECT_NE(bZlib, CvValue(strArray, "MS:1000576").has_value()) << "one compression term per array";
      auto vecValues = DecodeArray(strBase64, bZlib, spectrum.nArrayLength);
      if (CvValue(strArray, "MS:1000514")) spectrum.vecMz = std::move(vecValues);
      else if (CvValue(strArray, "MS:1000515")) spectrum.vecIntensity = std::move(vecValues);
      else ADD_FAILURE() << "array of unknown kind";
    }
    vecSpectra.push_back(std::move(spectrum));
  }
  return vecSpectra;
}

// What FileInfo says of a file: whether both validations passed (with its report), and the
// numbers of its second, summary run.
struct SFileInfoVerdict {
  bool bSchemaValid = false;
  bool bSemanticallyValid = false;
  std::string strReport;
  long nSpectra = -1;
  std::map<int, long> mapSpectraPerLevel;
};

inline bool FileInfoInstalled() { return std::system("FileInfo --help > /dev/null 2>&1") == 0; }

// FileInfo reports a failed validation in its text but still exits 0, so the text is the verdict.
inline SFileInfoVerdict RunFileInfo(const std::string& strPath) {
  SFileInfoVerdict verdict;
  const std::string strLog = strPath + ".fileinfo.txt";
  std::system(("FileInfo -in '" + strPath + "' -v > '" + strLog + "' 2>&1").c_str());
  verdict.strReport = ReadWholeFile(strLog);
  verdict.bSchemaValid = verdict.strReport.find("Success - the file is valid!") != std::string::npos;
  verdict.bSemanticallyValid = verdict.strReport.find("Success - the file is semantically valid!") != std::string::npos &&
                               verdict.strReport.find("Error") == std::string::npos;
  std::system(("FileInfo -in '" + strPath + "' > '" + strLog + "' 2>&1").c_str());
  std::istringstream summary(ReadWholeFile(strLog));
  std::filesystem::remove(strLog);
  bool bInLevels = false;
  for (std::string strLine; std::getline(summary, strLine);) {
    if (strLine.rfind("Number of spectra: ", 0) == 0) verdict.nSpectra = std::stol(strLine.substr(19));
    if (strLine.rfind("Number of spectra per MS level:", 0) == 0) {
      bInLevels = true;
      continue;
    }
    int nLevel = 0;
    long nCount = 0;
    if (bInLevels && std::sscanf(strLine.c_str(), " level %d: %ld", &nLevel, &nCount) == 2)
      verdict.mapSpectraPerLevel[nLevel] = nCount;
    else bInLevels = false;
  }
  return verdict;
}

#define PELIDOR_REQUIRE_FILEINFO()                                                       \
  do {                                                                                   \
    if (!FileInfoInstalled()) GTEST_SKIP() << "OpenMS FileInfo (package topp) is not installed"; \
  } while (false)

// A finished analysis of the writer library in a directory.
inline void WriteAnalysis(const std::string& strDirectory, const ZELWRITER::SAnalysisSettings& settings,
                          uint32_t nSpectra) {
  ZELWRITER::CAnalysisWriter writer(strDirectory, settings, false, true);
  writer.WriteSpectra(nSpectra);
  writer.Finish();
}

}  // namespace ZENIT::EXPORT::TEST
