#pragma once

#include <nanobind/nanobind.h>

namespace ZENIT::PYTHON {

// Creates the package's exception classes in the module (PelidorError and its subclasses for the
// access layer's kinds, ClosedAnalysisError) and translates the access layer's exceptions into
// them: the message unchanged, with its error kind and analysis path as attributes. A convert
// request that cannot be carried out as asked becomes ValueError.
void RegisterErrors(nanobind::module_& m);

}  // namespace ZENIT::PYTHON
