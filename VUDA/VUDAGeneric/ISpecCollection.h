#pragma once

#include <cstdint>
#include <memory>

#include "VUDA/VUDAGeneric/RetCode.h"

namespace ZENIT::VUDA::READ {

class ISpectrum;

// The spectra of an analysis, addressed by a 0-based index below the count. The count may grow
// between calls while the acquisition is still writing the analysis.
class ISpecCollection {
public:
  virtual CRetCode GetSpectrum(std::shared_ptr<ISpectrum>& spSpectrum, int32_t nIndex) = 0;
  virtual CRetCode GetSpectrumCount(int32_t& nCount) = 0;
  virtual CRetCode GetCollectionKind(int32_t& nKind) = 0;
  virtual ~ISpecCollection() = default;
};

}  // namespace ZENIT::VUDA::READ
