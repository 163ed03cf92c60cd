// Every controlled-vocabulary term the export writes, looked up in the ontologies OpenMS ships:
// an accession with a misspelt or outdated name fails the semantic validation of readers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export/ExportConstants.h"

namespace ZENIT::EXPORT {
namespace {

constexpr const char* CV_DIRECTORY = "/usr/share/openms/CV";

// Accession to name of the terms of an OBO file.
std::map<std::string, std::string> ReadOboTerms(const std::string& strPath) {
  std::map<std::string, std::string> mapTerms;
  std::ifstream file(strPath);
  std::string strLine, strId;
  while (std::getline(file, strLine)) {
    if (strLine.rfind("id: ", 0) == 0) strId = strLine.substr(4);
    else if (strLine.rfind("name: ", 0) == 0 && !strId.empty()) mapTerms.emplace(strId, strLine.substr(6));
    else if (strLine.empty()) strId.clear();
  }
  return mapTerms;
}

TEST(CvTerms, AreSpelledAsTheOntologiesSpellThem) {
  const std::string strMs = std::string(CV_DIRECTORY) + "/psi-ms.obo";
  const std::string strUo = std::string(CV_DIRECTORY) + "/unit.obo";
  if (!std::filesystem::exists(strMs) || !std::filesystem::exists(strUo))
    GTEST_SKIP() << "the ontologies of OpenMS (package topp) are not installed";
  const auto mapMs = ReadOboTerms(strMs);
  const auto mapUo = ReadOboTerms(strUo);
  std::vector<SCvTerm> vecTerms(ALL_TERMS.begin(), ALL_TERMS.end());
  for (const SUnitSymbol& unit : UNIT_SYMBOLS) vecTerms.push_back(unit.term);
  for (const SCvTerm& term : vecTerms) {
    const auto& mapTerms = term.svCvRef == CV_MS ? mapMs : mapUo;
    const auto it = mapTerms.find(std::string(term.svAccession));
    ASSERT_NE(it, mapTerms.end()) << term.svAccession << " is no term of " << term.svCvRef;
    EXPECT_EQ(it->second, term.svName) << term.svAccession;
    EXPECT_EQ(term.svAccession.substr(0, term.svCvRef.size() + 1), std::string(term.svCvRef) + ":");
  }
}

}  // namespace
}  // namespace ZENIT::EXPORT
