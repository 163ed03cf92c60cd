#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/Parameter.h"

namespace ZENIT::PELIDOR {

// Every variable of each spectrum, read from the analysis data interface itself: the access
// layer hands clients only a few filtered parameters, listings show them all. Failures throw
// std::runtime_error with the reason the analysis data interface gave. Open it after the access
// layer has opened the analysis and counted its spectra: then the analysis formats are
// registered, and it knows every spectrum that count includes.
class CVariableTables {
public:
  explicit CVariableTables(const std::string& strPath);

  // The entries of the spectrum's table (0-based index), in table order.
  std::vector<VUDA::CParameter> Read(int32_t nIndex);

private:
  std::shared_ptr<VUDA::READ::IAnalysis> m_spAnalysis;
  std::shared_ptr<VUDA::READ::ISpecCollection> m_spCollection;
};

}  // namespace ZENIT::PELIDOR
