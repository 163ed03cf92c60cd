#pragma once

// Numbers shared by every calibration class: strategy IDs, error codes and trace levels.
// The error codes are part of the calibrator's public contract and of its stored text form.

#include <cstdint>

namespace ZENIT::VNK {

// Strategy IDs accepted by CCalibrator::SetStrategy.
inline constexpr int kStrategyTOF = 1;
inline constexpr int kStrategyCorvane = 2;
inline constexpr int kStrategyICR = 3;
inline constexpr int kStrategyLinear = 4;
inline constexpr int ID_UNDEF = 5; // no strategy: a calibrator waiting to be filled from text
inline constexpr int kStrategyPSD = 6;
inline constexpr int kStrategyZUZU = 7;

// Calibration error codes.
inline constexpr int kCalibOk = 1;
inline constexpr int kCalibNotInitialised = 100;
inline constexpr int kCalibException = 101;
inline constexpr int kCalibLengthMismatch = 102;
inline constexpr int kCalibNotInvertible = 103;
inline constexpr int kCalibInvalidMode = 104;
inline constexpr int kCalibICRUndefined = 106;
inline constexpr int kCalibStopReading = 107;
inline constexpr int kCalibInvalidPeak = 108;

// Fit modes shared by the polynomial strategies: mode 1 fits a straight line, the other
// accepted modes a parabola.
inline constexpr int kCalibModeLine = 1;
inline constexpr int kCalibModeMaxPolynomial = 2;

// Cyclotron equations selected by the calibration mode (m_nCalibMode); modes outside 0 to 3
// use equation 0.
inline constexpr int kICRModeInverse = 0;   // m = c / (b + f)
inline constexpr int kICRModeQuadratic = 1; // f = a / m^2 + c / m + b
inline constexpr int kICRModeShifted = 2;   // m = c / f - b
inline constexpr int kICRModeLock = 3;      // m = a / f^2 + c / f + b

// Trace levels.
inline constexpr int kTraceInfo = 0;
inline constexpr int kTraceUndefNotice = 2;
inline constexpr int kTraceStrategy = 7;
inline constexpr int kTraceFront = 9;

} // namespace ZENIT::VNK
