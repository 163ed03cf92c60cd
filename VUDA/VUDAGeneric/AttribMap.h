#pragma once

#include <map>
#include <string>
#include <utility>

namespace ZENIT::VUDA {

// Named attributes of a value, ordered by key; setting a key again replaces its value.
template <class TValue>
class CAttribMap {
public:
  using MapType = std::map<std::string, TValue>;

  virtual ~CAttribMap() = default;

  void SetAttribute(const std::string& strKey, TValue value) { m_mapAttributes[strKey] = std::move(value); }
  bool HasAttribute(const std::string& strKey) const { return m_mapAttributes.count(strKey) != 0; }
  // The value of the key, or a default-constructed value when the key is missing.
  TValue GetAttribute(const std::string& strKey) const {
    const auto it = m_mapAttributes.find(strKey);
    return it == m_mapAttributes.end() ? TValue() : it->second;
  }
  bool RemoveAttribute(const std::string& strKey) { return m_mapAttributes.erase(strKey) != 0; }
  size_t GetAttributeCount() const noexcept { return m_mapAttributes.size(); }
  const MapType& GetAttributes() const noexcept { return m_mapAttributes; }

  bool operator==(const CAttribMap& other) const { return m_mapAttributes == other.m_mapAttributes; }

private:
  MapType m_mapAttributes;
};

}  // namespace ZENIT::VUDA
