#pragma once

#include <ostream>
#include <string>

#include "inspect/AnalysisVerification.h"

namespace ZENIT::PELIDOR {

// Writes what `pelidor verify <strPath>` writes of a finished verification of strPath (the
// browser's reader takes the check in steps, and prints it as the tool does); returns the exit
// status.
int WriteVerification(const std::string& strPath, const SVerification& verification, std::ostream& out,
                      std::ostream& err);

}  // namespace ZENIT::PELIDOR
