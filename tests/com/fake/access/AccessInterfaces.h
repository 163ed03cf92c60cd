#pragma once
// Stand-in for the access layer's public declarations, exactly the part the automation server
// uses: the three interfaces, the exception family and the two functions that create and
// destroy an analysis. The declarations follow the access layer's contract so that the server
// compiles unchanged against either.

#include <cstdint>
#include <string>
#include <vector>

namespace ZENIT::CORVANEACCESS {

class ISingleParameter {
public:
  virtual ~ISingleParameter() = default;
  virtual bool GetDoubleValue(double& dValue) = 0;
  virtual bool GetStringValue(std::string& strValue) = 0;
  virtual std::int32_t GetType() = 0;  // 1 number, 2 text
  virtual std::string GetName() = 0;
  virtual std::string GetGroupName() = 0;
};

class ISpectra {
public:
  virtual ~ISpectra() = default;
  virtual std::int32_t GetNumberOfSpectra() = 0;
  virtual bool GetXYValuesForSpectrum(int nMode, int nIndex, std::vector<double>* pX,
                                      std::vector<double>* pY) = 0;
  virtual std::vector<ISingleParameter*> GetSpectrumParameters(int nIndex) = 0;
  virtual std::int32_t GetMSMSLevel(int nIndex) = 0;
  virtual std::vector<double> GetParents(int nIndex) = 0;
  virtual double GetRetentionTime(int nIndex) = 0;
};

class IAnalysis {
public:
  virtual ~IAnalysis() = default;
  virtual std::string GetAnalysisName() = 0;
  virtual std::string GetOperatorName() = 0;
  virtual std::int32_t GetAnalysisDateTime() = 0;
  virtual std::string GetSampleName() = 0;
  virtual std::string GetMethodName() = 0;
  virtual ISpectra* GetSpectraInterface() = 0;
  virtual void ReleaseSpectraInterface(ISpectra* pSpectra) = 0;
};

// Error kinds: 0 no analysis, 1 corrupt, 2 seems to be corrupt, 3 unexpected.
class RIXOBaseException {
public:
  RIXOBaseException(std::int32_t nKind, const std::string& strFunction,
                    const std::string& strPath);
  virtual ~RIXOBaseException() = default;
  std::int32_t GetErrorKind() const { return m_nKind; }
  const std::string& GetFunction() const { return m_strFunction; }
  const std::string& GetErrorMessage() const { return m_strMessage; }
  const std::string& GetAnalysisPath() const { return m_strPath; }

private:
  std::int32_t m_nKind;
  std::string m_strFunction;
  std::string m_strMessage;
  std::string m_strPath;
};

class RIXONoAnalysisException : public RIXOBaseException {
public:
  RIXONoAnalysisException(const std::string& strFunction, const std::string& strPath)
      : RIXOBaseException(0, strFunction, strPath) {}
};

class RIXOAnalysisCorruptException : public RIXOBaseException {
public:
  RIXOAnalysisCorruptException(std::int32_t nKind, const std::string& strFunction,
                               const std::string& strPath)
      : RIXOBaseException(nKind, strFunction, strPath) {}
};

class RIXOUnexpectedException : public RIXOBaseException {
public:
  explicit RIXOUnexpectedException(const std::string& strFunction)
      : RIXOBaseException(3, strFunction, std::string()) {}
};

IAnalysis* CreateAnalysisAccess(const std::string& strPath);
void DestroyAnalysisAccess(IAnalysis* pAnalysis);

}  // namespace ZENIT::CORVANEACCESS
