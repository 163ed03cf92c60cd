// The stored records one by one. The first byte picks the reader: the analysis, method, sample
// and user records, or a spectrum summary of one of the summary formats; the rest is the record.
// Their readers may only fail with the foundation's exceptions.

#include <cstddef>
#include <cstdint>

#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"
#include "VUDA/VUDAZel/ZelSummaryRecord.h"
#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/MethodDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/SampleDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/UserEntry.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/ZrlException.h"

namespace {

using ZENIT::ZRL::GENERIC::CBinary;
using ZENIT::ZRL::GENERIC::CBinaryReader;
using namespace ZENIT::VUDA;

template <class TRecord>
void Read(const uint8_t* pData, size_t nSize) {
  CBinaryReader reader(pData, static_cast<uint32_t>(nSize));
  TRecord record;
  record.ReadFrom(reader);
}

// The formats the reader knows, and one it does not.
constexpr int32_t SUMMARY_FORMATS[] = {READ::SUMMARY_FORMAT_NONE, READ::SUMMARY_FORMAT_1, READ::SUMMARY_FORMAT_2,
                                       READ::SUMMARY_FORMAT_3,    READ::SUMMARY_FORMAT_4, 0x7FFFFFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  const uint8_t nChoice = pData[0];
  ++pData;
  --nSize;
  try {
    switch (nChoice % 10) {
      case 0: Read<Tamrel::CAnalysisDataEntry>(pData, nSize); break;
      case 1: Read<Tamrel::CMethodDataEntry>(pData, nSize); break;
      case 2: Read<Tamrel::CSampleDataEntry>(pData, nSize); break;
      case 3: Read<Tamrel::CUserEntry>(pData, nSize); break;
      default: {
        READ::SZelSpectrumIndexEntry entry;
        READ::DecodeSummaryRecord(CBinary(pData, nSize), SUMMARY_FORMATS[nChoice % 10 - 4], nChoice, entry);
        break;
      }
    }
  } catch (const ZENIT::ZRL::GENERIC::CZrlException&) {
    // A short or damaged record.
  }
  return 0;
}
