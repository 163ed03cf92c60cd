#pragma once
// How the access layer turns what happens below it into its own three exceptions: mapped error
// codes of a result record, and the wrapping that replaces every other exception.

#include <string>
#include <utility>

#include "VUDA/VUDAGeneric/RetCode.h"
#include "access/RIXOExceptions.h"

namespace ZENIT::CORVANEACCESS {

// Raises the exception a failed result stands for: code 48 no analysis (kind 0), codes 7 and 98
// corrupt (kind 1), code 131 seems corrupt (kind 2), each with the function text and the path.
// Success and every other code return: the operation goes on with what its out values hold.
void RaiseMappedError(const VUDA::CRetCode& retCode, const char* pszFunction, const std::string& strPath);

// Runs an operation so that only access-layer exceptions leave it: a RIXOBaseException passes
// unchanged, anything else (an exception from below, a memory failure) becomes a
// RIXOUnexpectedException with the operation's function text.
template <class TOperation>
decltype(auto) CallWrapped(const char* pszFunction, TOperation&& operation) {
  try {
    return std::forward<TOperation>(operation)();
  } catch (const RIXOBaseException&) {
    throw;
  } catch (...) {
    throw RIXOUnexpectedException(pszFunction);
  }
}

}  // namespace ZENIT::CORVANEACCESS
