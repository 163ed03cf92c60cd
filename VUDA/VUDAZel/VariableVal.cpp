/*
 * Reads one CVariableVal from a binary stream: the magic and version, then the type, then the one
 * value that type calls for; an unknown type throws.
 */
#include "VUDA/VUDAZel/VariableVal.h"

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::VUDA::ZEL {

using ZRL::GENERIC::CBinaryReader;

namespace {

// Built on first use and shared by every read; initialising a function-local static is thread-safe
// in C++11 and later.
const ZRL::GENERIC::CMagicNumber& MagicVariableVal() {
  static const ZRL::GENERIC::CMagicNumber magic(NAME_CVARIABLEVAL);
  return magic;
}

}  // namespace

CBinaryReader& operator>>(CBinaryReader& reader, CVariableVal& value) {
  ZRL::GENERIC::CVersionNumber version(VARIABLEVAL_VERSION_MAJOR, VARIABLEVAL_VERSION_MINOR);
  // Filled as a local and assigned only at the end, so a throw part-way leaves the caller's value
  // as it was.
  CVariableVal read;
  reader >> MagicVariableVal() >> version >> read.m_nType;
  switch (read.m_nType) {
    case VARIABLE_TYPE_FLOAT:
      reader >> read.m_fValue;
      break;
    case VARIABLE_TYPE_INTEGER:
    case VARIABLE_TYPE_INTEGER_2:
      reader >> read.m_nValue;
      break;
    // Type none stores nothing, so both value fields keep their defaults of 0.
    case VARIABLE_TYPE_NONE:
      break;
    default:
      throw ZRL::GENERIC::CZrlSuppException(ZRL::GENERIC::ZRLERR_TEXT,
                                            "Trying to read a CVariableVal of type INVALID",
                                            SOURCE_UNIT_ZEL_VAR_TAB, __LINE__);
  }
  value = read;
  return reader;
}

}  // namespace ZENIT::VUDA::ZEL
