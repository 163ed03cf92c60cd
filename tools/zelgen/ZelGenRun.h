#pragma once

#include <ostream>

#include "tools/zelgen/ZelGenCommandLine.h"

namespace ZENIT::ZELGEN {

// Writes the analysis the options describe, reporting progress on out (nothing when quiet). A
// live run closes the records' session first (status 2), then appends one session per interval
// and finishes with status 3; each progress line is flushed as soon as its session is complete,
// so that a process following the file knows what it may expect. Failures throw.
void RunZelGen(const SZelGenOptions& options, std::ostream& out);

}  // namespace ZENIT::ZELGEN
