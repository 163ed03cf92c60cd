#pragma once
// Reads a spectrum summary record by its field table, as a reader of the summaries does, so
// that tests check the written records against the layout rather than against the encoder.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "zelwriter/SpectrumSummary.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER::TEST {

struct SSummaryFields {
  uint64_t nTicks = 0;  // the ticks a reader of this format takes
  uint32_t nSpectrumNumber = 0;
  std::vector<float> vecPrecursors;
};

// Also fails the current test when the record holds bytes beyond the fields of its format.
inline SSummaryFields ReadSummaryFields(const ZRL::GENERIC::CBinary& binary, uint32_t nFormat) {
  using ZRL::GENERIC::CBinary;
  using ZRL::GENERIC::CBinaryReader;
  CBinaryReader reader(binary);
  SSummaryFields fields;
  uint32_t nTicks32 = 0, nSkip = 0, nLow = 0, nHigh = 0;
  reader >> nTicks32 >> nSkip;
  fields.nTicks = nTicks32;
  if (SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_2)) {
    reader >> fields.nSpectrumNumber;
    for (int i = 0; i < 4; ++i) reader >> nSkip;
  }
  if (nFormat == SUMMARY_FORMAT_2) reader >> nSkip;
  if (SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_3)) {
    CBinary binPrecursors, binSecond;
    reader >> nSkip >> nLow >> nHigh >> nSkip >> binPrecursors >> binSecond;
    if (SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_4))
      fields.nTicks = (static_cast<uint64_t>(nHigh) << 32) | nLow;
    EXPECT_EQ(binPrecursors.GetSize() % 4, 0u);
    if (!binPrecursors.IsEmpty()) {
      CBinaryReader floats(binPrecursors);
      while (floats.GetRemaining() >= 4) {
        float f = 0;
        floats >> f;
        fields.vecPrecursors.push_back(f);
      }
    }
  }
  EXPECT_EQ(reader.GetRemaining(), 0u) << "bytes beyond the fields of the format";
  return fields;
}

}  // namespace ZENIT::ZELWRITER::TEST
