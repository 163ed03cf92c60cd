/*
 * Appends finder peaks to the result, keeping their arrival order.
 */
#include "toolbox/PeakFinderResult.h"

namespace ZENIT::VNK {

void CPeakFinderResult::AddPeak(const CFinderPeak& peak) {
  m_PeakList.push_back(peak);
}

}  // namespace ZENIT::VNK
