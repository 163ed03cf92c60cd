#pragma once

#include <cstdint>

#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace Tamrel {

// The magics of the four records, made once: making a magic registers its name process-wide,
// which is not worth repeating for every record read.
const ZENIT::ZRL::GENERIC::CMagicNumber& MagicAnalysisDataEntry();
const ZENIT::ZRL::GENERIC::CMagicNumber& MagicMethodDataEntry();
const ZENIT::ZRL::GENERIC::CMagicNumber& MagicSampleDataEntry();
const ZENIT::ZRL::GENERIC::CMagicNumber& MagicUserEntry();

// Reads the version of a record that knows exactly two layouts. The stream accepts any version;
// one that is neither fails as a wrong magic (code 22) with the record's own text and place.
ZENIT::ZRL::GENERIC::CVersionNumber ReadVersionOneOf(ZENIT::ZRL::GENERIC::CBinaryReader& reader,
                                                     const ZENIT::ZRL::GENERIC::CVersionNumber& first,
                                                     const ZENIT::ZRL::GENERIC::CVersionNumber& second,
                                                     const char* pszText, const char* pszSourceUnit,
                                                     int32_t nLine);

}  // namespace Tamrel
