#pragma once

#include <cstdint>

namespace ZENIT::VNK {

// One peak of the standard finder. Every field is optional: a value means something only while
// its m_bHas flag is set, and the setters are the way to set both together. Setting the left
// index also sets the right one, so a peak known by one index spans exactly that point.
class CStandardPeak {
 public:
  void SetExtra(double dExtra);
  void SetAbsIntensity(double dAbsIntensity);
  void SetMass(double dMass);
  void SetWidth(double dWidth);
  void SetArea(double dArea);
  void SetGoodness(double dGoodness);
  void SetLeftIndex(std::int32_t nLeftIndex);
  void SetRightIndex(std::int32_t nRightIndex);

  double m_dExtra = 0.0;  // only used for sorting, never exported
  double m_dAbsIntensity = 0.0;
  double m_dMass = 0.0;
  double m_dWidth = 0.0;  // in mass units
  double m_dArea = 0.0;
  double m_dGoodness = 0.0;
  std::int32_t m_nLeftIndex = 0;   // first data point of the peak
  std::int32_t m_nRightIndex = 0;  // last data point of the peak

  bool m_bHasExtra = false;
  bool m_bHasAbsIntensity = false;
  bool m_bHasMass = false;
  bool m_bHasWidth = false;
  bool m_bHasArea = false;
  bool m_bHasGoodness = false;
  bool m_bHasLeftIndex = false;
  bool m_bHasRightIndex = false;
};

}  // namespace ZENIT::VNK
