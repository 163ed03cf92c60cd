#pragma once

#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::VUDA::ZEL {

// Decodes the profile payload of one spectrum (data item 2010) into exactly N = word 21 - word 20
// + 1 points: the mass of point i is the ion trap calibration of index i with the payload's first
// index (word 20) and points per unit (word 18), RawToMass(IndexToRaw(i)) of its calibrator to
// the last bit, that is (word 20 + i) / word 18 correctly rounded; the intensities are stored from
// byte word 12 + 96 on, one signed 32-bit integer per point, or zero-run coded (format word 1 =
// 0x80030001) up to byte word 0. Both vectors are replaced.
// A header or word sequence that points outside the payload or the N points rejects the payload
// (CVUDAZrlException through CPayloadView, naming szOperation): last index below first - 1, more
// points than PROFILE_MAX_POINTS, intensities past the payload, a coded end (word 0) before the
// data start or past the payload, a zero run leading backwards or beyond the last point, a value
// word after the last point. So does a points per unit of 0 when there are points: it gives no
// mass scale.
void DecodeProfilePayload(const ZRL::GENERIC::CBinary& binPayload, std::vector<double>& vecMass,
                          std::vector<double>& vecIntensity, const char* szOperation,
                          const char* szSourceUnit);

}  // namespace ZENIT::VUDA::ZEL
