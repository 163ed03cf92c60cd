#pragma once

#include <string>

namespace ZENIT::PELIDOR {

// Whether an acquisition is still writing the analysis, as its analysis record says. A record
// that stores no status (the oldest versions) was written by a finished acquisition.
enum class EAcquisitionState { Running, Finished };

// Reads the analysis record of the directory's analysis file as it is now: the process' container
// of the file is read on to the file's end first (so a record rewritten since another reader
// opened the file is seen). Throws std::exception when the file or its record cannot be read.
EAcquisitionState ReadAcquisitionState(const std::string& strDirectory);

}  // namespace ZENIT::PELIDOR
