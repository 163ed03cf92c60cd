// Opens an analysis through the installed access layer and prints its spectrum count and the
// first m/z of its first line spectrum, for comparison with `pelidor dump`.
#include <cstdio>
#include <string>
#include <vector>

#include "access/AccessInterfaces.h"

using namespace ZENIT::CORVANEACCESS;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer <analysis directory>\n");
    return 64;
  }
  IAnalysis* pAnalysis = nullptr;
  try {
    pAnalysis = CreateAnalysisAccess(argv[1]);
  } catch (const RIXOBaseException& e) {
    std::fprintf(stderr, "consumer: %s\n", e.GetErrorMessage().c_str());
    return 2;
  }
  ISpectra* pSpectra = pAnalysis->GetSpectraInterface();
  const int nCount = pSpectra->GetNumberOfSpectra();
  std::printf("spectra %d\n", nCount);
  std::vector<double> vecX, vecY;
  if (nCount > 0 && pSpectra->GetXYValuesForSpectrum(1, 0, &vecX, &vecY) && !vecX.empty())
    std::printf("first_mz %.17g\n", vecX.front());
  pAnalysis->ReleaseSpectraInterface(pSpectra);
  DestroyAnalysisAccess(pAnalysis);

  // An exception thrown inside the library is caught here by its type.
  try {
    DestroyAnalysisAccess(CreateAnalysisAccess(std::string(argv[1]) + "/no such analysis"));
  } catch (const RIXONoAnalysisException& e) {
    std::printf("refused kind %d\n", e.GetErrorKind());
  }
  return 0;
}
