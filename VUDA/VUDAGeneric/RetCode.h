#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace ZENIT::VUDA {

class CVUDABaseException;

// The result of every operation of the analysis data interface: empty on success, otherwise a
// shared handle to the exception reported last. Copies share the exception object, which is
// never changed after it has been stored.
class CRetCode {
public:
  CRetCode() noexcept = default;
  explicit CRetCode(std::shared_ptr<const std::exception> spException) noexcept
      : m_spException(std::move(spException)) {}
  CRetCode(const CRetCode&) = default;
  CRetCode(CRetCode&&) noexcept = default;
  CRetCode& operator=(const CRetCode&) = default;
  CRetCode& operator=(CRetCode&&) noexcept = default;
  virtual ~CRetCode() = default;

  bool IsSuccess() const noexcept { return m_spException == nullptr; }
  bool HasError() const noexcept { return m_spException != nullptr; }

  const std::shared_ptr<const std::exception>& GetException() const noexcept { return m_spException; }
  // The held exception if it belongs to the VUDA family, else nullptr.
  const CVUDABaseException* GetVudaException() const noexcept;
  // The code of a held VUDA exception; VUDAERR_NO_VUDA_CODE on success or for a foreign one.
  int32_t GetErrorCode() const noexcept;
  // what() of the held exception; empty on success.
  std::string GetErrorText() const;

  void SetException(std::shared_ptr<const std::exception> spException) noexcept {
    m_spException = std::move(spException);
  }
  void Clear() noexcept { m_spException.reset(); }

private:
  std::shared_ptr<const std::exception> m_spException;
};

// The current return code of the calling thread. Every operation starts with
// ResetCurrentRetCode(), lets failures arrive here through ReportException, and returns a copy of
// GetCurrentRetCode(). It is kept per thread so that threads using objects of their own never see
// each other's results.
CRetCode& GetCurrentRetCode() noexcept;
void ResetCurrentRetCode() noexcept;

}  // namespace ZENIT::VUDA
