#pragma once

#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace Tamrel {

// The magics of the four records, made once: making a magic registers its name process-wide,
// which is not worth repeating for every record read.
const ZENIT::ZRL::GENERIC::CMagicNumber& MagicAnalysisDataEntry();
const ZENIT::ZRL::GENERIC::CMagicNumber& MagicMethodDataEntry();
const ZENIT::ZRL::GENERIC::CMagicNumber& MagicSampleDataEntry();
const ZENIT::ZRL::GENERIC::CMagicNumber& MagicUserEntry();

}  // namespace Tamrel
