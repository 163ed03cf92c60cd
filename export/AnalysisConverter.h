#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "export/AnalysisReader.h"
#include "export/IntensityFilter.h"
#include "export/Numpress.h"
#include "query/SpectrumSelection.h"

namespace ZENIT::EXPORT {

// Parquet is not written here: the command line hands it to the Python package's writer.
enum class EFormat { Mzml, Mgf, Parquet };

struct SConvertOptions {
  EFormat eFormat = EFormat::Mzml;
  // mzML only. Indexed and uncompressed by default: search engines refuse a file without an index
  // (Comet) or with zlib-compressed arrays (X!Tandem as Debian ships it).
  bool bIndexed = true;
  bool bZlib = false;
  EDataChoice eData = EDataChoice::LineElseProfile;
  // The spectra to export (MS levels, scan numbers, retention times; every spectrum when
  // empty). MGF takes the MS/MS spectra among them.
  QUERY::SSpectrumSelection selection;
  bool bGzip = false;
  ENumpress eMzNumpress = ENumpress::None;         // mzML only: None or Linear
  ENumpress eIntensityNumpress = ENumpress::None;  // mzML only: None, Slof or Pic
  bool bParameters = false;  // mzML only: every acquisition parameter of each spectrum
  SIntensityFilters filters;  // points left out of the written arrays
  // Threads that read and encode the spectra of one analysis (the file is written in spectrum
  // order whatever the number); 0 lets RunConversions share the cores among the files at once.
  int nThreads = 1;
};

// Told how conversions advance. Conversions running on several threads call it at once.
class IConvertProgress {
public:
  virtual ~IConvertProgress() = default;
  // A conversion has found how many spectra it will go through.
  virtual void AddSpectra(int64_t nSpectra) = 0;
  virtual void SpectraDone(int64_t nSpectra) = 0;
  virtual void FileDone() = 0;
};

struct SConversionResult {
  int32_t nSpectraWritten = 0;
  // Spectra that had none of the data asked for and were written without points: the access
  // layer cannot tell a spectrum without such data from one whose data cannot be read.
  int32_t nSpectraWithoutData = 0;
  // Arrays written as plain 64-bit floats because the numpress codec asked for cannot store one
  // of their values (negative intensities, for instance).
  int64_t nArraysWithoutNumpress = 0;
};

// Converts one analysis into one mzML or MGF file. A survey pass first picks the spectra to
// write and, for mzML, reads what the header must state (the count, MS levels and
// representations of the spectra to come, the instrument). Then the spectra stream through: read
// and encoded on nThreads workers, each with its own reader, and written in spectrum order, a
// few spectra per worker in memory at any time. The output is the same for every number of
// threads. On failure the output
// path is left as it was and the exception (CCannotOpenError when the analysis cannot be opened,
// std::runtime_error otherwise) propagates.
class CAnalysisConverter {
public:
  explicit CAnalysisConverter(const SConvertOptions& options) : m_options(options) {}

  SConversionResult Convert(const std::string& strInput, const std::string& strOutput,
                            IConvertProgress* pProgress = nullptr) const;

private:
  bool IsSelected(CAnalysisReader& reader, int32_t nIndex, int32_t nMsLevel) const;

  SConvertOptions m_options;
};

}  // namespace ZENIT::EXPORT
