/*
 * Reads every variable-table entry of a spectrum straight from the analysis data interface. The
 * constructor opens the analysis and its spectrum collection, then counts the spectra once so the
 * collection is indexed before any Read. Read fetches one spectrum by index, then its table, then
 * each entry by position. Every failing return code becomes a std::runtime_error.
 */
#include "inspect/VariableTables.h"

#include <stdexcept>

#include "VUDA/VUDAGeneric/Factory.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAGeneric/IVarTab.h"

namespace ZENIT::PELIDOR {

using VUDA::CRetCode;

namespace {

// Prefixes the interface's error text with what was being read, e.g. "spectrum 3: variable table:
// " followed by the reason.
void ThrowOnError(const CRetCode& retCode, const std::string& strWhat) {
  if (retCode.HasError()) throw std::runtime_error(strWhat + ": " + retCode.GetErrorText());
}

}  // namespace

CVariableTables::CVariableTables(const std::string& strPath) {
  ThrowOnError(VUDA::READ::CreateAnalysis(m_spAnalysis, strPath), "cannot open the analysis");
  ThrowOnError(m_spAnalysis->GetSpecCollection(m_spCollection, VUDA::READ::ESpecCollectionKind::Spectra),
               "cannot open the spectra");
  // A call that reports no error may still hand back no collection, which gets an error of its
  // own.
  if (!m_spCollection) throw std::runtime_error("the analysis has no spectra");
  // The collection indexes its spectra when it counts them. Made after the access layer has
  // counted, it holds at least the spectra that count promised, also while an acquisition runs.
  int32_t nCount = 0;
  ThrowOnError(m_spCollection->GetSpectrumCount(nCount), "cannot count the spectra");
}

std::vector<VUDA::CParameter> CVariableTables::Read(int32_t nIndex) {
  // The number in messages is 1-based and widened to 64 bits, so index 2147483647 prints as
  // 2147483648 instead of overflowing.
  const std::string strWhat = "spectrum " + std::to_string(int64_t{nIndex} + 1);
  std::shared_ptr<VUDA::READ::ISpectrum> spSpectrum;
  ThrowOnError(m_spCollection->GetSpectrum(spSpectrum, nIndex), strWhat);
  if (!spSpectrum) throw std::runtime_error(strWhat + ": not found");
  std::shared_ptr<VUDA::READ::IVarTab> spTable;
  ThrowOnError(spSpectrum->GetVarTab(spTable), strWhat + ": variable table");
  std::vector<VUDA::CParameter> vecEntries;
  // A spectrum without a variable table gives an empty list rather than an error.
  if (!spTable) return vecEntries;
  int32_t nCount = 0;
  ThrowOnError(spTable->GetParameterCount(nCount), strWhat + ": variable table");
  for (int32_t nPosition = 0; nPosition < nCount; ++nPosition) {
    VUDA::CParameter parameter;
    // Any failing entry aborts the whole read, so the caller gets either every entry or an
    // exception.
    ThrowOnError(spTable->GetParameterAt(parameter, nPosition), strWhat + ": variable table entry");
    vecEntries.push_back(std::move(parameter));
  }
  return vecEntries;
}

}  // namespace ZENIT::PELIDOR
