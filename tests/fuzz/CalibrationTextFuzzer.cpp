// The calibration text reader: a calibrator read from arbitrary text, then written again.
// Reading reports failure through the stream, never by throwing.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "calibration/CalibrationText.h"
#include "calibration/Calibrator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace ZENIT::VNK;
  std::istringstream input(std::string(reinterpret_cast<const char*>(pData), nSize));
  CCalibrator calibrator(ID_UNDEF);
  input >> calibrator;
  std::ostringstream output;
  output << calibrator;
  return 0;
}
