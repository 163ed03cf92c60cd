#pragma once
// The exception family of the analysis data interface. Operations catch these into the current
// return code (see Report.h); only constructors and the format creators let them propagate.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace ZENIT::VUDA {

// Root of the family: what() is the message given at construction (by convention the failing
// operation, "CZelAnalysis::GetOperatorName"); the source unit, line and error code say where and
// why. Clone and Raise act on the most-derived class, so a stored copy keeps its identity.
class CVUDABaseException : public std::exception {
public:
  CVUDABaseException(std::string strMessage, std::string strSourceFile, int32_t nLine,
                     int32_t nErrorCode);

  const char* what() const noexcept override { return m_strMessage.c_str(); }
  // Extra text a class carries besides the message; empty unless a class adds one.
  virtual std::string GetAdditionalInfo() const { return {}; }
  // A heap copy of the most-derived object.
  virtual std::unique_ptr<CVUDABaseException> Clone() const;
  // Throws a copy of the most-derived object.
  [[noreturn]] virtual void Raise() const;

  const std::string& GetMessageText() const noexcept { return m_strMessage; }
  const std::string& GetSourceFile() const noexcept { return m_strSourceFile; }
  int32_t GetLine() const noexcept { return m_nLine; }
  int32_t GetErrorCode() const noexcept { return m_nErrorCode; }

private:
  std::string m_strMessage;
  std::string m_strSourceFile;
  int32_t m_nLine;
  int32_t m_nErrorCode;
};

// Gives a class of the family its own Clone and Raise; TBase is the class it derives from.
template <class TDerived, class TBase = CVUDABaseException>
class CVUDAExceptionT : public TBase {
public:
  using TBase::TBase;

  std::unique_ptr<CVUDABaseException> Clone() const override {
    return std::make_unique<TDerived>(static_cast<const TDerived&>(*this));
  }
  [[noreturn]] void Raise() const override { throw static_cast<const TDerived&>(*this); }
};

// The operation's message, source and code tell the rest; these classes add no fields.
class CVUDANotImplException : public CVUDAExceptionT<CVUDANotImplException> {
public:
  using CVUDAExceptionT::CVUDAExceptionT;
};
class CVUDANotFoundException : public CVUDAExceptionT<CVUDANotFoundException> {
public:
  using CVUDAExceptionT::CVUDAExceptionT;
};
class CVUDAInvalidIndex : public CVUDAExceptionT<CVUDAInvalidIndex> {
public:
  using CVUDAExceptionT::CVUDAExceptionT;
};
class CVUDAIntegrityException : public CVUDAExceptionT<CVUDAIntegrityException> {
public:
  using CVUDAExceptionT::CVUDAExceptionT;
};
class CVUDAZrlException : public CVUDAExceptionT<CVUDAZrlException> {
public:
  using CVUDAExceptionT::CVUDAExceptionT;
};

// No analysis could be made of a directory; the message is always "factory error".
class CVUDAFactoryException : public CVUDAExceptionT<CVUDAFactoryException> {
public:
  CVUDAFactoryException(std::string strSourceFile, int32_t nLine, int32_t nErrorCode);
};

// A file system failure; the message is always "file base exception" and the path that failed is
// the additional information.
class CVUDAFileException : public CVUDAExceptionT<CVUDAFileException> {
public:
  CVUDAFileException(std::string strPath, std::string strSourceFile, int32_t nLine,
                     int32_t nErrorCode);

  std::string GetAdditionalInfo() const override { return m_strPath; }
  const std::string& GetPath() const noexcept { return m_strPath; }

private:
  std::string m_strPath;
};

}  // namespace ZENIT::VUDA
