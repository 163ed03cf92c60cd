/*
 * Builds one spectrum's JSON object by string concatenation from the analysis columns at nIndex.
 * Each floating value goes through AppendNumber, which writes its shortest form.
 */
#include "watch/SpectrumLine.h"

#include <charconv>
#include <cmath>

#include "platform/StdCompat.h"

namespace ZENIT::WATCH {

namespace {

void AppendNumber(std::string& str, double d) {
  // JSON has no NaN or infinity, so any non-finite value is written as null instead of a number.
  if (!std::isfinite(d)) {
    str += "null";
    return;
  }
  char sz[32];
  const auto result = PLATFORM::ShortestChars(sz, sz + sizeof sz, d);
  str.append(sz, result.ptr);
}

}  // namespace

std::string SpectrumLine(const REPORT::SReportAnalysis& analysis, size_t nIndex) {
  std::string str = "{\"index\":" + std::to_string(nIndex);
  // scan is the index plus one, so index 0 is scan 1.
  str += ",\"scan\":" + std::to_string(nIndex + 1);
  str += ",\"ms_level\":" + std::to_string(analysis.vecMsLevel[nIndex]);
  str += ",\"rt\":";
  AppendNumber(str, analysis.vecRetentionTime[nIndex]);
  str += ",\"tic\":";
  AppendNumber(str, analysis.vecTotalIonCurrent[nIndex]);
  str += ",\"base_peak_mz\":";
  AppendNumber(str, analysis.vecBasePeakMz[nIndex]);
  str += ",\"base_peak_intensity\":";
  AppendNumber(str, analysis.vecBasePeakIntensity[nIndex]);
  str += '}';
  return str;
}

}  // namespace ZENIT::WATCH
