#pragma once

namespace ZENIT::VNK {

// The toolbox's trace sink. Traces explain a false result to a developer reading the call site;
// no behaviour depends on them, so they are discarded and their arguments never formatted.
template <typename... TArgs>
inline void ToolboxTrace(const char* /*szFormat*/, const TArgs&... /*args*/) {}

}  // namespace ZENIT::VNK
