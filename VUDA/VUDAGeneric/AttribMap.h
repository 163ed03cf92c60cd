#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZENIT::VUDA {

// Named attributes of a value, ordered by key; setting a key again replaces its value. A value
// has a handful of attributes and every spectrum's parameters are made and copied with theirs,
// so they lie in one sorted array: one allocation where a tree took one per attribute.
template <class TValue>
class CAttribMap {
public:
  using MapType = std::vector<std::pair<std::string, TValue>>;

  virtual ~CAttribMap() = default;

  void Reserve(size_t nAttributes) { m_vecAttributes.reserve(nAttributes); }
  void SetAttribute(const std::string& strKey, TValue value) {
    const auto it = LowerBound(strKey);
    if (it != m_vecAttributes.end() && it->first == strKey) it->second = std::move(value);
    else m_vecAttributes.emplace(it, strKey, std::move(value));
  }
  bool HasAttribute(std::string_view svKey) const { return FindAttribute(svKey) != nullptr; }
  // The value of the key, or a default-constructed value when the key is missing.
  TValue GetAttribute(std::string_view svKey) const {
    const TValue* pValue = FindAttribute(svKey);
    return pValue == nullptr ? TValue() : *pValue;
  }
  // The value of the key where it lies, nullptr when the key is missing.
  const TValue* FindAttribute(std::string_view svKey) const {
    const auto it = std::lower_bound(m_vecAttributes.begin(), m_vecAttributes.end(), svKey,
                                     [](const auto& entry, std::string_view sv) { return entry.first < sv; });
    return it != m_vecAttributes.end() && it->first == svKey ? &it->second : nullptr;
  }
  bool RemoveAttribute(std::string_view svKey) {
    const auto it = LowerBound(svKey);
    if (it == m_vecAttributes.end() || it->first != svKey) return false;
    m_vecAttributes.erase(it);
    return true;
  }
  size_t GetAttributeCount() const noexcept { return m_vecAttributes.size(); }
  // The (key, value) pairs in key order.
  const MapType& GetAttributes() const noexcept { return m_vecAttributes; }

  bool operator==(const CAttribMap& other) const { return m_vecAttributes == other.m_vecAttributes; }

private:
  typename MapType::iterator LowerBound(std::string_view svKey) {
    return std::lower_bound(m_vecAttributes.begin(), m_vecAttributes.end(), svKey,
                            [](const auto& entry, std::string_view sv) { return entry.first < sv; });
  }

  MapType m_vecAttributes;
};

}  // namespace ZENIT::VUDA
