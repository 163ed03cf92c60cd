/*
 * Builds the parameter table of one spectrum from two sources: the analysis-wide variable
 * descriptions, shared through a process cache, and the spectrum's variable value pairs read from
 * its line payload. Construction keeps only the pairs whose variable has a description of float or
 * integer type. Each kept pair is stored with a pointer into the shared descriptions. A parameter
 * is built afresh from one stored pair whenever a position is requested, so the count and the
 * order are fixed once the constructor ends.
 */
#include "VUDA/VUDAZel/ZelVarTab.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/StdCompat.h"
#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAGeneric/VudaMessages.h"
#include "VUDA/VUDAZel/GenericVarTab.h"
#include "VUDA/VUDAZel/LinePayloadReader.h"
#include "VUDA/VUDAZel/PayloadFormat.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelVarTabValueText.h"
#include "ZODS-Core/DataStorageService/Structs/DataItemReader.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"

namespace ZENIT::VUDA::READ {

using ZEL::CGenericVarTab;
using ZEL::CGenericVarTabEntry;
using ZEL::SVariableNumber;
using ZEL::SVariableValuePair;

namespace {

constexpr const char* GROUP_OTHER = "Other";
constexpr const char* ATTR_GROUP = "group";
constexpr const char* ATTR_DESCRIPTION = "description";
constexpr const char* ATTR_UNIT = "unit";
constexpr const char* ATTR_DISPLAY_NAME = "displayname";
constexpr const char* ATTR_INTERNAL_NAME = "internalname";
constexpr const char* ATTR_SIMPLE_INDEX = "simplindex";
constexpr const char* ATTR_VALUE = "value";

// Key order: analysis ID low and high, spectrum (or analysis item), data item, module key.
Tamrel::SDataItemKey ItemKey(const SZelSpectrumIndexEntry& entry, uint32_t nSpectrum, uint32_t nItem) {
  return {entry.m_nAnalysisIdLow, entry.m_nAnalysisIdHigh, nSpectrum, nItem, entry.m_nModuleKey};
}

// The variable descriptions are one block for the whole analysis, while every spectrum's table
// is made from them: decoding them again for each spectrum cost more than the spectrum itself.
// The process keeps the last ones decoded, for the container object and block they came from; a
// container that has gone, or another block, decodes anew. Shared read-only; the lock is held
// for the look-up only. (A thread_local with a destructor is not safe at thread exit on every
// platform we build for.)
std::shared_ptr<const CGenericVarTab> VariableDescriptions(const CSharedTamrel& spTamrel,
                                                           const SZelSpectrumIndexEntry& entry) {
  struct SLast {
    std::weak_ptr<Tamrel::CTamrel> wpTamrel;
    uint32_t nBlockId = 0;
    std::shared_ptr<const CGenericVarTab> spTable;
  };
  static std::mutex s_mutex;
  static SLast s_last;
  // The block is looked up outside the lock; a block ID of 0 means there are none, which gives an
  // empty table.
  const uint32_t nBlockId =
      Tamrel::FindDataItem(*spTamrel, ItemKey(entry, ANALYSIS_ITEM_SPECTRUM, Tamrel::ITEM_VARIABLE_TABLE));
  {
    const std::lock_guard guard(s_mutex);
    // A locked weak pointer equals spTamrel only while the cached container is still alive, so a
    // container that has gone never matches.
    if (s_last.spTable && nBlockId == s_last.nBlockId && s_last.wpTamrel.lock() == spTamrel) return s_last.spTable;
  }
  // Decoding runs outside the lock, so two threads may decode the same block; the later store
  // replaces the earlier.
  auto spTable = std::make_shared<CGenericVarTab>();
  if (nBlockId != 0) {
    // The read result's bytes are moved into the table buffer instead of being copied.
    const ZRL::GENERIC::CBinary binTable = std::move(spTamrel->ReadDataBlock(nBlockId).binData);
    if (!binTable.IsEmpty()) {
      ZRL::GENERIC::CBinaryReader reader(binTable);
      spTable->Read(reader);
    }
  }
  const std::lock_guard guard(s_mutex);
  // An empty table is cached as well, under its block ID, so a spectrum without descriptions does
  // not search again.
  s_last = {spTamrel, nBlockId, spTable};
  return spTable;
}

}  // namespace

bool CZelVarTab::MakesParameter(const CGenericVarTabEntry& entry) {
  // Only float and integer variables become parameters; pairs of any other value type are skipped.
  return entry.m_nValueType == ZEL::VARIABLE_TYPE_FLOAT || entry.m_nValueType == ZEL::VARIABLE_TYPE_INTEGER;
}

bool CZelVarTab::MakeParameter(const CGenericVarTab& table, const SVariableValuePair& pair, CParameter& parameter) {
  // Null when the pair's ID has no description; that pair makes no parameter.
  const CGenericVarTabEntry* pEntry = table.Find(pair.nVariableId);
  if (pEntry == nullptr || !MakesParameter(*pEntry)) return false;
  MakeParameter(table, *pEntry, pair, parameter);
  return true;
}

void CZelVarTab::MakeParameter(const CGenericVarTab& table, const CGenericVarTabEntry& entry,
                               const SVariableValuePair& pair, CParameter& parameter) {
  SVariableNumber number;
  if (entry.m_nValueType == ZEL::VARIABLE_TYPE_FLOAT) {
    number.bFloat = true;
    // The same 32 bits are read as float, or else as a signed integer: bits 0xFFFFFFFF give -1.
    number.fValue = PLATFORM::BitCast<float>(pair.nBits);
  } else {
    number.nValue = static_cast<int32_t>(pair.nBits);
  }

  std::string strText = ZEL::MakeValueText(entry, number);
  CParameter made;
  // Room for the seven attributes set below.
  made.Attributes().Reserve(7);
  // Clients see an enumerated variable's text in place of its number.
  if (!entry.m_vecEnumKeys.empty()) made.SetValue(strText);
  else if (number.bFloat) made.SetValue(number.fValue);
  else made.SetValue(static_cast<long>(number.nValue));

  // Set in the order of their names, so that each goes to the end of the attributes.
  std::string strGroup = table.GetGroupName(entry.m_nGroupIndex);
  made.SetAttribute(ATTR_DESCRIPTION, entry.m_strDescription);
  made.SetAttribute(ATTR_DISPLAY_NAME, entry.m_strDisplayName);
  // A group name that is empty becomes "Other".
  made.SetAttribute(ATTR_GROUP, strGroup.empty() ? GROUP_OTHER : std::move(strGroup));
  made.SetAttribute(ATTR_INTERNAL_NAME, entry.m_strInternalName);
  // The simple index is the variable ID in decimal.
  made.SetAttribute(ATTR_SIMPLE_INDEX, std::to_string(pair.nVariableId));
  made.SetAttribute(ATTR_UNIT, entry.m_strUnit);
  made.SetAttribute(ATTR_VALUE, std::move(strText));
  // Built in a local and moved at the end, so a throw while building leaves the caller's parameter
  // as it was.
  parameter = std::move(made);
}

CZelVarTab::CZelVarTab(CSharedTamrel spTamrel, const SZelSpectrumIndexEntry& entry)
    : m_spTamrel(std::move(spTamrel)), m_entry(entry), m_spTable(VariableDescriptions(m_spTamrel, m_entry)) {
  const ZRL::GENERIC::CBinary binLine =
      Tamrel::ReadDataItem(*m_spTamrel, ItemKey(m_entry, m_entry.m_nSpectrumNumber, Tamrel::ITEM_LINE_SPECTRUM));
  if (!binLine.IsEmpty()) {
    // The reader may throw on a malformed payload, and then construction throws; an empty payload
    // leaves the table without parameters.
    const ZEL::CLinePayloadReader line(binLine, "CZelVarTab::CZelVarTab", SOURCE_UNIT_ZEL_VAR_TAB);
    // Ordered by ID: stably, so that of an ID given twice the first value stays. (Whether a pair
    // makes a parameter depends on its ID alone.)
    std::vector<SVariableValuePair> vecPairs = line.GetVariableValues();
    std::stable_sort(vecPairs.begin(), vecPairs.end(),
                     [](const auto& a, const auto& b) { return a.nVariableId < b.nVariableId; });
    // After the stable sort, unique keeps the first of each run of equal IDs: IDs 7a, 3, 7b give
    // 3, 7a.
    vecPairs.erase(std::unique(vecPairs.begin(), vecPairs.end(),
                               [](const auto& a, const auto& b) { return a.nVariableId == b.nVariableId; }),
                   vecPairs.end());
    m_vecValues.reserve(vecPairs.size());
    for (const SVariableValuePair& pair : vecPairs) {
      const CGenericVarTabEntry* pEntry = m_spTable->Find(pair.nVariableId);
      // Positions count only the pairs that make parameters, so every position from 0 to the count
      // minus one is valid.
      if (pEntry != nullptr && MakesParameter(*pEntry)) m_vecValues.push_back({pair, pEntry});
    }
  }
  // The count is fixed here; GetParameterCount and the position checks rely on it.
  m_nCount = static_cast<int32_t>(m_vecValues.size());
}

CRetCode CZelVarTab::GetParameterCount(int32_t& nCount) {
  ResetCurrentRetCode();
  nCount = m_nCount;
  return GetCurrentRetCode();
}

CRetCode CZelVarTab::GetParameterAt(CParameter& parameter, int32_t nPosition) {
  ResetCurrentRetCode();
  // An invalid position is only a warning, and the parameter is left unchanged.
  if (nPosition < 0 || nPosition >= m_nCount) {
    ReportException(CVUDAInvalidIndex(MSG_INDEX_INVALID, SOURCE_UNIT_ZEL_VAR_TAB, __LINE__, VUDAERR_PARAMETER_INDEX),
                    SEVERITY_WARNING);
  } else {
    const SValue& value = m_vecValues[static_cast<size_t>(nPosition)];
    // The description pointer stays valid because this object holds the shared table.
    MakeParameter(*m_spTable, *value.pEntry, value.pair, parameter);
  }
  return GetCurrentRetCode();
}

bool CZelVarTab::PeekParameterNamesAt(int32_t nPosition, std::string_view& svInternalName,
                                      std::string_view& svDisplayName) {
  // Nothing is reported here; the views point into the cached description entries and are valid
  // while this object lives.
  if (nPosition < 0 || nPosition >= m_nCount) return false;
  const CGenericVarTabEntry& entry = *m_vecValues[static_cast<size_t>(nPosition)].pEntry;
  svInternalName = entry.m_strInternalName;
  svDisplayName = entry.m_strDisplayName;
  return true;
}

CRetCode CZelVarTab::GetParameter(CParameter&, const std::string&) {
  ResetCurrentRetCode();
  // Looking a parameter up by name is not provided; the parameter is left unchanged.
  ReportException(CVUDANotImplException("CZelVarTab::GetParameter", SOURCE_UNIT_ZEL_VAR_TAB, __LINE__,
                                        VUDAERR_NOT_IMPLEMENTED),
                  SEVERITY_ERROR);
  return GetCurrentRetCode();
}

CRetCode CZelVarTab::GetEnum(std::vector<std::string>&, const std::string&) {
  ResetCurrentRetCode();
  // Enumeration lists are not provided; the output vector is left unchanged.
  ReportException(CVUDANotImplException("CZelVarTab::GetEnum", SOURCE_UNIT_ZEL_VAR_TAB, __LINE__,
                                        VUDAERR_NOT_IMPLEMENTED),
                  SEVERITY_ERROR);
  return GetCurrentRetCode();
}

}  // namespace ZENIT::VUDA::READ
