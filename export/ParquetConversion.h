#pragma once
// Parquet files are written by the Python package's writer (pelidor.parquet), the one Parquet
// writer we depend on: the command line hands the whole request to a Python interpreter and
// reports how it went. The interpreter is PELIDOR_PYTHON when set, else the Python 3 on PATH.

#include <ostream>
#include <string>
#include <vector>

#include "export/ConvertCommandLine.h"

namespace ZENIT::EXPORT {

// How the Parquet writer ended.
enum class EParquetStatus {
  Ok,           // every analysis written
  Failed,       // some analysis failed (the writer said which) or the writer broke down
  BadRequest,   // the writer refused the command line (it said why)
  Unavailable,  // no interpreter, or the package cannot be imported in it (said on err)
};

// The interpreter's argument list for the request: the interpreter, a short program that loads
// the writer (telling a failed import apart by its exit status) and the writer's own arguments.
std::vector<std::string> ParquetWriterCommand(const std::string& strPython, const SConvertRequest& request);

// Runs the writer for a request with --format parquet. The writer prints its lines on this
// process' own standard output and error, whatever out and err are; err receives only what this
// side has to say (an interpreter that cannot be started).
EParquetStatus RunParquetConversion(const SConvertRequest& request, std::ostream& err);

}  // namespace ZENIT::EXPORT
