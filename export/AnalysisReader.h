#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportSpectrum.h"

namespace ZENIT::CORVANEACCESS {
class IAnalysis;
class ISpectra;
}  // namespace ZENIT::CORVANEACCESS

namespace ZENIT::EXPORT {

// Which data of a spectrum to export: the line spectrum where the spectrum has one and its
// profile otherwise, or always the one kind (a spectrum without it is exported without points).
enum class EDataChoice { LineElseProfile, Line, Profile };

// The value of an acquisition parameter as the export writes it: a text (UTF-8) or a number.
struct SParameterValue {
  std::string strText;
  bool bNumber = false;
};

// The ion polarity a spectrum's acquisition parameters record (Unknown when they record none);
// throws what the access layer throws.
EPolarity ReadPolarity(CORVANEACCESS::ISpectra& spectra, int32_t nIndex);

// The failure of an analysis that cannot be opened at all; other failures while reading are
// std::runtime_error. Both carry the access layer's message.
class CCannotOpenError : public std::runtime_error {
public:
  // strReason: what the path is instead of an analysis (DescribeRefusal), may be empty.
  CCannotOpenError(const std::string& strMessage, std::string strReason)
      : std::runtime_error(strMessage), m_strReason(std::move(strReason)) {}
  const std::string& GetReason() const noexcept { return m_strReason; }

private:
  std::string m_strReason;
};

// One analysis read through the access layer, with the layer's exceptions turned into
// std::runtime_error. Each object opens the analysis for itself, so objects on different threads
// share nothing. The number of spectra is read at opening: a running acquisition is exported as
// far as it had come then, unless Refresh counts again.
class CAnalysisReader {
public:
  explicit CAnalysisReader(const std::string& strPath);
  ~CAnalysisReader();
  CAnalysisReader(const CAnalysisReader&) = delete;
  CAnalysisReader& operator=(const CAnalysisReader&) = delete;

  int32_t GetSpectrumCount() const noexcept { return m_nSpectra; }
  // Counts again through the access layer, taking in the spectra a running acquisition has
  // written completely since; returns the new count.
  int32_t Refresh();
  // The analysis name (the directory's name, as the command line spelt it) as UTF-8.
  std::string GetAnalysisName();
  // Seconds since 1970-01-01 UTC.
  int64_t GetAcquisitionTime();

  // The operator, sample and method names as UTF-8, each nullopt when the analysis records it
  // empty or not readably (an analysis whose method record is damaged still converts; its file
  // just names no method).
  std::optional<std::string> GetOperatorName();
  std::optional<std::string> GetSampleName();
  std::optional<std::string> GetMethodName();

  // 1 for a full scan, n + 1 for a spectrum of n precursor stages.
  int32_t GetMsLevel(int32_t nIndex);
  // Seconds from the start of the acquisition.
  double GetRetentionTime(int32_t nIndex);
  // The m/z of each precursor stage, in stored order (none for a full scan).
  std::vector<double> GetPrecursors(int32_t nIndex);
  // Whether the spectrum has a line spectrum (reads it).
  bool HasLineData(int32_t nIndex);
  // The value of a parameter of the spectrum, by its display name, if the spectrum has it.
  std::optional<SParameterValue> GetParameter(int32_t nIndex, const std::string& strName);

  // Fills the spectrum: position, level, retention time, precursors, polarity and the chosen
  // data. Returns false when the spectrum has none of the data asked for (its arrays are then
  // empty).
  bool Read(int32_t nIndex, EDataChoice eChoice, SExportSpectrum& spectrum);

private:
  template <class TOperation>
  decltype(auto) Call(TOperation&& operation);

  std::string m_strPath;
  CORVANEACCESS::IAnalysis* m_pAnalysis = nullptr;
  CORVANEACCESS::ISpectra* m_pSpectra = nullptr;
  int32_t m_nSpectra = 0;
};

}  // namespace ZENIT::EXPORT
