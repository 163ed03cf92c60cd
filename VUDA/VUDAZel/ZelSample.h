#pragma once

#include <cstdint>
#include <string>

#include "VUDA/VUDAGeneric/ISample.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "ZODS-Core/DataStorageService/Structs/SampleDataEntry.h"

namespace ZENIT::VUDA::READ {

// The sample of an analysis, read completely at construction; construction throws
// CVUDAZrlException 6 when the sample record cannot be found or read. Its operations never fail.
class CZelSample : public ISample {
public:
  CZelSample(CSharedTamrel spTamrel, uint32_t nSampleIdLow, uint32_t nSampleIdHigh);

  CRetCode GetSampleName(std::string& strName) override;
  CRetCode GetSampleNumber(int32_t& nNumber) override;

private:
  CSharedTamrel m_spTamrel;
  uint32_t m_nSampleIdLow;
  uint32_t m_nSampleIdHigh;
  Tamrel::CSampleDataEntry m_sampleRecord;
};

}  // namespace ZENIT::VUDA::READ
