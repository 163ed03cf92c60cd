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
};

}  // namespace Tamrel
