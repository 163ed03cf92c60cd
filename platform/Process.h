#pragma once
// Running another program and waiting for it. The arguments go to the program as a list, never
// through a shell, so no character of a path or a name can change what runs or split an
// argument in two.

#include <stdexcept>
#include <string>
#include <vector>

namespace ZENIT::PLATFORM {

// A program that could not be started (not found, not executable); what() names the program and
// gives the system's reason.
class CProcessStartError : public std::runtime_error {
public:
  CProcessStartError(int nOsError, const std::string& strProgram);
  int GetOsError() const noexcept { return m_nOsError; }

private:
  int m_nOsError;
};

// Runs vecArgs[0] with the arguments vecArgs[1...] and waits for it to end. A program name
// without a separator is looked up on PATH (on Windows also with ".exe" added). The program
// shares this process' environment and standard streams; what this process has buffered on
// them is written out first, so the two outputs keep their order. Returns the program's exit
// status; a program ended by a signal gives 128 + the signal, as shells report it. Throws
// CProcessStartError when the program cannot be started, std::invalid_argument for an empty list.
int RunProcess(const std::vector<std::string>& vecArgs);

// The command line from which the Microsoft C runtime's parser gives back exactly vecArgs as
// argv (the form CreateProcess takes): an argument with a space, a tab, a line break or a quote,
// and an empty one, is put in quotes; a quote inside is escaped with a backslash, and backslashes
// are doubled where they precede a quote, including the closing one. The program name, which
// the runtime reads without escapes, is quoted as it is; a name holding a quote cannot be
// spelt and throws std::invalid_argument.
std::string WindowsCommandLine(const std::vector<std::string>& vecArgs);

// The name of the Python 3 interpreter on PATH: "python3" on POSIX, "python" on Windows, whose
// installers do not provide "python3".
std::string PythonProgramName();

}  // namespace ZENIT::PLATFORM
