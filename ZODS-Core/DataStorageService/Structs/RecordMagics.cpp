/*
 * Holds one magic per record type, plus the version check shared by the method and sample records.
 * Each magic is a function-local static, built on the first call even when several threads call at
 * once, and returned by reference after that.
 */
#include "ZODS-Core/DataStorageService/Structs/RecordMagics.h"

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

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

ZENIT::ZRL::GENERIC::CVersionNumber ReadVersionOneOf(ZENIT::ZRL::GENERIC::CBinaryReader& reader,
                                                     const ZENIT::ZRL::GENERIC::CVersionNumber& first,
                                                     const ZENIT::ZRL::GENERIC::CVersionNumber& second,
                                                     const char* pszText, const char* pszSourceUnit,
                                                     int32_t nLine) {
  ZENIT::ZRL::GENERIC::CVersionNumber version;  // unset: learns whatever version is stored
  reader >> version;
  // The version is read unchecked first and compared only afterwards. A version that matches
  // neither layout throws with the caller's own text, source unit and line, so the error names the
  // record that failed.
  if (version != first && version != second)
    throw ZENIT::ZRL::GENERIC::CZrlSuppException(ZENIT::ZRL::GENERIC::ZRLERR_WRONG_MAGIC, pszText,
                                                 pszSourceUnit, nLine);
  return version;
}

}  // namespace Tamrel
