#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "VUDA/VUDAGeneric/Parameter.h"
#include "access/AccessInterfaces.h"
#include "export/ExportSpectrum.h"
#include "inspect/VariableTables.h"
#include "query/SpectrumSelection.h"

namespace ZENIT::PYTHON {

// The descriptive values of one spectrum, read together.
struct SSpectrumHeader {
  int32_t nMsLevel = 0;  // 1 for a full scan, n + 1 after n precursor stages
  double dRetentionTime = 0.0;
  std::vector<double> vecPrecursors;
};

// One acquisition parameter as the access layer filters it: a number or a text (UTF-8).
struct SParameterEntry {
  std::string strGroup;
  std::string strName;
  bool bNumber = false;
  double dNumber = 0.0;
  std::string strText;
};

// The spectra of an analysis as flat arrays: spectrum k of the selection is
// vecMz[vecOffsets[k]:vecOffsets[k+1]] and came from position vecIndex[k].
struct SPeakArrays {
  std::vector<double> vecMz;
  std::vector<double> vecIntensity;
  std::vector<int64_t> vecOffsets;
  std::vector<int64_t> vecIndex;
};

// One row per spectrum: the descriptive values and the figures of one kind of data.
struct SSpectraTable {
  std::vector<int64_t> vecIndex;
  std::vector<int64_t> vecMsLevel;
  std::vector<double> vecRetentionTime;
  std::vector<double> vecPrecursor;  // the first, NaN for none
  // Every spectrum's precursors, flat: spectrum i's are [vecPrecursorOffsets[i], [i + 1]).
  std::vector<double> vecPrecursors;
  std::vector<int64_t> vecPrecursorOffsets;
  std::vector<int8_t> vecPolarity;  // 1 positive, -1 negative, 0 not recorded
  std::vector<int64_t> vecPoints;
  std::vector<double> vecTic;
  std::vector<double> vecBasePeakMz;         // NaN without points
  std::vector<double> vecBasePeakIntensity;  // NaN without points
};

// An analysis opened through the access layer, as the extension module holds it. Every member
// may be called without the interpreter lock: a mutex keeps calls from several threads on one
// object in order (each thread is meant to have its own object; sharing one must still be safe),
// and close() waits for a read under way. After close() every call but IsClosed and Close
// throws CClosedError. Failures of the access layer propagate as its own exceptions.
class CPyAnalysis {
public:
  explicit CPyAnalysis(const std::string& strPath);
  ~CPyAnalysis();
  CPyAnalysis(const CPyAnalysis&) = delete;
  CPyAnalysis& operator=(const CPyAnalysis&) = delete;

  const std::string& Path() const noexcept { return m_strPath; }
  void Close();
  bool IsClosed();

  // The count as the analysis was opened or last refreshed; Refresh counts again.
  int32_t Count();
  int32_t Refresh();

  std::string Name();
  std::string Operator();
  std::string Sample();
  std::string Method();
  // The stored acquisition time: seconds since 1970 UTC and the stored zone offset in minutes.
  // The access layer's value is their sum; clients of Python want the two apart.
  std::pair<int64_t, int32_t> AcquisitionTime();

  SSpectrumHeader Header(int32_t nIndex);
  // False when the spectrum has no data of that kind (the arrays are then empty).
  bool ReadXY(int nMode, int32_t nIndex, std::vector<double>& vecMz, std::vector<double>& vecIntensity);
  std::vector<SParameterEntry> Parameters(int32_t nIndex);
  std::vector<VUDA::CParameter> Variables(int32_t nIndex);

  // Every spectrum of the level (all when nMsLevel is 0) in one pass.
  SPeakArrays Peaks(int nMode, int32_t nMsLevel);
  SSpectraTable Table(int nMode);
  // The same of the spectra at the indices, in the order given.
  SPeakArrays PeaksAt(int nMode, const std::vector<int32_t>& vecIndices);
  SSpectraTable TableAt(int nMode, const std::vector<int32_t>& vecIndices);

  // The indices the selection keeps of the spectra counted, in increasing order.
  std::vector<int32_t> Select(const QUERY::SSpectrumSelection& selection);
  // The spectrum whose retention time is nearest to dSeconds (the first of equally near ones),
  // among those of level nMsLevel (every level when 0); -1 when there is none.
  int32_t Nearest(double dSeconds, int32_t nMsLevel);
  // The path, for queries that open the analysis on workers of their own; throws CClosedError
  // once the analysis is closed.
  std::string OpenPath();

private:
  SPeakArrays ReadPeaks(int nMode, const std::vector<int32_t>* pIndices);
  SSpectraTable ReadTable(int nMode, const std::vector<int32_t>* pIndices);

  // Holds the lock and checks that the analysis is open; throws CClosedError otherwise.
  std::unique_lock<std::mutex> Lock();
  void CheckIndex(int32_t nIndex) const;

  std::string m_strPath;
  std::mutex m_mutex;
  CORVANEACCESS::IAnalysis* m_pAnalysis = nullptr;
  CORVANEACCESS::ISpectra* m_pSpectra = nullptr;
  int32_t m_nCount = 0;
  // Opened on first use and again after a refresh, so that it knows every counted spectrum.
  std::optional<PELIDOR::CVariableTables> m_oVariables;
};

// A closed analysis used again.
// A path that holds no analysis to open, in the words the command line uses for it
// (DescribeRefusal): raised as NoAnalysisError in place of the access layer's fixed message.
class CRefusedPathError : public std::runtime_error {
public:
  CRefusedPathError(const std::string& strReason, std::string strPath)
      : std::runtime_error(strReason), m_strPath(std::move(strPath)) {}
  const std::string& GetPath() const noexcept { return m_strPath; }

private:
  std::string m_strPath;
};

class CClosedError : public std::exception {
public:
  const char* what() const noexcept override { return "I/O operation on a closed analysis"; }
};

// The C++ floor of the benchmark: opens the analysis and reads every spectrum's profile and line
// arrays through the access layer, as a C++ client would. Returns the number of points read.
int64_t ReadAllThroughAccess(const std::string& strPath);

}  // namespace ZENIT::PYTHON
