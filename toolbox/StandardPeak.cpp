/*
 * Setters for CStandardPeak's optional fields. Each stores the value and raises its m_bHas flag
 * together, so no field ends up flagged without its value. Call order matters for the indices:
 * SetLeftIndex also overwrites the right index, so a right index set before the left one is lost.
 */
#include "toolbox/StandardPeak.h"

namespace ZENIT::VNK {

void CStandardPeak::SetExtra(double dExtra) {
  m_dExtra = dExtra;
  m_bHasExtra = true;
}

void CStandardPeak::SetAbsIntensity(double dAbsIntensity) {
  m_dAbsIntensity = dAbsIntensity;
  m_bHasAbsIntensity = true;
}

void CStandardPeak::SetMass(double dMass) {
  m_dMass = dMass;
  m_bHasMass = true;
}

void CStandardPeak::SetWidth(double dWidth) {
  m_dWidth = dWidth;
  m_bHasWidth = true;
}

void CStandardPeak::SetArea(double dArea) {
  m_dArea = dArea;
  m_bHasArea = true;
}

void CStandardPeak::SetGoodness(double dGoodness) {
  m_dGoodness = dGoodness;
  m_bHasGoodness = true;
}

void CStandardPeak::SetLeftIndex(std::int32_t nLeftIndex) {
  m_nLeftIndex = nLeftIndex;
  m_bHasLeftIndex = true;
  // A single known index means a one-point peak; a later SetRightIndex widens it.
  SetRightIndex(nLeftIndex);
}

void CStandardPeak::SetRightIndex(std::int32_t nRightIndex) {
  m_nRightIndex = nRightIndex;
  m_bHasRightIndex = true;
}

}  // namespace ZENIT::VNK
