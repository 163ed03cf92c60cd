#pragma once
// Objects that some operations of the read interfaces hand out but that no analysis format read
// here provides: their operations answer "not implemented" with an empty handle. The types exist
// so that a format that does provide them can do so without changing the interfaces.

namespace ZENIT::VUDA::READ {

// The instrument an analysis was acquired on.
class IInstrument {
public:
  virtual ~IInstrument() = default;
};

// The descriptions of the variables of an analysis' variable tables.
class IVarTabDescription {
public:
  virtual ~IVarTabDescription() = default;
};

// A mass calibration stored with a spectrum.
class ISpecCalibration {
public:
  virtual ~ISpecCalibration() = default;
};

// The result of processing a spectrum (a peak list made by a peak finder).
class IProcessedSpectrum {
public:
  virtual ~IProcessedSpectrum() = default;
};

}  // namespace ZENIT::VUDA::READ
