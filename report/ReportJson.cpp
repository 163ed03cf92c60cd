/*
 * Streams the report data as compact JSON through a caller's write function. CJsonOut collects
 * text in a buffer, hands the buffer to FnWrite when it reaches FLUSH_SIZE and on Flush, and
 * formats numbers rounded for display. WriteHeader and WriteColumns write the parts of one
 * analysis and are shared by the whole-report writer and the two partial writers. Every writer
 * ends with Flush, because the destructor does not hand on what is left in the buffer.
 */
#include "report/ReportJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "platform/StdCompat.h"

namespace ZENIT::REPORT {

namespace {

// Decimals kept of m/z values and retention times, significant digits kept of intensities: more
// than a screen can show and few enough to keep a page of thousands of spectra small.
constexpr int MZ_DECIMALS = 4;
// Also used for the base peak intensity and total ion current columns.
constexpr int INTENSITY_DIGITS = 6;
// The buffer is handed on once it is this large.
constexpr size_t FLUSH_SIZE = 1 << 20;

// Holds FnWrite by reference, so the function object must outlive the writer.
class CJsonOut {
public:
  explicit CJsonOut(const FnWrite& fnWrite) : m_fnWrite(fnWrite) {}
  ~CJsonOut() = default;

  void Raw(std::string_view sv) {
    m_strBuffer += sv;
    // The buffer is handed on whole once it reaches 1 << 20 = 1048576 bytes, so a single piece can
    // be somewhat larger than that.
    if (m_strBuffer.size() >= FLUSH_SIZE) Flush();
  }
  void Flush() {
    if (!m_strBuffer.empty()) m_fnWrite(m_strBuffer);
    m_strBuffer.clear();
  }

  void Key(std::string_view svKey) {
    Raw(ScriptSafeJsonString(svKey));
    Raw(":");
  }
  void String(std::string_view sv) { Raw(ScriptSafeJsonString(sv)); }
  void Integer(long long n) { Raw(std::to_string(n)); }

  // Fixed decimals with the trailing zeros dropped ("12.5", "3").
  void Fixed(double d, int nDecimals) {
    if (!std::isfinite(d)) return Raw("null");
    char sz[64];
    const auto result = PLATFORM::FixedChars(sz, sz + sizeof sz, d, nDecimals);
    std::string_view sv(sz, result.ptr - sz);
    if (sv.find('.') != std::string_view::npos) {
      while (sv.back() == '0') sv.remove_suffix(1);
      if (sv.back() == '.') sv.remove_suffix(1);
    }
    if (sv == "-0") sv = "0";
    Raw(sv);
  }
  // The digit count is handed to PLATFORM::GeneralChars; NaN and infinities become null, as in
  // Fixed.
  void Significant(double d, int nDigits) {
    if (!std::isfinite(d)) return Raw("null");
    char sz[64];
    const auto result = PLATFORM::GeneralChars(sz, sz + sizeof sz, d, nDigits);
    Raw(std::string_view(sz, result.ptr - sz));
  }

  // Writes the elements comma-separated inside brackets, formatting each one through fnValue; the
  // vector overload below forwards here as a span.
  template <class T, class F>
  void Array(std::span<const T> vec, F&& fnValue) {
    Raw("[");
    for (size_t i = 0; i < vec.size(); ++i) {
      if (i) Raw(",");
      fnValue(vec[i]);
    }
    Raw("]");
  }
  template <class T, class F>
  void Array(const std::vector<T>& vec, F&& fnValue) {
    Array(std::span<const T>(vec), std::forward<F>(fnValue));
  }

  void MzArray(std::span<const double> vec) {
    Array(vec, [&](double d) { Fixed(d, MZ_DECIMALS); });
  }
  void IntensityArray(std::span<const double> vec) {
    Array(vec, [&](double d) { Significant(d, INTENSITY_DIGITS); });
  }
  // A spectrum's points as [[m/z...],[intensity...]], or null without any.
  void Peaks(const SPeaks& peaks) {
    // A spectrum without m/z values is written as null rather than two empty arrays; the intensity
    // array is written as is.
    if (peaks.vecMz.empty()) return Raw("null");
    Raw("[");
    MzArray(peaks.vecMz);
    Raw(",");
    IntensityArray(peaks.vecIntensity);
    Raw("]");
  }

private:
  const FnWrite& m_fnWrite;
  std::string m_strBuffer;
};

// Writes the six texts in a fixed order, then "intact", then "levels". Level numbers become string
// keys because JSON keys must be strings; they come out in the map's ascending integer order.
void WriteHeader(CJsonOut& json, const SReportAnalysis& analysis) {
  const SReportHeader& header = analysis.header;
  json.Raw("{");
  // Holds pointers, so the header's strings are not copied.
  const std::pair<const char*, const std::string*> texts[] = {
      {"name", &header.strName},         {"operator", &header.strOperator}, {"sample", &header.strSample},
      {"method", &header.strMethod},     {"acquired", &header.strAcquired}, {"integrity", &header.strIntegrity}};
  for (const auto& [pszKey, pstrValue] : texts) {
    json.Key(pszKey);
    json.String(*pstrValue);
    json.Raw(",");
  }
  json.Key("intact");
  json.Raw(header.bIntact ? "true" : "false");
  json.Raw(",");
  json.Key("levels");
  json.Raw("{");
  bool bFirst = true;
  for (const auto& [nLevel, nSpectra] : analysis.LevelCounts()) {
    if (!bFirst) json.Raw(",");
    bFirst = false;
    json.Key(std::to_string(nLevel));
    json.Integer(nSpectra);
  }
  json.Raw("}}");
}

// The spectrum columns of entries [nFirst, nLast), each a key of the object being written.
void WriteColumns(CJsonOut& json, const SReportAnalysis& analysis, size_t nFirst, size_t nLast) {
  // Requires nFirst <= nLast and every sliced column to hold at least nLast entries, since subspan
  // is not checked; WriteSpectraJson clamps the range before calling.
  const size_t nCount = nLast - nFirst;
  auto slice = [&](const auto& vec) { return std::span(vec).subspan(nFirst, nCount); };
  json.Key("rt");
  // Retention times share the four decimals of m/z.
  json.Array(slice(analysis.vecRetentionTime), [&](double d) { json.Fixed(d, MZ_DECIMALS); });
  json.Raw(",");
  json.Key("level");
  json.Array(slice(analysis.vecMsLevel), [&](int32_t n) { json.Integer(n); });
  json.Raw(",");
  json.Key("tic");
  json.IntensityArray(slice(analysis.vecTotalIonCurrent));
  json.Raw(",");
  json.Key("bpi");
  json.IntensityArray(slice(analysis.vecBasePeakIntensity));
  json.Raw(",");
  json.Key("bpmz");
  json.MzArray(slice(analysis.vecBasePeakMz));
  json.Raw(",");
  json.Key("precursor");
  json.MzArray(slice(analysis.vecPrecursorMz));
  json.Raw(",");
  json.Key("lines");
  json.Array(slice(analysis.vecLines), [&](const SPeaks& peaks) { json.Peaks(peaks); });
  json.Raw(",");
  json.Key("profiles");
  // "profiles" is null when profiles were never gathered; when they were gathered, a spectrum
  // without one is a null inside the array.
  if (analysis.bProfiles)
    json.Array(slice(analysis.vecProfiles), [&](const SPeaks& peaks) { json.Peaks(peaks); });
  else
    json.Raw("null");
}

void WriteAnalysis(CJsonOut& json, const SReportAnalysis& analysis) {
  json.Raw("{");
  json.Key("header");
  WriteHeader(json, analysis);
  json.Raw(",");
  WriteColumns(json, analysis, 0, analysis.Count());
  json.Raw("}");
}

}  // namespace

std::string ScriptSafeJsonString(std::string_view svUtf8) {
  std::string strOut;
  strOut.reserve(svUtf8.size() + 2);
  strOut += '"';
  for (const char c : svUtf8) {
    const auto uc = static_cast<unsigned char>(c);
    switch (c) {
      case '"': strOut += "\\\""; break;
      case '\\': strOut += "\\\\"; break;
      case '\n': strOut += "\\n"; break;
      case '\r': strOut += "\\r"; break;
      case '\t': strOut += "\\t"; break;
      // The HTML parser ends a script element at "</script" and changes state at "<!--", before
      // any JSON is read: no such sequence may appear in the element's text.
      case '<':
      case '>':
      case '&': {
        char sz[8];
        std::snprintf(sz, sizeof sz, "\\u%04x", uc);
        strOut += sz;
        break;
      }
      default:
        if (uc < 0x20) {
          char sz[8];
          std::snprintf(sz, sizeof sz, "\\u%04x", uc);
          strOut += sz;
        } else {
          strOut += c;
        }
    }
  }
  strOut += '"';
  return strOut;
}

void WriteReportJson(const std::vector<SReportAnalysis>& vecAnalyses, const FnWrite& fnWrite) {
  CJsonOut json(fnWrite);
  json.Raw("{");
  json.Key("analyses");
  json.Array(vecAnalyses, [&](const SReportAnalysis& analysis) { WriteAnalysis(json, analysis); });
  json.Raw("}");
  json.Flush();
}

void WriteHeaderJson(const SReportAnalysis& analysis, const FnWrite& fnWrite) {
  CJsonOut json(fnWrite);
  WriteHeader(json, analysis);
  json.Flush();
}

void WriteSpectraJson(const SReportAnalysis& analysis, size_t nFirst, size_t nLast, const FnWrite& fnWrite) {
  // Example: for an analysis of 10 spectra, nFirst 12 and nLast 20 become 10 and 10, giving
  // "first":10 and empty arrays.
  nLast = std::min(nLast, analysis.Count());
  nFirst = std::min(nFirst, nLast);
  CJsonOut json(fnWrite);
  json.Raw("{");
  json.Key("first");
  json.Integer(static_cast<long long>(nFirst));
  json.Raw(",");
  WriteColumns(json, analysis, nFirst, nLast);
  json.Raw("}");
  json.Flush();
}

}  // namespace ZENIT::REPORT
