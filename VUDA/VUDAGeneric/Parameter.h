#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "VUDA/VUDAGeneric/Any.h"
#include "VUDA/VUDAGeneric/AttribMap.h"

namespace ZENIT::VUDA {

// A named acquisition parameter: its value (the CAny base) and its text attributes ("group",
// "unit", "description", "value", "displayname", "internalname", "simplindex"). Copies carry the
// value and every attribute.
class CParameter : public CAny {
public:
  CParameter() = default;
  explicit CParameter(CAny value) : CAny(std::move(value)) {}

  CAttribMap<std::string>& Attributes() noexcept { return m_attributes; }
  const CAttribMap<std::string>& Attributes() const noexcept { return m_attributes; }
  // A missing attribute reads as an empty text.
  std::string GetAttribute(std::string_view svKey) const { return m_attributes.GetAttribute(svKey); }
  // The attribute where it lies, nullptr when missing: for readers that only look.
  const std::string* FindAttribute(std::string_view svKey) const { return m_attributes.FindAttribute(svKey); }
  void SetAttribute(const std::string& strKey, std::string strValue) {
    m_attributes.SetAttribute(strKey, std::move(strValue));
  }

  bool operator==(const CParameter& other) const {
    return CAny::operator==(other) && m_attributes == other.m_attributes;
  }

private:
  CAttribMap<std::string> m_attributes;
};

}  // namespace ZENIT::VUDA
