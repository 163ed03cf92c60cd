/*
 * Runs a program found on PATH with the given arguments and the current environment, waits for it,
 * and returns its exit status as one number.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "platform/Process.h"

extern char** environ;

namespace ZENIT::PLATFORM {

int RunProcess(const std::vector<std::string>& vecArgs) {
  if (vecArgs.empty()) throw std::invalid_argument("no program to run");
  std::vector<char*> vecArgv;
  // The pointers stay valid because vecArgs outlives the spawn; the const_cast only meets the argv
  // signature.
  for (const std::string& strArg : vecArgs) vecArgv.push_back(const_cast<char*>(strArg.c_str()));
  vecArgv.push_back(nullptr);

  // Flushes every C stream, so text printed before the call comes out before the child's output.
  std::fflush(nullptr);
  pid_t pid = 0;
  // posix_spawnp reports a failed exec (a missing or unrunnable program) as its own result.
  const int nError = ::posix_spawnp(&pid, vecArgv[0], nullptr, nullptr, vecArgv.data(), environ);
  if (nError != 0) throw CProcessStartError(nError, vecArgs.front());

  int nStatus = 0;
  while (::waitpid(pid, &nStatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for '" + vecArgs.front() + "'");
  }
  if (WIFEXITED(nStatus)) return WEXITSTATUS(nStatus);
  // A death by signal gives 128 plus its number, as shells report it: SIGKILL (9) gives 137.
  if (WIFSIGNALED(nStatus)) return 128 + WTERMSIG(nStatus);
  // Any other status gives 1.
  return 1;
}

std::string PythonProgramName() { return "python3"; }

}  // namespace ZENIT::PLATFORM
