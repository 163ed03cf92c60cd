#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZENIT::EXPORT {
class IConvertProgress;
class CAnalysisReader;
struct SExportSpectrum;
}

namespace ZENIT::REPORT {

// What the page's header says about an analysis, as UTF-8 texts ready to show. Fields that
// could not be read carry the reason instead of a value.
struct SReportHeader {
  std::string strName;
  std::string strOperator;
  std::string strSample;
  std::string strMethod;
  std::string strAcquired;
  bool bIntact = false;      // every checksum of the container is good
  std::string strIntegrity;  // what checking the container found, in a line
};

// The m/z and intensity arrays of one spectrum as the page draws them, of equal length.
struct SPeaks {
  std::vector<double> vecMz;
  std::vector<double> vecIntensity;
};

// Everything the page shows of one analysis. The spectrum columns are parallel: entry i of each
// describes the spectrum numbered i + 1. The chromatogram values come from the line spectrum
// where a spectrum has one and from its profile otherwise, over every stored point, so they agree
// with the arrays the dump prints.
struct SReportAnalysis {
  SReportHeader header;
  std::vector<double> vecRetentionTime;      // seconds
  std::vector<int32_t> vecMsLevel;           // 1 for a full scan, n + 1 for n precursor stages
  std::vector<double> vecTotalIonCurrent;
  std::vector<double> vecBasePeakIntensity;
  std::vector<double> vecBasePeakMz;         // 0 for a spectrum without points
  std::vector<double> vecPrecursorMz;        // m/z of the last precursor stage; 0 for a full scan
  std::vector<SPeaks> vecLines;              // the line spectrum, empty where there is none; none
                                             // at all unless asked for
  std::vector<SPeaks> vecProfiles;           // downsampled profiles; empty unless asked for
  bool bProfiles = false;                    // whether profiles were gathered at all

  size_t Count() const noexcept { return vecRetentionTime.size(); }
  // Spectra per MS level.
  std::map<int32_t, int32_t> LevelCounts() const;
};

struct SReportOptions {
  bool bLines = true;            // keep the line spectra (what the page draws); a reader of the
                                 // columns alone keeps half a kilobyte a spectrum less
  bool bProfiles = false;        // gather profile spectra too (large)
  size_t nProfileBudget = 2000;  // points a downsampled profile may keep at most
};

// Reads every spectrum of the analysis through the access layer, telling pProgress (when given)
// how many there are and how far it has come. Throws EXPORT::CCannotOpenError when the analysis
// cannot be opened, std::runtime_error for a failure while reading.
SReportAnalysis GatherAnalysis(const std::string& strPath, const SReportHeader& header, const SReportOptions& options,
                               EXPORT::IConvertProgress* pProgress = nullptr);

// Reads the spectrum at nIndex (the next one: nIndex == analysis.Count()) and appends it to the
// columns, so that an analysis still being acquired grows as the report reads it whole. scratch
// holds the arrays between calls. Throws std::runtime_error for a failure while reading.
void AppendSpectrum(EXPORT::CAnalysisReader& reader, int32_t nIndex, const SReportOptions& options,
                    SReportAnalysis& analysis, EXPORT::SExportSpectrum& scratch);

}  // namespace ZENIT::REPORT
