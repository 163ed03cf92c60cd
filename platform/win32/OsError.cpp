#include <windows.h>

#include <string>

#include "platform/PlatformFileException.h"
#include "platform/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace ZENIT::PLATFORM {

std::string OsErrorText(int nOsError) {
  wchar_t* pText = nullptr;
  const DWORD nLength = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(nOsError), 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
  if (nLength == 0 || !pText) return "error " + std::to_string(nOsError);
  std::wstring_view text(pText, nLength);
  // The system's texts end with a line break, which has no place inside a composed message.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.remove_suffix(1);
  std::string strText = FromWide(text);
  ::LocalFree(pText);
  return strText;
}

int NegativeSeekError() noexcept { return ERROR_NEGATIVE_SEEK; }

}  // namespace ZENIT::PLATFORM
