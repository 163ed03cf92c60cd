#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ZRL/ZRLGeneric/ZrlException.h"

namespace ZENIT::ZRL::GENERIC {

// The context that a CDSSException leaves in the process-wide context table under its slot.
struct SDSSContext {
  std::array<std::string, 5> arrTexts;
  std::string strSourceFile;
  int32_t nLine = -1;
};

// A data storage failure: the error number is the 32-bit storage code (0xC40000xx). Each new
// exception takes the next of 127 context slots (wrapping from 127 to 1, dropping what the slot
// held) and stores its texts there; the extended code (slot << 9 | code) names that slot.
class CDSSException : public CZrlException {
public:
  CDSSException(uint32_t nCode, const std::string& strText1, const std::string& strText2,
                const std::string& strText3, const std::string& strText4,
                const std::string& strText5, bool bFlag, std::string strSourceFile,
                int32_t nLine);

  uint32_t GetCode() const noexcept { return static_cast<uint32_t>(GetErrorNumber()); }
  uint32_t GetExtendedCode() const noexcept { return m_nExtendedCode; }
  uint32_t GetSlot() const noexcept { return m_nSlot; }
  bool GetFlag() const noexcept { return m_bFlag; }
  // The context texts of this exception, index 0 to 4; kept with the object as well, so they
  // survive the reuse of its slot by a later exception.
  const std::string& GetText(size_t nIndex) const { return m_arrTexts.at(nIndex); }

  // What the context table holds for the slot that an extended code names; nullopt for an
  // empty slot. A slot reused since shows the later exception's context.
  static std::optional<SDSSContext> LookupContext(uint32_t nExtendedCode);

  static constexpr uint32_t SLOT_SHIFT = 9;
  static constexpr uint32_t SLOT_COUNT = 127;
  static constexpr uint32_t SLOT_MASK = 0x7F;

private:
  std::array<std::string, 5> m_arrTexts;
  bool m_bFlag;
  uint32_t m_nSlot;
  uint32_t m_nExtendedCode;
};

}  // namespace ZENIT::ZRL::GENERIC
