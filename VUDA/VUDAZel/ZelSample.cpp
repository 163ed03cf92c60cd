/*
 * Reads the sample record once, at construction, from the sample block keyed by the two halves of
 * the sample ID, with its remaining three options as wildcards. The getters then only copy values
 * out between resetting and reading the current return code.
 */
#include "VUDA/VUDAZel/ZelSample.h"

#include <utility>

#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelRecords.h"
#include "ZRL/ZRLGeneric/ZrlException.h"

namespace ZENIT::VUDA::READ {

using Tamrel::CTamrel;
using Tamrel::OptionalLong;

CZelSample::CZelSample(CSharedTamrel spTamrel, uint32_t nSampleIdLow, uint32_t nSampleIdHigh)
    : m_spTamrel(std::move(spTamrel)), m_nSampleIdLow(nSampleIdLow), m_nSampleIdHigh(nSampleIdHigh) {
  try {
    const CTamrel::CSearchOptions key(Tamrel::DATABLOCK_DS_SAMPLE,
                                      {OptionOf(m_nSampleIdLow), OptionOf(m_nSampleIdHigh), OptionalLong::Wildcard(),
                                       OptionalLong::Wildcard(), OptionalLong::Wildcard()});
    m_sampleRecord = ReadRecord<Tamrel::CSampleDataEntry>(*m_spTamrel, m_spTamrel->FindUniqueID(key, true));
  } catch (const ZRL::GENERIC::CZrlException& e) {
    // Only ZRL failures are rethrown as this layer's exception; any other exception leaves the
    // constructor as it was thrown.
    throw CVUDAZrlException(std::string("CZelSample::CZelSample ") + e.what(), SOURCE_UNIT_ZEL_SAMPLE, __LINE__,
                            VUDAERR_ZRL_READ);
  }
}

CRetCode CZelSample::GetSampleName(std::string& strName) {
  ResetCurrentRetCode();
  strName = m_sampleRecord.GetName();
  return GetCurrentRetCode();
}

CRetCode CZelSample::GetSampleNumber(int32_t& nNumber) {
  ResetCurrentRetCode();
  // A fixed constant, not a value taken from the sample record.
  nNumber = ZEL_SAMPLE_NUMBER;
  return GetCurrentRetCode();
}

}  // namespace ZENIT::VUDA::READ
