#include "ZODS-Core/DataStorageService/Structs/RecordMagics.h"

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CMagicNumber;

const CMagicNumber& MagicAnalysisDataEntry() {
  static const CMagicNumber magic(NAME_ANALYSIS_DATA_ENTRY);
  return magic;
}

const CMagicNumber& MagicMethodDataEntry() {
  static const CMagicNumber magic(NAME_METHOD_DATA_ENTRY);
  return magic;
}

const CMagicNumber& MagicSampleDataEntry() {
  static const CMagicNumber magic(NAME_SAMPLE_DATA_ENTRY);
  return magic;
}

const CMagicNumber& MagicUserEntry() {
  static const CMagicNumber magic(NAME_USER_ENTRY);
  return magic;
}

}  // namespace Tamrel
