/*
 * Runs an external program, waits for it and returns its exit code. RunProcess resolves the first
 * argument to a file through FindProgram, which takes a name with a separator or drive colon as a
 * path and otherwise searches the PATH entries in order; for a name without an extension, the
 * ".exe" file is tried first. The child gets inheritable copies of the three standard handles, and
 * those copies are closed as soon as creation has finished, whether or not it succeeded. A missing
 * program or a failed start throws CProcessStartError; a lost exit code throws std::runtime_error.
 */
#include <windows.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/Process.h"
#include "platform/win32/WideText.h"

namespace ZENIT::PLATFORM {

namespace {

bool IsFile(const std::wstring& strPath) {
  const DWORD nAttributes = ::GetFileAttributesW(strPath.c_str());
  return nAttributes != INVALID_FILE_ATTRIBUTES && !(nAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasExtension(const std::wstring& strName) {
  // A dot counts only after the last separator: "tool.exe" has an extension, while "dir.v2\\tool"
  // does not, because its dot comes before the backslash.
  const size_t nSlash = strName.find_last_of(L"\\/:");
  const size_t nDot = strName.rfind(L'.');
  return nDot != std::wstring::npos && (nSlash == std::wstring::npos || nDot > nSlash);
}

// The file to run: a path as given, or the first match on PATH. CreateProcess would look in
// the working directory first, where any file of that name would run; PATH alone decides here.
std::optional<std::wstring> FindProgram(const std::wstring& strName) {
  // Directories never match. For "tool", a file "tool.exe" wins over a bare "tool"; "tool.cmd" is
  // taken as it stands.
  auto existing = [](const std::wstring& strPath) -> std::optional<std::wstring> {
    if (!HasExtension(strPath) && IsFile(strPath + L".exe")) return strPath + L".exe";
    if (IsFile(strPath)) return strPath;
    return std::nullopt;
  };
  // Any separator or drive colon means the caller gave a path, so PATH is not consulted; the
  // attribute query resolves a relative path against the working directory.
  if (strName.find_first_of(L"\\/:") != std::wstring::npos) return existing(strName);
  // With no buffer, the call returns the size needed including the terminator. A second call
  // returns the length without it, so the resize drops the trailing null: for a PATH of "C:\a",
  // that is 5 and then 4.
  const DWORD nLength = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (nLength == 0) return std::nullopt;
  std::wstring strPath(nLength, L'\0');
  strPath.resize(::GetEnvironmentVariableW(L"PATH", strPath.data(), nLength));
  size_t nStart = 0;
  // "<=" lets a trailing empty entry be visited and then skipped: for "C:\a;" the entries are
  // "C:\a", then "" at nStart 5, after which nStart becomes 6 and the loop ends.
  while (nStart <= strPath.size()) {
    size_t nEnd = strPath.find(L';', nStart);
    if (nEnd == std::wstring::npos) nEnd = strPath.size();
    std::wstring strDir = strPath.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    // Entries may be quoted to hold a ';'.
    if (strDir.size() >= 2 && strDir.front() == L'"' && strDir.back() == L'"') strDir = strDir.substr(1, strDir.size() - 2);
    if (strDir.empty()) continue;
    if (strDir.back() != L'\\' && strDir.back() != L'/') strDir += L'\\';
    if (auto found = existing(strDir + strName)) return found;
  }
  return std::nullopt;
}

// A standard handle the child can inherit; the process' own may not be inheritable.
HANDLE InheritableCopy(DWORD nWhich) {
  // A missing or invalid standard handle is passed through unchanged, since there is nothing to
  // duplicate.
  const HANDLE hHandle = ::GetStdHandle(nWhich);
  if (hHandle == nullptr || hHandle == INVALID_HANDLE_VALUE) return hHandle;
  HANDLE hCopy = nullptr;
  // On failure the child gets the original handle, which it inherits only if that handle is
  // inheritable already.
  if (!::DuplicateHandle(::GetCurrentProcess(), hHandle, ::GetCurrentProcess(), &hCopy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return hHandle;
  return hCopy;
}

}  // namespace

int RunProcess(const std::vector<std::string>& vecArgs) {
  if (vecArgs.empty()) throw std::invalid_argument("no program to run");
  const std::optional<std::wstring> program = FindProgram(ToWidePath(vecArgs.front()));
  if (!program) throw CProcessStartError(ERROR_FILE_NOT_FOUND, vecArgs.front());
  std::wstring strCommandLine = ToWide(WindowsCommandLine(vecArgs));

  // Flushes every C stream so that this process's buffered output appears before anything the
  // child writes to the shared handles.
  std::fflush(nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The flag makes the child use the three handles below; inheritance itself needs the TRUE passed
  // to CreateProcessW.
  startup.dwFlags = STARTF_USESTDHANDLES;
  const HANDLE hHandles[3] = {InheritableCopy(STD_INPUT_HANDLE), InheritableCopy(STD_OUTPUT_HANDLE),
                              InheritableCopy(STD_ERROR_HANDLE)};
  startup.hStdInput = hHandles[0];
  startup.hStdOutput = hHandles[1];
  startup.hStdError = hHandles[2];
  PROCESS_INFORMATION process{};
  const BOOL bStarted = ::CreateProcessW(program->c_str(), strCommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                         nullptr, &startup, &process);
  // The error is captured before the cleanup below, whose calls may overwrite the thread's last
  // error.
  const DWORD nStartError = bStarted ? 0 : ::GetLastError();
  const DWORD nStd[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  // Only copies made by InheritableCopy differ from the current standard handles, so originals and
  // null or invalid handles stay open.
  for (int i = 0; i < 3; ++i)
    if (hHandles[i] != ::GetStdHandle(nStd[i]) && hHandles[i] != nullptr && hHandles[i] != INVALID_HANDLE_VALUE)
      ::CloseHandle(hHandles[i]);
  if (!bStarted) throw CProcessStartError(static_cast<int>(nStartError), vecArgs.front());

  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD nExitCode = 1;
  const BOOL bHaveCode = ::GetExitCodeProcess(process.hProcess, &nExitCode);
  ::CloseHandle(process.hProcess);
  if (!bHaveCode) throw std::runtime_error("cannot learn how '" + vecArgs.front() + "' ended");
  return static_cast<int>(nExitCode);
}

// RunProcess appends ".exe" when searching, so this name finds "python.exe" on PATH.
std::string PythonProgramName() { return "python"; }

}  // namespace ZENIT::PLATFORM
