#pragma once

// Text form of calibrators and calibration constants: whitespace-separated tokens, each record
// opened by a tag naming its version and class, doubles with 16 significant digits. Readers
// accept the older versions; a record with an unknown tag is skipped as that one token and leaves
// its target unchanged; a token that does not parse fails the stream, and the fields from there
// on keep their values. Counts in the input are never trusted for allocation.

#include "calibration/CalibrationConstants.h"
#include "calibration/Calibrator.h"
#include "calibration/CorvaneCalibrationConstants.h"
#include "calibration/ICRCalibrationConstants.h"
#include "calibration/LinearCalibrationConstants.h"
#include "calibration/PSDCalibrationConstants.h"
#include "calibration/TOFCalibrationConstants.h"
#include "calibration/ZUZUCalibrationConstants.h"

#include <iosfwd>
#include <memory>

namespace ZENIT::VNK {

// A vector is all or nothing: a stream that fails within it leaves the vector as it was.
std::ostream& operator<<(std::ostream& os, const VectorDouble& vec);
std::istream& operator>>(std::istream& is, VectorDouble& vec);

std::ostream& operator<<(std::ostream& os, const CCorvaneCalibrationConstants& cc);
std::istream& operator>>(std::istream& is, CCorvaneCalibrationConstants& cc);
std::ostream& operator<<(std::ostream& os, const CTOFCalibrationConstants& cc);
std::istream& operator>>(std::istream& is, CTOFCalibrationConstants& cc);
std::ostream& operator<<(std::ostream& os, const CICRCalibrationConstants& cc);
std::istream& operator>>(std::istream& is, CICRCalibrationConstants& cc);
std::ostream& operator<<(std::ostream& os, const CLinearCalibrationConstants& cc);
std::istream& operator>>(std::istream& is, CLinearCalibrationConstants& cc);
std::ostream& operator<<(std::ostream& os, const CPSDCalibrationConstants& cc);
std::istream& operator>>(std::istream& is, CPSDCalibrationConstants& cc);
std::ostream& operator<<(std::ostream& os, const CZUZUCalibrationConstants& cc);
std::istream& operator>>(std::istream& is, CZUZUCalibrationConstants& cc);

// Writes nothing unless the calibrator's error code is 1.
std::ostream& operator<<(std::ostream& os, const CCalibrator& cal);
// Replaces strategy, error code, index offset and range, and installs the current and saved
// constants; a record that is cut short or of an unknown version installs nothing.
std::istream& operator>>(std::istream& is, CCalibrator& cal);
// Equal when both write the same text.
bool operator==(const CCalibrator& lhs, const CCalibrator& rhs);

// A default record of the constants class of a strategy; null for ID_UNDEF and unknown IDs.
std::unique_ptr<CCalibrationConstants> CreateCalibrationConstants(int nStrategyID);

} // namespace ZENIT::VNK
