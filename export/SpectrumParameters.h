#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "VUDA/VUDAGeneric/Parameter.h"
#include "export/ExportConstants.h"
#include "export/ExportSpectrum.h"
#include "inspect/VariableTables.h"

namespace ZENIT::EXPORT {

// The ontology term of a unit symbol as the analyses write it (UTF-8), or nullptr when the
// symbol is empty or names no term this export knows.
const SCvTerm* UnitTerm(std::string_view svSymbol) noexcept;

// One entry of a variable table as the export states it: named by its display name (its
// internal name, or "variable" and its ID, when the analysis gives none), a float as the double
// it widens to, an integer as it is, an enumerated value as its text. The parameter's strings
// keep their capacity from one use to the next.
void ToSpectrumParameter(const VUDA::CParameter& entry, SSpectrumParameter& parameter);

// The whole variable table of each spectrum of one analysis, for one thread. Open it after an
// CAnalysisReader of the same analysis: the table reader relies on the access layer having
// opened and counted the analysis. Failures throw std::runtime_error naming the spectrum.
class CSpectrumParameters {
public:
  explicit CSpectrumParameters(const std::string& strPath) : m_tables(strPath) {}

  // Replaces vecParameters with the spectrum's parameters (nIndex from 0), in table order.
  void Read(int32_t nIndex, std::vector<SSpectrumParameter>& vecParameters);

private:
  PELIDOR::CVariableTables m_tables;
};

}  // namespace ZENIT::EXPORT
