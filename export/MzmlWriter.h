#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/AnalysisReader.h"
#include "export/ExportConstants.h"
#include "export/ExportSpectrum.h"
#include "export/Numpress.h"
#include "export/OutputFile.h"
#include "export/SourceFile.h"

namespace ZENIT::EXPORT {

// What the analysis records about itself, gathered once before the spectra are written; the
// header states what is there. Texts are UTF-8.
struct SAnalysisMetadata {
  std::optional<SSourceFile> source;  // the analysis file
  std::optional<std::string> strOperator;
  std::optional<std::string> strSample;
  std::optional<std::string> strMethod;
};

// What the mzML header says about the run before its spectra follow.
struct SMzmlRun {
  std::string strRunId;                    // any text; made into an XML id
  std::optional<int64_t> nStartTime;       // acquisition start, seconds since 1970-01-01 UTC
  std::optional<SParameterValue> instrument;  // the analysis' "Instrument" parameter
  int32_t nSpectra = 0;                    // exactly the number of spectra that will be written
  bool bHasMs1 = false;                    // whether full scans are among them
  bool bHasMsn = false;                    // whether MS/MS spectra are among them
  bool bHasCentroid = false;               // whether line data is among them
  bool bHasProfile = false;                // whether profile data is among them
  SAnalysisMetadata metadata;
};

struct SMzmlOptions {
  bool bIndexed = false;  // indexedmzML: spectrum offsets and the file's SHA-1 after the document
  bool bZlib = true;      // arrays zlib-compressed before Base64 (after numpress, if any)
  ENumpress eMzNumpress = ENumpress::None;         // None or Linear
  ENumpress eIntensityNumpress = ENumpress::None;  // None, Slof or Pic
};

// Writes one mzML 1.1.0 document to a file as a stream: the header at construction, then each
// spectrum as it comes, then on Finish the total ion current and base peak chromatograms of the
// spectra written, the end and the index. Nothing of a spectrum is kept after it is written
// except its time, total and base peak intensity (for the chromatograms) and, for the index, its
// offset. The spectrum count is part of the header, so Finish refuses a document that got a
// different number of spectra. A document without spectra still has both chromatograms (without
// points), which also give its index an entry.
class CMzmlWriter {
public:
  CMzmlWriter(COutputFile& file, const SMzmlOptions& options, const SMzmlRun& run);

  // One spectrum's element as text: made by FormatSpectrum on any thread, written by
  // WriteFormatted in list order. Reused from spectrum to spectrum, it keeps its buffers.
  struct SSpectrumText {
    std::string strText;
    std::vector<uint8_t> vecBytes;     // the encoded arrays, before Base64
    std::vector<uint8_t> vecNumpress;  // an array in numpress form, before zlib
    int32_t nArraysWithoutNumpress = 0;  // arrays the codec asked for could not store
    size_t nElementOffset = 0;      // where the <spectrum> element starts in strText
    int32_t nOrdinal = 0;           // its place in the spectrum list, from 0
    int32_t nIndex = 0;             // its place in the analysis
    // The spectrum's point in the chromatograms.
    double dRetentionTime = 0.0;
    double dTotalIonCurrent = 0.0;
    double dBasePeakIntensity = 0.0;
  };

  void WriteSpectrum(const SExportSpectrum& spectrum);
  // Formats the spectrum as the list's nOrdinal-th (from 0). Changes nothing in the writer, so
  // threads may format spectra at once.
  void FormatSpectrum(const SExportSpectrum& spectrum, int32_t nOrdinal, SSpectrumText& text) const;
  // Writes a formatted spectrum, which must be the next of the list.
  void WriteFormatted(const SSpectrumText& text);
  void Finish();

  // Arrays written without the numpress codec asked for, as it could not store one of their
  // values (they are written as plain 64-bit floats instead).
  int64_t GetArraysWithoutNumpress() const noexcept { return m_nArraysWithoutNumpress; }

  // Pelidor's version, as the software list gives it.
  static const char* SoftwareVersion() noexcept;

private:
  struct SIndexEntry {
    uint64_t nOffset;
    int32_t nIndex;
  };
  struct SChromatogramPoints {
    std::vector<double> vecTime;  // seconds
    std::vector<double> vecTotalIonCurrent;
    std::vector<double> vecBasePeakIntensity;
  };

  void WriteHeader(const SMzmlRun& run);
  void AppendBinaryArray(SSpectrumText& text, const std::vector<double>& vecValues, ENumpress eNumpress,
                         const SCvTerm& arrayTerm, const SCvTerm& unit) const;
  void WriteChromatograms();
  void WriteIndex();

  COutputFile& m_file;
  SMzmlOptions m_options;
  int32_t m_nExpected;
  int32_t m_nWritten = 0;
  int64_t m_nArraysWithoutNumpress = 0;
  std::vector<SIndexEntry> m_vecIndex;
  SChromatogramPoints m_chromatograms;
  struct SChromatogramEntry {
    std::string_view svId;
    uint64_t nOffset;  // of the element's '<'
  };
  std::vector<SChromatogramEntry> m_vecChromatogramIndex;
  // Scratch space reused by the header, the index and every spectrum written by WriteSpectrum.
  std::string m_strText;
  SSpectrumText m_spectrumText;
};

}  // namespace ZENIT::EXPORT
