#pragma once
// The access layer as its clients (the automation server, the command-line tool) see it: an
// analysis opened by the path of its directory, its spectra addressed by a 0-based index, and
// the acquisition parameters of a spectrum. Every operation either returns or raises one of the
// exceptions of RIXOExceptions.h; nothing else escapes. Texts are 8-bit ANSI strings.

#include <cstdint>
#include <string>
#include <vector>

#include "access/AccessExport.h"
#include "access/RIXOExceptions.h"

namespace ZENIT::CORVANEACCESS {

/// One acquisition parameter of a spectrum: a number (type 1) or a text (type 2), with its display
/// name and group. Made with new by the spectra object; whoever holds the pointer last deletes it.
class PELIDOR_ACCESS_API ISingleParameter {
public:
  virtual ~ISingleParameter() = default;
  /// Type 1: writes the number and returns true. Type 2: false, the value untouched.
  virtual bool GetDoubleValue(double& dValue) = 0;
  /// Type 2: writes the text and returns true. Type 1: false, the value untouched.
  virtual bool GetStringValue(std::string& strValue) = 0;
  virtual int32_t GetType() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetGroupName() = 0;
};

/// The spectra of one analysis. Every per-spectrum operation refuses an index outside
/// 0 <= index < the count that GetNumberOfSpectra last returned, answering its default instead
/// (false, -1, 0.0, an empty list): until the count has been asked for once, every index is
/// refused.
class PELIDOR_ACCESS_API ISpectra {
public:
  virtual ~ISpectra() = default;
  /// Counts again, so spectra that a running acquisition has added since are included.
  virtual int32_t GetNumberOfSpectra() = 0;
  /// Mode 1 the stored line spectrum, mode 2 the profile spectrum: fills x with masses and y with
  /// intensities and returns true. False, with x and y untouched, for another mode, a refused
  /// index, or a spectrum without data of that kind; failures below are never raised here.
  virtual bool GetXYValuesForSpectrum(int nMode, int nIndex, std::vector<double>* pX,
                                      std::vector<double>* pY) = 0;
  /// Instrument type, ion polarity, ion source type and mass range mode, as far as the spectrum
  /// records them with a number or text value, in stored order. The caller owns the objects.
  virtual std::vector<ISingleParameter*> GetSpectrumParameters(int nIndex) = 0;
  /// The number of precursor stages: 0 for a full scan, 1 for MS/MS, n for MS^(n+1).
  virtual int32_t GetMSMSLevel(int nIndex) = 0;
  /// The precursor masses in stored order.
  virtual std::vector<double> GetParents(int nIndex) = 0;
  /// Seconds.
  virtual double GetRetentionTime(int nIndex) = 0;
};

/// An open analysis and its descriptive fields. Each getter reads anew; a spectra object it hands
/// out is independent of it and of every other one, and stays usable after the analysis object
/// has been destroyed.
class PELIDOR_ACCESS_API IAnalysis {
public:
  virtual ~IAnalysis() = default;
  /// The name of the analysis directory.
  virtual std::string GetAnalysisName() = 0;
  virtual std::string GetOperatorName() = 0;
  /// Seconds since 1970-01-01 00:00:00 of the stored acquisition time, shifted by its stored zone
  /// value. Never raises for a failure below; only the unexpected exception can arise.
  virtual int32_t GetAnalysisDateTime() = 0;
  virtual std::string GetSampleName() = 0;
  virtual std::string GetMethodName() = 0;
  /// A new spectra object owned by the caller; give it back with ReleaseSpectraInterface.
  virtual ISpectra* GetSpectraInterface() = 0;
  /// Destroys a spectra object; null is ignored.
  virtual void ReleaseSpectraInterface(ISpectra* pSpectra) = 0;
};

/// Opens the analysis of a directory. Raises kind 0 when the directory holds no analysis, kinds 1
/// and 2 when its file cannot be read, kind 3 for anything else; nothing is leaked then.
PELIDOR_ACCESS_API IAnalysis* CreateAnalysisAccess(const std::string& strPath);
/// Destroys an analysis made by CreateAnalysisAccess; null is ignored.
PELIDOR_ACCESS_API void DestroyAnalysisAccess(IAnalysis* pAnalysis);

}  // namespace ZENIT::CORVANEACCESS
