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
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Sha1.h"
#include "tests/platform/TempDir.h"
#include "export/Base64.h"
#include "export/Numpress.h"
#include "zelwriter/AnalysisWriter.h"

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

// An attribute value as a reader gets it back: the writer's escapes undone.
inline std::string XmlUnescaped(const std::string& strText) {
  static const std::vector<std::pair<std::string, char>> vecEscapes = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
      {"&#9;", '\t'}, {"&#10;", '\n'}, {"&#13;", '\r'}};
  std::string strOut;
  for (size_t i = 0; i < strText.size();) {
    bool bEscape = false;
    for (const auto& [strEscape, c] : vecEscapes)
      if (strText.compare(i, strEscape.size(), strEscape) == 0) {
        strOut += c;
        i += strEscape.size();
        bEscape = true;
        break;
      }
    if (!bEscape) strOut += strText[i++];
  }
  return strOut;
}

// A <userParam> as written: its attributes, unescaped, absent ones empty.
struct SWrittenUserParam {
  std::string strName, strValue, strType, strUnitCvRef, strUnitAccession, strUnitName;
  bool bHasValue = false;
};

// The <userParam> elements of a piece of XML, in document order (one per line, as written).
inline std::vector<SWrittenUserParam> UserParams(const std::string& strXml) {
  std::vector<SWrittenUserParam> vecParams;
  for (size_t n = strXml.find("<userParam "); n != std::string::npos; n = strXml.find("<userParam ", n + 1)) {
    const std::string strTag = strXml.substr(n, strXml.find("/>", n) - n);
    auto attribute = [&](const char* pszName) { return XmlUnescaped(AttributeValue(strTag, pszName).value_or("")); };
    SWrittenUserParam param{attribute("name"), attribute("value"), attribute("type"), attribute("unitCvRef"),
                            attribute("unitAccession"), attribute("unitName"),
                            AttributeValue(strTag, "value").has_value()};
    vecParams.push_back(std::move(param));
  }
  return vecParams;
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
  // The numpress codec of each array, empty for plain floats.
  std::string strMzCodec, strIntensityCodec;

  std::optional<std::string> Cv(const std::string& strAccession) const { return CvValue(Head(), strAccession); }
  bool Has(const std::string& strAccession) const { return Cv(strAccession).has_value(); }
  // The part before the precursors and arrays: the spectrum's own parameters and its scan.
  std::string Head() const {
    return strXml.substr(0, std::min(strXml.find("<precursorList"), strXml.find("<binaryDataArrayList")));
  }
  // The spectrum's own user parameters: those before its scan list.
  std::vector<SWrittenUserParam> UserParams() const { return TEST::UserParams(strXml.substr(0, strXml.find("<scanList"))); }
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
      // Exactly one compression term: plain, zlib, or a numpress codec alone or under zlib.
      int nCompressionTerms = 0;
      std::string strCodec;
      bool bZlib = false;
      for (const auto& [pszAccession, pszCodec, bWithZlib] :
           {std::tuple{"MS:1000576", "", false}, {"MS:1000574", "", true}, {"MS:1002312", "linear", false},
            {"MS:1002314", "slof", false}, {"MS:1002313", "pic", false}, {"MS:1002746", "linear", true},
            {"MS:1002748", "slof", true}, {"MS:1002747", "pic", true}}) {
        if (!CvValue(strArray, pszAccession)) continue;
        ++nCompressionTerms;
        strCodec = pszCodec;
        bZlib = bWithZlib;
      }
      EXPECT_EQ(nCompressionTerms, 1) << "one compression term per array";
      std::vector<double> vecValues;
      if (strCodec.empty()) {
        vecValues = DecodeArray(strBase64, bZlib, spectrum.nArrayLength);
      } else {
        std::vector<uint8_t> vecBytes = CBase64::Decode(strBase64).value_or(std::vector<uint8_t>{});
        if (bZlib && !vecBytes.empty()) {
          std::vector<uint8_t> vecOut(spectrum.nArrayLength * 9 + 64);
          uLongf nLength = static_cast<uLongf>(vecOut.size());
          EXPECT_EQ(uncompress(vecOut.data(), &nLength, vecBytes.data(), static_cast<uLong>(vecBytes.size())), Z_OK);
          vecOut.resize(nLength);
          vecBytes = std::move(vecOut);
        }
        if (!vecBytes.empty()) {
          vecValues = strCodec == "linear" ? CNumpress::DecodeLinear(vecBytes.data(), vecBytes.size())
                      : strCodec == "slof" ? CNumpress::DecodeSlof(vecBytes.data(), vecBytes.size())
                                           : CNumpress::DecodePic(vecBytes.data(), vecBytes.size());
        }
        (CvValue(strArray, "MS:1000514") ? spectrum.strMzCodec : spectrum.strIntensityCodec) = strCodec;
      }
      if (CvValue(strArray, "MS:1000514")) spectrum.vecMz = std::move(vecValues);
      else if (CvValue(strArray, "MS:1000515")) spectrum.vecIntensity = std::move(vecValues);
      else ADD_FAILURE() << "array of unknown kind";
    }
    vecSpectra.push_back(std::move(spectrum));
  }
  return vecSpectra;
}

// One <chromatogram> element of a written document; its arrays are never numpressed.
struct SWrittenChromatogram {
  size_t nOffset = 0;  // of its '<' in the document
  std::string strXml;
  std::string strId;
  size_t nArrayLength = 0;
  std::vector<double> vecTime, vecIntensity;
};

inline std::vector<SWrittenChromatogram> WrittenChromatograms(const std::string& strDocument) {
  std::vector<SWrittenChromatogram> vecChromatograms;
  for (size_t nAt = strDocument.find("<chromatogram "); nAt != std::string::npos;
       nAt = strDocument.find("<chromatogram ", nAt + 1)) {
    SWrittenChromatogram& chromatogram = vecChromatograms.emplace_back();
    chromatogram.nOffset = nAt;
    chromatogram.strXml = strDocument.substr(nAt, strDocument.find("</chromatogram>", nAt) - nAt);
    chromatogram.strId = AttributeValue(chromatogram.strXml, "id").value_or("");
    chromatogram.nArrayLength = std::stoul(AttributeValue(chromatogram.strXml, "defaultArrayLength").value_or("0"));
    const std::string& strXml = chromatogram.strXml;
    for (size_t n = strXml.find("<binaryDataArray "); n != std::string::npos; n = strXml.find("<binaryDataArray ", n + 1)) {
      const std::string strArray = strXml.substr(n, strXml.find("</binaryDataArray>", n) - n);
      const size_t nBinary = strArray.find("<binary>") + 8;
      const std::string strBase64 = strArray.substr(nBinary, strArray.find("</binary>") - nBinary);
      EXPECT_EQ(std::to_string(strBase64.size()), AttributeValue(strArray, "encodedLength").value_or(""));
      EXPECT_TRUE(CvValue(strArray, "MS:1000523")) << "64-bit floats";
      const bool bZlib = CvValue(strArray, "MS:1000574").has_value();
      EXPECT_NE(bZlib, CvValue(strArray, "MS:1000576").has_value()) << "one compression term";
      std::vector<double> vecValues = DecodeArray(strBase64, bZlib, chromatogram.nArrayLength);
      if (CvValue(strArray, "MS:1000595")) chromatogram.vecTime = std::move(vecValues);
      else if (CvValue(strArray, "MS:1000515")) chromatogram.vecIntensity = std::move(vecValues);
      else ADD_FAILURE() << "chromatogram array of unknown kind";
    }
  }
  return vecChromatograms;
}

// The arrays of every spectrum of an mzML file as any writer may encode them (32- or 64-bit
// floats, zlib or not), in document order: m/z first, intensities second.
struct SArrays {
  std::vector<double> vecMz, vecIntensity;
};
// Whether a piece of XML has a cvParam of this accession (other writers leave out empty values).
inline bool Has(const std::string& strXml, const std::string& strAccession) {
  return strXml.find("accession=\"" + strAccession + "\"") != std::string::npos;
}
inline std::vector<SArrays> ReadPlainArrays(const std::string& strDocument) {
  std::vector<SArrays> vecSpectra;
  for (size_t nAt = strDocument.find("<spectrum "); nAt != std::string::npos; nAt = strDocument.find("<spectrum ", nAt + 1)) {
    const std::string strXml = strDocument.substr(nAt, strDocument.find("</spectrum>", nAt) - nAt);
    SArrays& arrays = vecSpectra.emplace_back();
    for (size_t n = strXml.find("<binaryDataArray "); n != std::string::npos; n = strXml.find("<binaryDataArray ", n + 1)) {
      const std::string strArray = strXml.substr(n, strXml.find("</binaryDataArray>", n) - n);
      const size_t nBinary = strArray.find("<binary>") + 8;
      const auto bytes = CBase64::Decode(strArray.substr(nBinary, strArray.find("</binary>") - nBinary));
      EXPECT_TRUE(bytes.has_value());
      std::vector<uint8_t> vecRaw = bytes.value_or(std::vector<uint8_t>{});
      if (Has(strArray, "MS:1000574") && !vecRaw.empty()) {
        std::vector<uint8_t> vecOut(1 << 20);
        uLongf nLength = static_cast<uLongf>(vecOut.size());
        EXPECT_EQ(uncompress(vecOut.data(), &nLength, vecRaw.data(), static_cast<uLong>(vecRaw.size())), Z_OK);
        vecOut.resize(nLength);
        vecRaw = std::move(vecOut);
      } else {
        EXPECT_TRUE(Has(strArray, "MS:1000576")) << "not a plain array";
      }
      std::vector<double> vecValues;
      if (Has(strArray, "MS:1000521")) {
        for (size_t k = 0; k + 4 <= vecRaw.size(); k += 4) {
          float fValue = 0;
          std::memcpy(&fValue, vecRaw.data() + k, 4);
          vecValues.push_back(fValue);
        }
      } else {
        vecValues.resize(vecRaw.size() / 8);
        if (!vecValues.empty()) std::memcpy(vecValues.data(), vecRaw.data(), vecValues.size() * 8);
      }
      (Has(strArray, "MS:1000514") ? arrays.vecMz : arrays.vecIntensity) = std::move(vecValues);
    }
  }
  return vecSpectra;
}

// OpenMS's FileConverter reads a file and writes it again as a plain mzML (64-bit m/z, 32-bit
// intensities, no compression); returns whether it succeeded.
inline bool RunFileConverter(const std::string& strIn, const std::string& strOut) {
  return std::system(("FileConverter -in '" + strIn + "' -out '" + strOut + "' -no_progress > '" + strOut +
                      ".log' 2>&1").c_str()) == 0;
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
// Without bCount only the validations run (the counts stay unset).
inline SFileInfoVerdict RunFileInfo(const std::string& strPath, bool bCount = true) {
  SFileInfoVerdict verdict;
  const std::string strLog = strPath + ".fileinfo.txt";
  std::system(("FileInfo -in '" + strPath + "' -v > '" + strLog + "' 2>&1").c_str());
  verdict.strReport = ReadWholeFile(strLog);
  verdict.bSchemaValid = verdict.strReport.find("Success - the file is valid!") != std::string::npos;
  verdict.bSemanticallyValid = verdict.strReport.find("Success - the file is semantically valid!") != std::string::npos &&
                               verdict.strReport.find("Error") == std::string::npos;
  if (!bCount) {
    std::filesystem::remove(strLog);
    return verdict;
  }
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
