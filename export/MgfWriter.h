#pragma once

#include <string>

#include "export/ExportSpectrum.h"
#include "export/OutputFile.h"

namespace ZENIT::EXPORT {

// Writes MS/MS spectra as Mascot generic format peak lists, one BEGIN IONS ... END IONS block
// per spectrum: a title naming the analysis and the spectrum ("run.7.7. File:"analysis.zel",
// NativeID:"scan=7"", the form other converters write), the scan number as SCANS, the
// retention time, the last precursor's m/z as PEPMASS (the ion the spectrum's fragments come
// from) and the points. Full scans have no precursor and are skipped. Values stored as 32-bit
// floats (precursors, line spectra) are written in the float's shortest form, others so that
// they read back as the same doubles (StoredNumberText.h).
class CMgfWriter {
public:
  // The analysis name (UTF-8, without a ".d" suffix) goes into every title; control characters
  // in it become spaces, since a block is made of lines.
  CMgfWriter(COutputFile& file, const std::string& strAnalysisName);

  // Returns whether the spectrum was written (false for a full scan).
  bool WriteSpectrum(const SExportSpectrum& spectrum);
  // The block WriteSpectrum writes, into strText (false, and strText empty, for a full scan).
  // Changes nothing in the writer, so threads may format spectra at once.
  bool FormatSpectrum(const SExportSpectrum& spectrum, std::string& strText) const;
  // Writes a block made by FormatSpectrum.
  void WriteFormatted(const std::string& strText) { m_file.Write(strText); }

private:
  COutputFile& m_file;
  std::string m_strRunName;
  std::string m_strText;  // reused by every spectrum
};

}  // namespace ZENIT::EXPORT
