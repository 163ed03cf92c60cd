// The variable table (a module's variable descriptions) and the parameters it makes from value
// pairs: each entry is asked for a parameter from the stored float or integer bits that follow
// in the input. Reading may only fail with the foundation's exceptions.

#include <cstddef>
#include <cstdint>
#include <string>

#include "VUDA/VUDAGeneric/Parameter.h"
#include "VUDA/VUDAZel/GenericVarTab.h"
#include "VUDA/VUDAZel/LinePayloadReader.h"
#include "VUDA/VUDAZel/ZelVarTab.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/ZrlException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace ZENIT::VUDA;
  ZENIT::ZRL::GENERIC::CBinaryReader reader(pData, static_cast<uint32_t>(nSize));
  ZEL::CGenericVarTab table;
  try {
    table.Read(reader);
  } catch (const ZENIT::ZRL::GENERIC::CZrlException&) {
    return 0;
  }
  uint32_t nBits = 0x3F800000;  // 1.0f, or the integer 1065353216
  for (const ZEL::CGenericVarTabEntry& entry : table.GetEntries()) {
    table.GetGroupName(entry.m_nGroupIndex);
    if (reader.GetRemaining() >= 4) reader >> nBits;
    CParameter parameter;
    READ::CZelVarTab::MakeParameter(table, {entry.m_nVariableId, nBits}, parameter);
  }
  return 0;
}
