#include "export/ParquetConversion.h"

#include <cstdlib>

#include "platform/Process.h"

namespace ZENIT::EXPORT {

namespace {

constexpr const char* ENVIRONMENT_PYTHON = "PELIDOR_PYTHON";

// The loader's exit status for a writer that cannot be imported; the writer itself ends with
// 0, 1 or 2, and the interpreter with 1 for an uncaught error.
constexpr int STATUS_IMPORT_FAILED = 3;

// Said after what is missing; also inside the loader's Python string, so it holds no double
// quote and no backslash.
constexpr const char* INSTALL_HINT =
    "install it with 'pip install <pelidor sources>[batch]' (or the pelidor wheel with its batch "
    "extra), or name a Python that has it in PELIDOR_PYTHON";

// Run with -c: the working directory it would put first on the module path is dropped, so a
// folder named pelidor where the user happens to stand cannot take the package's place.
std::string LoaderProgram() {
  return std::string(
             "import sys\n"
             "if sys.path and sys.path[0] == '':\n"
             "    del sys.path[0]\n"
             "try:\n"
             "    from pelidor.parquet import main\n"
             "except ImportError as error:\n"
             "    sys.stderr.write('pelidor convert: ' + sys.executable + ' cannot load the pelidor package '\n"
             "                     + 'that writes Parquet (' + str(error) + '); ' + \"") +
         INSTALL_HINT +
         "\\n\")\n"
         "    sys.exit(" +
         std::to_string(STATUS_IMPORT_FAILED) +
         ")\n"
         "sys.exit(main(sys.argv[1:], prog='pelidor convert'))\n";
}

std::string PythonProgram() {
  const char* pPython = std::getenv(ENVIRONMENT_PYTHON);
  return pPython && *pPython ? std::string(pPython) : PLATFORM::PythonProgramName();
}

}  // namespace

std::vector<std::string> ParquetWriterCommand(const std::string& strPython, const SConvertRequest& request) {
  std::vector<std::string> vecCommand = {strPython, "-c", LoaderProgram()};
  if (request.options.eData == EDataChoice::Profile) vecCommand.push_back("--profile");
  // A single level, as the command line made sure.
  if (request.options.selection.optMsLevels)
    vecCommand.push_back("--ms-level=" + std::to_string(request.options.selection.optMsLevels->Ranges().front().nFirst));
  // The joined forms and "--" keep an output or an analysis that starts with '-' a value.
  vecCommand.push_back("--output=" + request.strOutput);
  vecCommand.push_back("--");
  vecCommand.insert(vecCommand.end(), request.vecInputs.begin(), request.vecInputs.end());
  return vecCommand;
}

EParquetStatus RunParquetConversion(const SConvertRequest& request, std::ostream& err) {
  const std::string strPython = PythonProgram();
  int nStatus = 0;
  try {
    err.flush();
    nStatus = PLATFORM::RunProcess(ParquetWriterCommand(strPython, request));
  } catch (const PLATFORM::CProcessStartError& e) {
    err << "pelidor convert: " << e.what() << "; Parquet is written by the pelidor Python package: "
        << INSTALL_HINT << '\n';
    return EParquetStatus::Unavailable;
  }
  switch (nStatus) {
    case 0: return EParquetStatus::Ok;
    case 2: return EParquetStatus::BadRequest;
    case STATUS_IMPORT_FAILED: return EParquetStatus::Unavailable;
    case 1: return EParquetStatus::Failed;
    default: break;
  }
  // A crash, or an interpreter that is no Python: the writer said nothing of its own.
  err << "pelidor convert: the Parquet writer (" << strPython << ") ended with status " << nStatus << '\n';
  return EParquetStatus::Failed;
}

}  // namespace ZENIT::EXPORT
