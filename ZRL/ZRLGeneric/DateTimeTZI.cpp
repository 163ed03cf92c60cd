/*
 * Builds zoned date-times from plain ones and moves them to and from the stored form. The
 * constructors validate a set CDateTime before the zone is attached. The reader instead builds the
 * value through the base-class slice and SetZone, so fields read from a stream are kept even when
 * out of range.
 */
#include "ZRL/ZRLGeneric/DateTimeTZI.h"

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

const CMagicNumber& DateTimeTZIMagic() {
  // Made on first use, so the name is registered before the first read or write needs it.
  static const CMagicNumber s_magic(NAME_CDATETIMETZI);
  return s_magic;
}

}  // namespace

CDateTimeTZI::CDateTimeTZI(const CDateTime& dateTime) : CDateTime(dateTime) {
  // An unset value (year 0) is accepted as it is; only a set one must be within range.
  if (IsSet()) Validate();
}

CDateTimeTZI::CDateTimeTZI(const CDateTime& dateTime, bool bZoneFlag, int16_t nZone)
    : CDateTimeTZI(dateTime) {
  SetZone(bZoneFlag, nZone);
}

CBinary& operator<<(CBinary& binary, const CDateTimeTZI& dateTime) {
  return binary << DateTimeTZIMagic()
                << CVersionNumber(DATETIME_VERSION_MAJOR, DATETIME_VERSION_MINOR)
                << static_cast<const CDateTime&>(dateTime) << dateTime.GetZoneFlag()
                << dateTime.GetZone();
}

CBinaryReader& operator>>(CBinaryReader& reader, CDateTimeTZI& dateTime) {
  // Starts as the expected version, so reading into it throws when the stored version differs
  // instead of adopting it.
  CVersionNumber version(DATETIME_VERSION_MAJOR, DATETIME_VERSION_MINOR);
  CDateTime value;
  bool bZoneFlag = false;
  int16_t nZone = 0;
  reader >> DateTimeTZIMagic() >> version >> value >> bZoneFlag >> nZone;
  // Stored values are taken as they are: no validation on the way in.
  CDateTimeTZI result;
  // Assigning through the base slice skips the converting constructor, which would validate the
  // fields.
  static_cast<CDateTime&>(result) = value;
  result.SetZone(bZoneFlag, nZone);
  // dateTime is only assigned after every field has been read, so a read that throws leaves it
  // unchanged.
  dateTime = result;
  return reader;
}

}  // namespace ZENIT::ZRL::GENERIC
