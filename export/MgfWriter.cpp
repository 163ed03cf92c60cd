#include "export/MgfWriter.h"

#include <stdexcept>

#include "export/ExportConstants.h"
#include "export/StoredNumberText.h"
#include "export/XmlText.h"

namespace ZENIT::EXPORT {

CMgfWriter::CMgfWriter(COutputFile& file, const std::string& strAnalysisName) : m_file(file) {
  std::string strRun = strAnalysisName;
  const size_t nSuffix = ANALYSIS_DIRECTORY_SUFFIX.size();
  if (strRun.size() > nSuffix && (strRun.ends_with(".d") || strRun.ends_with(".D"))) strRun.resize(strRun.size() - nSuffix);
  for (char c : strRun) m_strRunName += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
}

bool CMgfWriter::WriteSpectrum(const SExportSpectrum& spectrum) {
  if (!FormatSpectrum(spectrum, m_strText)) return false;
  m_file.Write(m_strText);
  return true;
}

bool CMgfWriter::FormatSpectrum(const SExportSpectrum& spectrum, std::string& strText) const {
  std::string& s = strText;
  s.clear();
  if (spectrum.vecPrecursors.empty()) return false;
  if (spectrum.vecMz.size() != spectrum.vecIntensity.size())
    throw std::runtime_error("spectrum " + std::to_string(int64_t{spectrum.nIndex} + 1) +
                             " has different numbers of masses and intensities");
  // The title convention search engines and their tools parse: run.scan.scan.charge (no charge
  // is recorded, so it stays empty), then the source file and the spectrum's native id.
  const std::string strScan = std::to_string(int64_t{spectrum.nIndex} + 1);
  s += "BEGIN IONS\nTITLE=";
  s += m_strRunName;
  s += '.';
  s += strScan;
  s += '.';
  s += strScan;
  s += ". File:\"";
  s += MGF_SOURCE_FILE_NAME;
  s += "\", NativeID:\"";
  s += SPECTRUM_ID_PREFIX;
  s += strScan;
  s += '"';
  // The scan number on a line of its own, as search engines report it back.
  s += "\nSCANS=";
  s += strScan;
  s += "\nRTINSECONDS=";
  AppendDouble(s, spectrum.dRetentionTime);
  // Analyses record neither the precursor's intensity nor its charge, so PEPMASS is the m/z
  // alone and no CHARGE line claims what is not known (engines then try the usual charges).
  s += "\nPEPMASS=";
  AppendStoredFloat(s, spectrum.vecPrecursors.back());
  s += '\n';
  // Line spectra are stored as floats; profile masses follow from the calibration as doubles.
  void (*const appendValue)(std::string&, double) = spectrum.bCentroid ? AppendStoredFloat : AppendDouble;
  for (size_t i = 0; i < spectrum.vecMz.size(); ++i) {
    appendValue(s, spectrum.vecMz[i]);
    s += ' ';
    appendValue(s, spectrum.vecIntensity[i]);
    s += '\n';
  }
  s += "END IONS\n\n";
  return true;
}

}  // namespace ZENIT::EXPORT
