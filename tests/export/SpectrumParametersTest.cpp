// Entries of a spectrum's variable table as the export states them: names, value texts and
// types, and the units that are ontology terms.

#include <gtest/gtest.h>

#include <string>

#include "export/SpectrumParameters.h"

namespace ZENIT::EXPORT {
namespace {

TEST(SpectrumParameters, UnitsAreTermsOnlyWhenTheSymbolIsOneExactly) {
  const struct {
    const char* pszSymbol;
    const char* pszAccession;  // nullptr: no term
  } cases[] = {
      {"V", "UO:0000218"}, {"mV", "UO:0000247"}, {"%", "UO:0000187"}, {"m/z", "MS:1000040"},
      {"s", "UO:0000010"}, {"\xC2\xB5s", "UO:0000029"}, {"\xC2\xB0" "C", "UO:0000027"},
      {"", nullptr}, {"v", nullptr}, {"MV", nullptr}, {"V ", nullptr}, {"mbar", nullptr}, {"Th", nullptr},
      {"a.u.", nullptr},
  };
  for (const auto& c : cases) {
    const SCvTerm* pTerm = UnitTerm(c.pszSymbol);
    EXPECT_EQ(pTerm ? std::string(pTerm->svAccession) : "", c.pszAccession ? c.pszAccession : "") << c.pszSymbol;
  }
}

VUDA::CParameter Entry(VUDA::CAny value, const std::string& strDisplay, const std::string& strInternal = "",
                       const std::string& strUnit = "") {
  VUDA::CParameter entry(std::move(value));
  entry.SetAttribute("displayname", strDisplay);
  entry.SetAttribute("internalname", strInternal);
  entry.SetAttribute("unit", strUnit);
  entry.SetAttribute("simplindex", "17");
  return entry;
}

TEST(SpectrumParameters, EntriesKeepTheirValuesAsTheDumpShowsThem) {
  const struct {
    VUDA::CParameter entry;
    const char *pszName, *pszValue;
    EParameterType eType;
    const char* pszUnit;  // accession, or nullptr
  } cases[] = {
      // A float widens to the double the dump shows, digit for digit.
      {Entry(VUDA::CAny(0.1f), "Cap Exit", "xCapExit", "V"), "Cap Exit", "0.10000000149011612", EParameterType::Double, "UO:0000218"},
      {Entry(VUDA::CAny(-2.0f), "Skimmer"), "Skimmer", "-2", EParameterType::Double, nullptr},
      {Entry(VUDA::CAny(-2147483647L - 1), "Count", "", "counts"), "Count", "-2147483648", EParameterType::Integer, nullptr},
      // Texts are Windows-1252 in the analysis, UTF-8 in the file; control characters XML
      // cannot hold become U+FFFD; the unit symbol is converted before it is looked up.
      {Entry(VUDA::CAny(std::string("50\xB0 \x01<&>")), "T\xE9mp", "", "\xB0" "C"), "T\xC3\xA9mp",
       "50\xC2\xB0 \xEF\xBF\xBD<&>", EParameterType::Text, "UO:0000027"},
      // Without a display name the internal name, without either the ID names the entry.
      {Entry(VUDA::CAny(3L), "", "iMode"), "iMode", "3", EParameterType::Integer, nullptr},
      {Entry(VUDA::CAny(3L), ""), "variable 17", "3", EParameterType::Integer, nullptr},
      {Entry(VUDA::CAny(), "Unread"), "Unread", "", EParameterType::NoValue, nullptr},
  };
  SSpectrumParameter parameter;
  parameter.strValue = "left over from the last entry";
  for (const auto& c : cases) {
    ToSpectrumParameter(c.entry, parameter);
    EXPECT_EQ(parameter.strName, c.pszName);
    EXPECT_EQ(parameter.strValue, c.pszValue) << c.pszName;
    EXPECT_EQ(parameter.eType, c.eType) << c.pszName;
    EXPECT_EQ(parameter.pUnit ? std::string(parameter.pUnit->svAccession) : "", c.pszUnit ? c.pszUnit : "") << c.pszName;
  }
}

}  // namespace
}  // namespace ZENIT::EXPORT
