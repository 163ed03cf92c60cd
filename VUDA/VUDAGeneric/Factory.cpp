/*
 * Detects an analysis format from the files below a directory and opens it through the creator
 * registered for that format, turning every failure into the thread's current return code.
 * DetectAnalysisFormat checks ZEL before FID, so a tree that holds both counts as ZEL.
 * CreateAnalysis resets the return code first, so the CRetCode it returns holds only what this
 * call reported.
 */
#include "VUDA/VUDAGeneric/Factory.h"

#include <exception>

#include "VUDA/VUDAGeneric/AnalysisFormatRegistry.h"
#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAHelper/StdFileHelper.h"

namespace ZENIT::VUDA::READ {

namespace {

bool IsFileBelow(const std::string& strDirectory, const char* pszFileName) {
  try {
    return CStdFileHelper::FindFileRecursive(strDirectory, pszFileName).has_value();
  } catch (const std::exception& e) {
    // The file exception names only the directory; the log keeps the system's reason.
    ReportText(std::string("DetectAnalysisFormat ") + e.what(), SEVERITY_ERROR);
    // Reporting at error severity makes the file exception the thread's current return code; a
    // later report in the same operation replaces it.
    ReportException(CVUDAFileException(strDirectory, SOURCE_UNIT_STD_FILE_HELPER, __LINE__, VUDAERR_FILE_SEARCH),
                    SEVERITY_ERROR);
    return false;
  }
}

// Formats that are recognised but not read: opening them succeeds without an analysis.
bool IsFormatWithoutReader(int32_t nFormat) {
  // ZEL is excluded from the silent range, so a ZEL directory with no registered creator fails
  // instead of opening with no analysis.
  return nFormat >= ANALYSIS_FORMAT_SILENT_FIRST && nFormat <= ANALYSIS_FORMAT_SILENT_LAST &&
         nFormat != ANALYSIS_FORMAT_ZEL;
}

}  // namespace

int32_t DetectAnalysisFormat(const std::string& strDirectory) {
  if (IsFileBelow(strDirectory, ANALYSIS_FILE_ZEL)) return ANALYSIS_FORMAT_ZEL;
  if (IsFileBelow(strDirectory, ANALYSIS_FILE_FID)) return ANALYSIS_FORMAT_FID;
  return ANALYSIS_FORMAT_NONE;
}

CRetCode CreateAnalysis(std::shared_ptr<IAnalysis>& spAnalysis, const std::string& strDirectory) {
  spAnalysis.reset();
  ResetCurrentRetCode();
  try {
    const int32_t nFormat = DetectAnalysisFormat(strDirectory);
    // The creator is a copy taken under the registry lock, so it can run while other threads
    // register or look up.
    if (const FAnalysisCreator fnCreate = FindAnalysisFormat(nFormat)) {
      std::shared_ptr<IAnalysis> spCreated = fnCreate(strDirectory);
      // A creator that made nothing has failed, whatever it says.
      if (!spCreated) throw CVUDAFactoryException(SOURCE_UNIT_FACTORY, __LINE__, VUDAERR_FACTORY);
      spAnalysis = std::move(spCreated);
    } else if (!IsFormatWithoutReader(nFormat)) {
      if (nFormat == ANALYSIS_FORMAT_ZEL)
        ReportText("CreateAnalysis: no reader registered for analysis format " + std::to_string(nFormat),
                   SEVERITY_ERROR);
      throw CVUDAFactoryException(SOURCE_UNIT_FACTORY, __LINE__, VUDAERR_FACTORY);
    }
  } catch (const std::exception& e) {
    // Catches the creator's exceptions and the factory exceptions thrown above; reporting them at
    // error severity stores them as the current return code, which is returned below.
    ReportException(e, SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

}  // namespace ZENIT::VUDA::READ
