#include "ZRL/ZRLGeneric/MagicNumber.h"

#include <map>
#include <mutex>

#include "ZRL/ZRLGeneric/ZrlConstants.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

// Value -> name of every magic made with a name. Threads make and check magics at once, so every
// insert and lookup holds the lock.
struct SNameRegistry {
  std::mutex mutex;
  std::map<uint32_t, std::string> mapNames;
};

SNameRegistry& NameRegistry() {
  // Never destroyed: a record may be read (and a mismatch reported) while statics are torn down.
  static SNameRegistry* s_pRegistry = new SNameRegistry;
  return *s_pRegistry;
}

void RegisterName(uint32_t nValue, const std::string& strName) {
  SNameRegistry& registry = NameRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.mapNames.insert_or_assign(nValue, strName);
}

}  // namespace

CMagicNumber::CMagicNumber(const std::string& strName) : m_nValue(NameHash(strName)) {
  RegisterName(m_nValue, strName);
}

CMagicNumber::CMagicNumber(uint32_t nValue, const std::string& strName) : m_nValue(nValue) {
  RegisterName(m_nValue, strName);
}

uint32_t CMagicNumber::NameHash(const std::string& strName) noexcept {
  uint32_t nHash = 0;
  for (unsigned char c : strName) {
    nHash ^= c;
    nHash = nHash >= 0x8000 ? ((nHash & 0x7FFF) << 1) | 1 : nHash << 1;
  }
  return ((nHash | 0xFBFA0000u) << 4) ^ static_cast<uint32_t>(strName.size());
}

std::string CMagicNumber::LookupName(uint32_t nValue) {
  SNameRegistry& registry = NameRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.mapNames.find(nValue);
  return it != registry.mapNames.end() ? it->second : "<unknown number>";
}

const CMagicNumber& MagicCStringAscii() {
  static const CMagicNumber s_magic(NAME_CSTRING_ASCII);
  return s_magic;
}

const CMagicNumber& MagicCStringArray() {
  static const CMagicNumber s_magic(MAGIC_CSTRINGARRAY, NAME_CSTRINGARRAY);
  return s_magic;
}

const CMagicNumber& MagicCArray() {
  static const CMagicNumber s_magic(MAGIC_CARRAY, NAME_CARRAY);
  return s_magic;
}

}  // namespace ZENIT::ZRL::GENERIC
