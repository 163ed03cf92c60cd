#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAGeneric/IVarTab.h"
#include "access/AccessInterfaces.h"

namespace ZENIT::CORVANEACCESS {

// The spectra of an analysis over its spectrum collection. Holds its own share of the analysis,
// so it outlives the RIXOAccess that made it. The count is written only by GetNumberOfSpectra,
// and every per-spectrum operation accepts just the indices below the count last read.
class RIXOSpectra : public ISpectra {
public:
  // Opens the spectrum collection. Mapped failures raise with the function text "Constructor"
  // and are not wrapped here (GetSpectraInterface does that); a collection that cannot be had
  // without a mapped failure raises the unexpected exception.
  RIXOSpectra(std::shared_ptr<VUDA::READ::IAnalysis> spAnalysis, const std::string& strPath);

  int32_t GetNumberOfSpectra() override;
  bool GetXYValuesForSpectrum(int nMode, int nIndex, std::vector<double>* pX,
                              std::vector<double>* pY) override;
  std::vector<ISingleParameter*> GetSpectrumParameters(int nIndex) override;
  int32_t GetMSMSLevel(int nIndex) override;
  std::vector<double> GetParents(int nIndex) override;
  double GetRetentionTime(int nIndex) override;

  // The client parameters of a variable table: the entries named in PARAMETER_WHITELIST (by
  // internal or display name) whose value is a text or a 32-bit float, in table order. An entry
  // that cannot be read is mapped and otherwise skipped; should anything raise, the parameters
  // made so far are freed.
  std::vector<ISingleParameter*> ExtractParameters(VUDA::READ::IVarTab& table);

private:
  bool IsCountedIndex(int nIndex) const noexcept { return nIndex >= 0 && nIndex < m_nNumberOfSpectra; }
  // The spectrum at a counted index with its request's failure mapped; empty for a refused index
  // or when the collection delivered none.
  std::shared_ptr<VUDA::READ::ISpectrum> GetMappedSpectrum(int nIndex, const char* pszFunction);

  std::shared_ptr<VUDA::READ::IAnalysis> m_spAnalysis;
  std::shared_ptr<VUDA::READ::ISpecCollection> m_spCollection;
  int32_t m_nNumberOfSpectra = 0;
  std::string m_strPath;
};

}  // namespace ZENIT::CORVANEACCESS
