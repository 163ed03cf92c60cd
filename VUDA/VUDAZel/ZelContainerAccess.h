#pragma once
// How the Zel objects obtain their container and the summaries of their spectra. Kept in one
// place so that handing containers out of the process-wide container list (and its summary
// cache) replaces just these two functions.

#include <string>

#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::VUDA::READ {

// The container of an analysis file, opened for shared reading; the last holder of the handle
// gives it back. Throws what opening the container throws.
CSharedTamrel AcquireContainer(const std::string& strFilePath);

// The summaries of a key, as one "CArray": magic, 32-bit count, then one CBinary per summary in
// search order. A summary collection block of the key answers at once (its 4-byte count, then
// the summaries as stored); otherwise the matching blocks are collected: for the older summary
// types every block matching the key, for the others every block of the key's type whose
// options 1, 2, 4 and 5 match and whose option 3 is present.
ZRL::GENERIC::CBinary GetSummaryContainer(const Tamrel::CTamrel& tamrel,
                                          const Tamrel::CTamrel::CSearchOptions& key);

// The key that lists the single summary blocks GetSummaryContainer collects for a key.
Tamrel::CTamrel::CSearchOptions SummaryBlocksKey(const Tamrel::CTamrel::CSearchOptions& key);

}  // namespace ZENIT::VUDA::READ
