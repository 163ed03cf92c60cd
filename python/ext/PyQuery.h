#pragma once

#include <nanobind/nanobind.h>

namespace ZENIT::PYTHON {

// The query library's entry points: spectrum selections, chromatograms, extracted-ion
// chromatograms and the spectrum nearest a time. Texts are parsed by the query library itself,
// so Python refuses exactly what the command line refuses (CQueryError becomes ValueError).
void RegisterQuery(nanobind::module_& m);

}  // namespace ZENIT::PYTHON
