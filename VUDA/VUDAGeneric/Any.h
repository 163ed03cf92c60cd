#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace ZENIT::VUDA {

// The types a CAny can hold.
template <class T>
concept AnyValueType = std::same_as<T, long> || std::same_as<T, float> || std::same_as<T, std::string>;

// A type-erased value of type long, float or std::string, plus a flag that says whether a value
// has been set. Copies clone the content, so two CAny never share a value; swapping exchanges
// content and flag.
class CAny {
public:
  class placeholder {
  public:
    virtual ~placeholder() = default;
    virtual const std::type_info& type() const noexcept = 0;
    virtual std::unique_ptr<placeholder> clone() const = 0;
    // True only if the other holds the same type and an equal value (floats compare exactly).
    virtual bool equals(const placeholder& other) const noexcept = 0;
  };

  template <AnyValueType T>
  class holder : public placeholder {
  public:
    explicit holder(T value) : held(std::move(value)) {}
    const std::type_info& type() const noexcept override { return typeid(T); }
    std::unique_ptr<placeholder> clone() const override { return std::make_unique<holder>(held); }
    bool equals(const placeholder& other) const noexcept override {
      const auto* pOther = dynamic_cast<const holder*>(&other);
      return pOther != nullptr && pOther->held == held;
    }

    T held;
  };

  CAny() noexcept = default;
  template <AnyValueType T>
  explicit CAny(T value) : m_pContent(std::make_unique<holder<T>>(std::move(value))), m_bIsSet(true) {}
  CAny(const CAny& other)
      : m_pContent(other.m_pContent ? other.m_pContent->clone() : nullptr), m_bIsSet(other.m_bIsSet) {}
  CAny(CAny&& other) noexcept { Swap(other); }
  CAny& operator=(CAny other) noexcept {
    Swap(other);
    return *this;
  }
  virtual ~CAny() = default;

  // Holds the value and marks it set.
  template <AnyValueType T>
  void SetValue(T value) {
    m_pContent = std::make_unique<holder<T>>(std::move(value));
    m_bIsSet = true;
  }
  // No content, not set.
  void Clear() noexcept {
    m_pContent.reset();
    m_bIsSet = false;
  }
  void Swap(CAny& other) noexcept {
    std::swap(m_pContent, other.m_pContent);
    std::swap(m_bIsSet, other.m_bIsSet);
  }

  bool IsSet() const noexcept { return m_bIsSet; }
  bool IsEmpty() const noexcept { return m_pContent == nullptr; }
  // The held type; typeid(void) when empty.
  const std::type_info& type() const noexcept { return m_pContent ? m_pContent->type() : typeid(void); }
  template <AnyValueType T>
  bool Holds() const noexcept {
    return type() == typeid(T);
  }
  // The held value if it has type T, else nullptr.
  template <AnyValueType T>
  const T* Get() const noexcept {
    const auto* pHolder = dynamic_cast<const holder<T>*>(m_pContent.get());
    return pHolder ? &pHolder->held : nullptr;
  }

  // Equal flags and equal content (two empty contents are equal).
  bool operator==(const CAny& other) const noexcept {
    if (m_bIsSet != other.m_bIsSet) return false;
    if (!m_pContent || !other.m_pContent) return !m_pContent && !other.m_pContent;
    return m_pContent->equals(*other.m_pContent);
  }

private:
  std::unique_ptr<placeholder> m_pContent;
  bool m_bIsSet = false;
};

inline void swap(CAny& a, CAny& b) noexcept { a.Swap(b); }

}  // namespace ZENIT::VUDA
