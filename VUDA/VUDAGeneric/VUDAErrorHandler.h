#pragma once

#include <exception>
#include <memory>

namespace ZENIT::VUDA {

// Receives reported warnings (HandleError) and errors (HandleFatalError). This default stores
// the exception as the calling thread's current return code, replacing an earlier one: a shared
// handle as it is, a reference as a copy of its most-derived class. A replacement is called from
// every thread that reports, possibly at the same time.
class CVUDAErrorHandler {
public:
  virtual ~CVUDAErrorHandler() = default;
  virtual void HandleError(const std::shared_ptr<const std::exception>& spException);
  virtual void HandleError(const std::exception& exception);
  virtual void HandleFatalError(const std::shared_ptr<const std::exception>& spException);
  virtual void HandleFatalError(const std::exception& exception);
};

// A shared copy of an exception that keeps what a later reader needs: a VUDA exception as a
// clone of its most-derived class, any other as a std::exception carrying the same what() text.
std::shared_ptr<const std::exception> CopyException(const std::exception& exception);

}  // namespace ZENIT::VUDA
