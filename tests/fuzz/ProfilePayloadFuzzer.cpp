// The profile payload decoder, plain and zero-run coded. A lying payload may only be rejected
// with CVUDAZrlException.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/ProfilePayloadReader.h"
#include "ZRL/ZRLGeneric/Binary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace ZENIT::VUDA;
  const ZENIT::ZRL::GENERIC::CBinary binPayload(pData, nSize);
  std::vector<double> vecMass, vecIntensity;
  try {
    ZEL::DecodeProfilePayload(binPayload, vecMass, vecIntensity, "Fuzz::Profile", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL);
  } catch (const CVUDAZrlException&) {
  }
  return 0;
}
