#pragma once

#include <cstddef>
#include <vector>

namespace ZENIT::REPORT {

// The points of a profile worth drawing, as indices in ascending order. A profile is a curve:
// between two turning points it only rises or falls, so the points inside such a run add nothing
// to the line drawn through them. Kept are the two ends and every turning point (each local
// maximum, where a plateau counts by its first point, and the minimum between two maxima). When
// that is still more than nBudget points, the m/z range is cut into nBudget / 2 equal buckets
// and each keeps its highest and its lowest point: every peak that stands above its bucket keeps
// its apex and value, and the highest point of the profile is always among them.
// The m/z values must be in ascending order (as profiles are stored).
std::vector<size_t> ProfilePointsToDraw(const std::vector<double>& vecMz, const std::vector<double>& vecIntensity,
                                        size_t nBudget);

}  // namespace ZENIT::REPORT
