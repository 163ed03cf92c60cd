/*
 * Implements the version pair that follows a magic in stored records. Every accessor and the
 * writer refuse an unset version, each with its own error code, so the failing use can be told
 * apart. The reader either adopts the stored pair or, when the target is already set, treats it as
 * the expected version and rejects any other.
 */
#include "ZRL/ZRLGeneric/VersionNumber.h"

#include <cstdio>

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

void RequireSet(const CVersionNumber& version, EZrlErrorCode eCode) {
  if (!version.IsSet()) throw CZrlSuppException(eCode);
}

}  // namespace

uint32_t CVersionNumber::AsLong() const {
  RequireSet(*this, ZRLERR_VERSION_UNSET_ASLONG);
  // Major goes in the high 16 bits and minor in the low, so 1.0 gives 0x00010000 and one
  // comparison covers both parts.
  return static_cast<uint32_t>(m_nMajor) << 16 | m_nMinor;
}

std::string CVersionNumber::AsString() const {
  RequireSet(*this, ZRLERR_VERSION_UNSET_ASSTRING);
  char szText[16];
  std::snprintf(szText, sizeof szText, "V%u.%u", static_cast<unsigned>(m_nMajor),
                static_cast<unsigned>(m_nMinor));
  return szText;
}

uint16_t CVersionNumber::GetMajorNumber() const {
  RequireSet(*this, ZRLERR_VERSION_UNSET_MAJOR);
  return m_nMajor;
}

uint16_t CVersionNumber::GetMinorNumber() const {
  RequireSet(*this, ZRLERR_VERSION_UNSET_MINOR);
  return m_nMinor;
}

bool CVersionNumber::operator==(const CVersionNumber& other) const {
  RequireSet(*this, ZRLERR_VERSION_UNSET_EQUAL);
  RequireSet(other, ZRLERR_VERSION_UNSET_EQUAL);
  // Both sides are checked first, so an unset other reports the equality code rather than the
  // AsLong one.
  return AsLong() == other.AsLong();
}

CBinary& operator<<(CBinary& binary, const CVersionNumber& version) {
  RequireSet(version, ZRLERR_VERSION_UNSET_WRITE);
  return binary << version.GetMajorNumber() << version.GetMinorNumber();
}

CBinaryReader& operator>>(CBinaryReader& reader, CVersionNumber& version) {
  uint16_t nMajor = 0;
  uint16_t nMinor = 0;
  reader >> nMajor >> nMinor;
  // An unset target takes whatever pair is stored, and the caller learns the version it found.
  if (!version.m_bSet) {
    version = CVersionNumber(nMajor, nMinor);
  } else if (nMajor != version.m_nMajor || nMinor != version.m_nMinor) {
    char szText[96];
    std::snprintf(szText, sizeof szText, "Found V%d.%d but expecting V%d.%d", nMajor, nMinor,
                  version.m_nMajor, version.m_nMinor);
    throw CZrlSuppException(ZRLERR_WRONG_VERSION, szText);
  }
  return reader;
}

}  // namespace ZENIT::ZRL::GENERIC
