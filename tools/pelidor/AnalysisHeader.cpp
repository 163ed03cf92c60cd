/*
 * Reads an analysis's five descriptive fields for a report header. COpenAnalysis opens the
 * analysis and lets its open error reach the caller. Each field is then read through FieldText, so
 * an unreadable field becomes a "(not available: ...)" text instead of failing the whole header.
 */
#include "tools/pelidor/AnalysisHeader.h"

#include <functional>

#include "access/RIXOExceptions.h"
#include "tools/pelidor/NumberText.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/OutputText.h"

namespace ZENIT::PELIDOR {

namespace {

// Only RIXOBaseException becomes a text; any other exception from the getter leaves
// ReadHeaderFields.
std::string FieldText(const std::function<std::string()>& fnRead) {
  try {
    return fnRead();
  } catch (const CORVANEACCESS::RIXOBaseException& e) {
    return "(not available: " + TextFromPath(e.GetErrorMessage()) + ")";
  }
}

}  // namespace

REPORT::SReportHeader ReadHeaderFields(const std::string& strPath) {
  REPORT::SReportHeader header;
  COpenAnalysis analysis(strPath);
  CORVANEACCESS::IAnalysis& access = analysis.Analysis();
  header.strName = FieldText([&] { return TextFromPath(access.GetAnalysisName()); });
  header.strOperator = FieldText([&] { return TextFromAnalysis(access.GetOperatorName()); });
  header.strSample = FieldText([&] { return TextFromAnalysis(access.GetSampleName()); });
  header.strMethod = FieldText([&] { return TextFromAnalysis(access.GetMethodName()); });
  header.strAcquired = FieldText([&] { return DateTimeText(access.GetAnalysisDateTime()); });
  return header;
}

}  // namespace ZENIT::PELIDOR
