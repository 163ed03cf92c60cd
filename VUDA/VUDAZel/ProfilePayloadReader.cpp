#include "VUDA/VUDAZel/ProfilePayloadReader.h"

#include <cstdint>
#include <string>

#include "VUDA/VUDAZel/PayloadCalibrator.h"
#include "VUDA/VUDAZel/PayloadFormat.h"
#include "VUDA/VUDAZel/PayloadView.h"
#include "calibration/CalibrationCodes.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"

namespace ZENIT::VUDA::ZEL {

namespace {

// The container must let the largest spectrum blocks inflate: a plain profile of the most
// points (4 bytes a point) and a line list of as many peaks (8 bytes a peak).
static_assert(PROFILE_MAX_POINTS * PAYLOAD_WORD_SIZE * 2 <= Tamrel::BLOCK_INFLATED_MAX_SIZE);

// Walks the coded words with the absolute point index p from the first index on: a word >= 0 is
// the intensity of point p (then p + 1), a word < 0 moves p to the absolute index -word, the
// points passed keeping 0. Points after the last word keep 0.
void DecodeZeroRuns(const CPayloadView& view, uint64_t nDataStart, int64_t nFirst, int64_t nCount,
                    std::vector<double>& vecIntensity) {
  const uint64_t nCodedEnd = view.Word(PROFILE_WORD_TOTAL_SIZE);
  if (nCodedEnd < nDataStart)
    view.Reject("profile payload: coded data end " + std::to_string(nCodedEnd) +
                " lies before its start " + std::to_string(nDataStart));
  const uint64_t nWords = (nCodedEnd - nDataStart) / PAYLOAD_WORD_SIZE;
  const uint8_t* pWord = view.Range(nDataStart, nWords * PAYLOAD_WORD_SIZE, "profile payload: coded intensities");

  vecIntensity.assign(static_cast<size_t>(nCount), 0.0);
  const int64_t nEnd = nFirst + nCount;
  int64_t p = nFirst;
  for (uint64_t k = 0; k < nWords; ++k, pWord += PAYLOAD_WORD_SIZE) {
    const int32_t nWord = static_cast<int32_t>(ZRL::GENERIC::DecodeFixed32(pWord));
    if (nWord >= 0) {
      if (p >= nEnd)
        view.Reject("profile payload: coded word " + std::to_string(k) + " gives an intensity to point " +
                    std::to_string(p) + " after the last point " + std::to_string(nEnd - 1));
      vecIntensity[static_cast<size_t>(p - nFirst)] = nWord;
      ++p;
      continue;
    }
    const int64_t nTarget = -static_cast<int64_t>(nWord);
    if (nTarget < p || nTarget > nEnd)
      view.Reject("profile payload: coded word " + std::to_string(k) + " runs from point " + std::to_string(p) +
                  " to " + std::to_string(nTarget) + ", outside the points " + std::to_string(nFirst) + " to " +
                  std::to_string(nEnd - 1));
    p = nTarget;
  }
}

}  // namespace

void DecodeProfilePayload(const ZRL::GENERIC::CBinary& binPayload, std::vector<double>& vecMass,
                          std::vector<double>& vecIntensity, const char* szOperation,
                          const char* szSourceUnit) {
  const CPayloadView view(binPayload, szOperation, szSourceUnit);
  const int32_t nFirst = view.SignedWord(PROFILE_WORD_FIRST_INDEX);
  const int32_t nLast = view.SignedWord(PROFILE_WORD_LAST_INDEX);
  const int64_t nCount = static_cast<int64_t>(nLast) - nFirst + 1;
  if (nCount < 0 || nCount > PROFILE_MAX_POINTS)
    view.Reject("profile payload: points " + std::to_string(nFirst) + " to " + std::to_string(nLast) +
                " do not make a profile of 0 to " + std::to_string(PROFILE_MAX_POINTS) + " points");
  const uint64_t nDataStart = uint64_t{view.Word(PROFILE_WORD_DATA_GAP)} + PROFILE_DATA_BASE;

  if (view.Word(PROFILE_WORD_FORMAT) == PROFILE_FORMAT_ZERO_RUN) {
    DecodeZeroRuns(view, nDataStart, nFirst, nCount, vecIntensity);
  } else {
    const uint8_t* pValue = view.Range(nDataStart, static_cast<uint64_t>(nCount) * PAYLOAD_WORD_SIZE,
                                       "profile payload: intensities");
    // Sized first, so that the conversion runs as one plain loop over both arrays.
    vecIntensity.resize(static_cast<size_t>(nCount));
    double* pIntensity = vecIntensity.data();
    for (int64_t i = 0; i < nCount; ++i)
      pIntensity[i] = static_cast<int32_t>(ZRL::GENERIC::DecodeFixed32(pValue + PAYLOAD_WORD_SIZE * i));
  }

  // Point i of either coding has the mass of index i, to the bit as the scalar conversions give
  // it (the vector forms multiply by a reciprocal and can be one bit off), in one call.
  // A scale the calibration refuses (zero points per unit) would give every point the same
  // made-up mass: the payload has no masses.
  const int32_t nPointsPerUnit = view.SignedWord(PROFILE_WORD_POINTS_PER_UNIT);
  VNK::CCalibrator calibrator = MakePayloadCalibrator(nFirst, nPointsPerUnit);
  if (calibrator.IndexRangeToMass(0, static_cast<size_t>(nCount), vecMass) != VNK::kCalibOk)
    view.Reject("profile payload: " + std::to_string(nPointsPerUnit) +
                " points per mass unit give its points no masses");
}

}  // namespace ZENIT::VUDA::ZEL
