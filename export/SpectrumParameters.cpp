/*
 * Turns a spectrum's variable table into export parameters. CSpectrumParameters::Read fetches the
 * raw entries through its table reader and passes each one to ToSpectrumParameter. That function
 * fills one SSpectrumParameter in place with a name, a unit term found by UnitTerm, and a typed
 * value text.
 */
#include "export/SpectrumParameters.h"

#include "export/XmlText.h"

namespace ZENIT::EXPORT {

// Linear search over UNIT_SYMBOLS by exact byte comparison, so the first matching symbol wins and
// a symbol differing only in case gives nullptr.
const SCvTerm* UnitTerm(std::string_view svSymbol) noexcept {
  for (const SUnitSymbol& unit : UNIT_SYMBOLS)
    if (unit.svSymbol == svSymbol) return &unit.term;
  return nullptr;
}

void ToSpectrumParameter(const VUDA::CParameter& entry, SSpectrumParameter& parameter) {
  // Texts stored in an analysis may hold control characters no XML document can carry.
  parameter.strName = XmlSafeTextFromAnalysis(entry.GetAttribute("displayname"));
  // Each fallback applies only when the name before it came out empty after conversion.
  if (parameter.strName.empty()) parameter.strName = XmlSafeTextFromAnalysis(entry.GetAttribute("internalname"));
  if (parameter.strName.empty()) parameter.strName = "variable " + XmlSafeTextFromAnalysis(entry.GetAttribute("simplindex"));
  parameter.pUnit = UnitTerm(XmlSafeTextFromAnalysis(entry.GetAttribute("unit")));
  // Reset before the IsSet check so that a reused parameter never carries the previous entry's
  // value or type into an unset one.
  parameter.strValue.clear();
  parameter.eType = EParameterType::NoValue;
  if (!entry.IsSet()) return;
  // Types are tried in this order; an entry set with any other type keeps NoValue and an empty
  // value.
  if (const float* pFloat = entry.Get<float>()) {
    parameter.eType = EParameterType::Double;
    // The float 161.2f widens to 161.1999969482422 and is written with those digits.
    AppendDouble(parameter.strValue, static_cast<double>(*pFloat));
  } else if (const long* pInteger = entry.Get<long>()) {
    parameter.eType = EParameterType::Integer;
    parameter.strValue = std::to_string(*pInteger);
  } else if (const std::string* pText = entry.Get<std::string>()) {
    parameter.eType = EParameterType::Text;
    parameter.strValue = XmlSafeTextFromAnalysis(*pText);
  }
}

void CSpectrumParameters::Read(int32_t nIndex, std::vector<SSpectrumParameter>& vecParameters) {
  const std::vector<VUDA::CParameter> vecEntries = m_tables.Read(nIndex);
  // resize keeps existing elements, so their strings are reused; a shorter table drops the
  // surplus.
  vecParameters.resize(vecEntries.size());
  for (size_t i = 0; i < vecEntries.size(); ++i) ToSpectrumParameter(vecEntries[i], vecParameters[i]);
}

}  // namespace ZENIT::EXPORT
