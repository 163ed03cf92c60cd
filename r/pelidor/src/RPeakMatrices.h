#pragma once

#include <Rcpp.h>

#include <cstdint>
#include <vector>

#include "RAnalysis.h"

namespace ZENIT::RPKG {

// The peak matrices (columns mz, intensity) of the spectra at the 0-based indices, in the order
// given, the arrays of data mode nMode decoded on nThreads workers. Each worker lays a spectrum's
// arrays out as the matrix's values in a block of its own (a profile's pages mapped in one call,
// not faulted in one by one), and R's thread makes that block the matrix's memory (R's custom
// allocators): the matrices are ordinary R vectors, counted by R's collector, yet R's thread
// neither copies the values nor takes the page faults of 1.6 GB of new memory, which for
// profiles cost more than the decoding. A spectrum asked for twice is read once and its matrix
// shared, as R shares any value. Call on R's thread.
Rcpp::List ReadPeakMatrices(CRAnalysis& analysis, const std::vector<int32_t>& vecIndices, int nMode, int nThreads);

// A matrix of the arrays, copied into memory R allocates.
SEXP PeakMatrix(const double* pMz, const double* pIntensity, size_t nPoints);

}  // namespace ZENIT::RPKG
