#include "ZRL/ZRLGeneric/DSSException.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace ZENIT::ZRL::GENERIC {

namespace {

// The slot counter and the table change together under one lock: exceptions may be raised by
// container code on several threads at once, and an unguarded counter would hand two of them
// the same slot and mix their texts.
struct SContextTable {
  std::mutex mutex;
  uint32_t nNextSlot = 1;
  std::unordered_map<uint32_t, SDSSContext> mapContexts;
};

SContextTable& ContextTable() {
  // Never destroyed: an exception raised while statics are torn down at exit must still find it.
  static SContextTable* s_pTable = new SContextTable;
  return *s_pTable;
}

uint32_t RegisterContext(SDSSContext context) {
  SContextTable& table = ContextTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  const uint32_t nSlot = table.nNextSlot;
  table.nNextSlot = nSlot >= CDSSException::SLOT_COUNT ? 1 : nSlot + 1;
  table.mapContexts.erase(nSlot);
  table.mapContexts.emplace(nSlot, std::move(context));
  return nSlot;
}

}  // namespace

CDSSException::CDSSException(uint32_t nCode, const std::string& strText1,
                             const std::string& strText2, const std::string& strText3,
                             const std::string& strText4, const std::string& strText5, bool bFlag,
                             std::string strSourceFile, int32_t nLine)
    : CZrlException(static_cast<int32_t>(nCode), std::string(), strSourceFile, nLine,
                    "CDSSException"),
      m_arrTexts{strText1, strText2, strText3, strText4, strText5},
      m_bFlag(bFlag) {
  SDSSContext context{m_arrTexts, std::move(strSourceFile), nLine};
  m_nSlot = RegisterContext(std::move(context));
  m_nExtendedCode = (m_nSlot << SLOT_SHIFT) | nCode;
}

std::optional<SDSSContext> CDSSException::LookupContext(uint32_t nExtendedCode) {
  const uint32_t nSlot = (nExtendedCode >> SLOT_SHIFT) & SLOT_MASK;
  SContextTable& table = ContextTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.mapContexts.find(nSlot);
  if (it == table.mapContexts.end()) return std::nullopt;
  return it->second;
}

}  // namespace ZENIT::ZRL::GENERIC
