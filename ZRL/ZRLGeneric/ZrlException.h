#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace ZENIT::ZRL::GENERIC {

// Root of the foundation library's exceptions. Records who raised it (source unit and line, -1
// when unknown) and a class name; what() is "<class>::<message> in line <line> of file <source>"
// and stays the same text for the life of the object. Copies carry every field.
class CZrlException : public std::exception {
public:
  CZrlException(int32_t nErrorNumber, std::string strMessage, std::string strSourceFile = {},
                int32_t nLine = -1, std::string strClassName = "CZrlException");

  const char* what() const noexcept override;

  int32_t GetErrorNumber() const noexcept { return m_nErrorNumber; }
  const std::string& GetMessageText() const noexcept { return m_strMessage; }
  const std::string& GetSourceFile() const noexcept { return m_strSourceFile; }
  int32_t GetLine() const noexcept { return m_nLine; }
  const std::string& GetExceptionClassName() const noexcept { return m_strClassName; }

protected:
  // For derived classes whose message depends on their own fields.
  void SetMessageText(std::string strMessage);

private:
  void ComposeWhat();

  int32_t m_nErrorNumber;
  std::string m_strMessage;
  std::string m_strSourceFile;
  int32_t m_nLine;
  std::string m_strClassName;
  // Composed whenever a field changes rather than on the first what(), so that threads sharing
  // one exception object never write to it.
  std::string m_strWhat;
};

}  // namespace ZENIT::ZRL::GENERIC
