#pragma once
// What the container runtime asks of its surroundings: a clock in whole seconds for its idle and
// flush limits, and the free space of a disk before it writes. Both can be replaced for the whole
// process, so that tests move time on and shrink disks instead of waiting and filling them.

#include <cstdint>
#include <string>

namespace Tamrel {

using TSecondsClock = int64_t (*)();
using TFreeSpaceQuery = uint64_t (*)(const std::string& strPath);

// Seconds of a clock that never runs backwards; only differences are meaningful.
int64_t GetRuntimeSeconds();
// Installs the clock (nullptr: the system's again) and returns the one it replaced.
TSecondsClock SetRuntimeClock(TSecondsClock pfnClock) noexcept;

// Bytes free for this process on the disk that holds the path's directory. The disk's own query
// fails with CZrlSuppException (the directory is missing, or the system cannot tell).
uint64_t GetFreeSpace(const std::string& strPath);
// Installs the query (nullptr: the disk's again) and returns the one it replaced.
TFreeSpaceQuery SetFreeSpaceQuery(TFreeSpaceQuery pfnQuery) noexcept;

}  // namespace Tamrel
