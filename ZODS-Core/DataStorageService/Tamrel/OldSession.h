#pragma once

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"

namespace Tamrel {

// A session read from the file. Construction reads the header (TAMREL_ERR_SESSION_HEADER when
// it is short or has the wrong magic) and the directory; a missing or unreadable directory is
// rebuilt by scanning the blocks, which makes the session damaged, or, when that fails, marks
// the whole container corrupt and read-only while the blocks scanned so far stay readable.
class CTamrel::COldSession : public CTamrel::CSession {
public:
  COldSession(CTamrel& tamrel, uint32_t nPosition);

  // For a session read while its writer was still appending to it (unfinished, its blocks
  // scanned whole): scans on from where the last scan stopped to the file's end as the container
  // knows it now, after checking that the session header still says unfinished and that the last
  // block scanned is still there. False when it is not so, or the scan fails: the caller then
  // reads the sessions again from the start, which reports what is wrong as a first reading does.
  // So a reader following a writer reads each block once, not the whole session at every poll.
  bool ContinueScan();
};

}  // namespace Tamrel
