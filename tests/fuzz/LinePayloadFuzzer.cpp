// The line payload reader: every part a client can ask for. A lying payload may only be
// rejected with CVUDAZrlException.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/LinePayloadReader.h"
#include "ZRL/ZRLGeneric/Binary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace ZENIT::VUDA;
  const ZENIT::ZRL::GENERIC::CBinary binPayload(pData, nSize);
  const ZEL::CLinePayloadReader reader(binPayload, "Fuzz::Line", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL);
  // Each part on its own, as the spectrum reads them at different times.
  auto attempt = [](auto&& part) {
    try {
      part();
    } catch (const CVUDAZrlException&) {
    }
  };
  attempt([&] { reader.GetXMin(); reader.GetXMax(); });
  attempt([&] { reader.GetRetentionTime(); });
  attempt([&] { reader.GetPrecursors(); });
  attempt([&] { reader.GetVariableValues(); });
  attempt([&] {
    std::vector<double> vecMass, vecIntensity;
    reader.DecodePeaks(vecMass, vecIntensity);
  });
  return 0;
}
