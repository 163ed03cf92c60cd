#include "query/XicTarget.h"

#include "query/NumberParsing.h"
#include "query/QueryError.h"

namespace ZENIT::QUERY {

std::string SXicTarget::DisplayName() const { return strName.empty() ? ShortestText(dMz) : strName; }

std::vector<SXicTarget> ParseTargets(std::string_view, const std::optional<STolerance>&) {
  throw CQueryError("targets files cannot be read yet");
}

std::vector<SXicTarget> ReadTargetsFile(const std::filesystem::path& path,
                                        const std::optional<STolerance>& optDefaultTolerance) {
  (void)path;
  return ParseTargets({}, optDefaultTolerance);
}

}  // namespace ZENIT::QUERY
