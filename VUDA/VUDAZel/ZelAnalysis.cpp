/*
 * Answers the queries on one Zel analysis. The constructor opens the container and reads the
 * analysis record; each later query works from that record or from records it looks up in the
 * container. Every query resets the current return code, reports failures into it and returns it.
 * Collections and samples are built by the factories given to the constructor, which receive the
 * container handle and record. Queries this format does not answer report VUDAERR_NOT_IMPLEMENTED,
 * or its instrument variant for GetInstr.
 */
#include "VUDA/VUDAZel/ZelAnalysis.h"

#include <vector>

#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelContainerAccess.h"
#include "VUDA/VUDAZel/ZelRecords.h"
#include "ZODS-Core/DataStorageService/Structs/MethodDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/UserEntry.h"
#include "ZRL/ZRLGeneric/FileSpec.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::VUDA::READ {

using Tamrel::CTamrel;
using Tamrel::OptionalLong;
using ZRL::GENERIC::CZrlException;
using ZRL::GENERIC::CZrlSuppException;

namespace {

// Put in front of each message and exception text, so the log shows which call failed.
constexpr const char* OP_CONSTRUCTOR = "CZelAnalysis::CZelAnalysis";
constexpr const char* OP_GET_SPEC_COLLECTION = "CZelAnalysis::GetSpecCollection";
constexpr const char* OP_GET_VAR_TAB_DESCRIPTION = "CZelAnalysis::GetVarTabDescription";
constexpr const char* OP_GET_INSTR = "CZelAnalysis::GetInstr";
constexpr const char* OP_GET_SYSTEM_NAME = "CZelAnalysis::GetSystemName";
constexpr const char* OP_GET_SYSTEM_ID = "CZelAnalysis::GetSystemID";
constexpr const char* OP_GET_OPERATOR_NAME = "CZelAnalysis::GetOperatorName";
constexpr const char* OP_GET_METHOD_NAME = "CZelAnalysis::GetMethodName";
constexpr const char* OP_GET_ANALYSIS_NAME = "CZelAnalysis::GetAnalysisName";

// The foundation's text after the operation's name, as the log and the exception show it.
std::string WithCause(const char* szOperation, const std::exception& cause) {
  return std::string(szOperation) + " " + cause.what();
}

// Reports instead of throwing, at error severity, so the caller can still return the current
// return code.
void ReportNotImplemented(const char* szOperation, int32_t nLine, int32_t nCode = VUDAERR_NOT_IMPLEMENTED) {
  ReportException(CVUDANotImplException(szOperation, SOURCE_UNIT_ZEL_IMPL, nLine, nCode), SEVERITY_ERROR);
}

// Both kinds of separator count, so paths written with either one are trimmed the same way.
bool IsPathSeparatorChar(char c) { return c == '\\' || c == '/'; }

}  // namespace

CZelAnalysis::CZelAnalysis(const std::string& strFilePath, IPrivatSpecCollZel& specCollFactory,
                           IPrivatSampleZel& sampleFactory)
    : m_pSpecCollFactory(&specCollFactory), m_pSampleFactory(&sampleFactory) {
  // The container must be acquired before the record can be read from it. If reading fails, the
  // already assigned handle is destroyed with the half-built object and the container is released.
  try {
    m_spTamrel = AcquireContainer(strFilePath);
    m_analysisRecord = ReadAnalysisRecord(*m_spTamrel);
  } catch (const CZrlSuppException& e) {
    const std::string strMessage = WithCause(OP_CONSTRUCTOR, e);
    ReportText(strMessage, SEVERITY_ERROR);
    if (e.GetLibraryErrorCode() == ZRL::GENERIC::ZRLERR_WRONG_MAGIC)
      throw CVUDAIntegrityException(strMessage, SOURCE_UNIT_ZEL_IMPL, __LINE__, VUDAERR_INTEGRITY);
    throw CVUDAZrlException(strMessage, SOURCE_UNIT_ZEL_IMPL, __LINE__, VUDAERR_ZRL_READ);
  } catch (const CZrlException& e) {
    const std::string strMessage = WithCause(OP_CONSTRUCTOR, e);
    ReportText(strMessage, SEVERITY_ERROR);
    throw CVUDAZrlException(strMessage, SOURCE_UNIT_ZEL_IMPL, __LINE__, VUDAERR_ZRL_READ);
  }
}

// Fixed at ZEL_SPEC_COLLECTION_COUNT; it does not depend on the file.
CRetCode CZelAnalysis::GetSpecCollectionCount(int32_t& nCount) {
  ResetCurrentRetCode();
  nCount = ZEL_SPEC_COLLECTION_COUNT;
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetSpecCollection(std::shared_ptr<ISpecCollection>& spCollection,
                                         ESpecCollectionKind eKind) {
  // The spectra kind is the collection at index 0; any other kind gets an empty pointer and a
  // not-implemented report.
  if (eKind == ESpecCollectionKind::Spectra) return GetSpecCollection(spCollection, 0);
  ResetCurrentRetCode();
  spCollection.reset();
  ReportNotImplemented(OP_GET_SPEC_COLLECTION, __LINE__);
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetSpecCollection(std::shared_ptr<ISpecCollection>& spCollection, int32_t nIndex) {
  ResetCurrentRetCode();
  // Only index 0 exists. Any other index, negative ones included, empties the output and reports
  // not implemented.
  if (nIndex != 0) {
    spCollection.reset();
    ReportNotImplemented(OP_GET_SPEC_COLLECTION, __LINE__);
    return GetCurrentRetCode();
  }
  try {
    // Any std::exception from the factory becomes a report, so none leaves this query.
    spCollection = m_pSpecCollFactory->CreateSpecCollection(m_spTamrel, m_analysisRecord);
  } catch (const std::exception& e) {
    // Building the index fails on damaged summaries; the caller sees no collection then.
    spCollection.reset();
    ReportException(e, SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetVarTabDescription(std::shared_ptr<IVarTabDescription>&) {
  ResetCurrentRetCode();
  ReportNotImplemented(OP_GET_VAR_TAB_DESCRIPTION, __LINE__);
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetSample(std::shared_ptr<ISample>& spSample) {
  ResetCurrentRetCode();
  try {
    // The sample is found by the two halves of the sample id in the analysis record. On failure
    // spSample is left as the caller passed it.
    spSample = m_pSampleFactory->CreateSample(m_spTamrel, m_analysisRecord.GetSampleIdLow(),
                                              m_analysisRecord.GetSampleIdHigh());
  } catch (const std::exception& e) {
    ReportException(e, SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetInstr(std::shared_ptr<IInstrument>& spInstrument) {
  ResetCurrentRetCode();
  spInstrument.reset();
  ReportNotImplemented(OP_GET_INSTR, __LINE__, VUDAERR_INSTRUMENT_NOT_IMPLEMENTED);
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetAnalysisName(std::string& strName) {
  ResetCurrentRetCode();
  try {
    // The name of the directory that holds the file, extension included ("Run 7.x"). A directory
    // given with a trailing separator ("Run 7.x/") has it doubled before the file name; every
    // trailing separator goes, or the name would come out empty.
    const ZRL::GENERIC::CFileSpec file(m_spTamrel->GetPath());
    std::string strDirectory = file.GetDrive() + file.GetDirectory();
    while (!strDirectory.empty() && IsPathSeparatorChar(strDirectory.back())) strDirectory.pop_back();
    strName = ZRL::GENERIC::CFileSpec(strDirectory).GetNameWithExtension();
  } catch (const CZrlException& e) {
    ReportException(CVUDAZrlException(WithCause(OP_GET_ANALYSIS_NAME, e), SOURCE_UNIT_ZEL_IMPL, __LINE__,
                                      VUDAERR_ZRL_READ),
                    SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetSystemName(std::string& strName) {
  ResetCurrentRetCode();
  strName.clear();
  ReportNotImplemented(OP_GET_SYSTEM_NAME, __LINE__);
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetSystemID(int32_t&) {
  ResetCurrentRetCode();
  ReportNotImplemented(OP_GET_SYSTEM_ID, __LINE__);
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetAcquisitionDateTime(ZRL::GENERIC::CDateTimeTZI& dateTime) {
  ResetCurrentRetCode();
  // Taken from the record read at construction, so no container access is needed.
  dateTime = m_analysisRecord.m_acquisitionDateTime;
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetOperatorName(std::string& strName) {
  ResetCurrentRetCode();
  try {
    const CTamrel& tamrel = *m_spTamrel;
    std::vector<Tamrel::CUserEntry> vecUsers;
    // Every user record is read before matching. A damaged user record therefore fails the query
    // even when the operator's own record is intact.
    for (uint32_t nId : tamrel.FindUniqueIDs(CTamrel::CSearchOptions::ForType(Tamrel::DATABLOCK_DS_LS_USER)))
      vecUsers.push_back(ReadRecord<Tamrel::CUserEntry>(tamrel, nId));
    for (const Tamrel::CUserEntry& user : vecUsers) {
      // Both halves of the operator id must match; if several users share the id, the first one
      // read wins.
      if (user.m_nUserIdLow == m_analysisRecord.GetOperatorIdLow() &&
          user.m_nUserIdHigh == m_analysisRecord.GetOperatorIdHigh()) {
        strName = user.GetName();
        return GetCurrentRetCode();
      }
    }
    // Reached only when no user matches: reported as not found, with strName unchanged.
    ReportException(CVUDANotFoundException(OP_GET_OPERATOR_NAME, SOURCE_UNIT_ZEL_IMPL, __LINE__,
                                           VUDAERR_OPERATOR_NOT_FOUND),
                    SEVERITY_ERROR);
  } catch (const CZrlException& e) {
    // Container errors are wrapped with the operation name as a general error; other exceptions
    // are reported as they are.
    ReportException(CVUDABaseException(WithCause(OP_GET_OPERATOR_NAME, e), SOURCE_UNIT_ZEL_IMPL, __LINE__,
                                       VUDAERR_GENERAL),
                    SEVERITY_ERROR);
  } catch (const std::exception& e) {
    ReportException(e, SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

CRetCode CZelAnalysis::GetMethodName(std::string& strName) {
  ResetCurrentRetCode();
  try {
    // The first two options must equal the method id halves, the next two accept any value, and
    // the fifth must be absent.
    const CTamrel::CSearchOptions key(
        Tamrel::DATABLOCK_DS_METHOD,
        {OptionOf(m_analysisRecord.GetMethodIdLow()), OptionOf(m_analysisRecord.GetMethodIdHigh()),
         OptionalLong::Wildcard(), OptionalLong::Wildcard(), OptionalLong::Absent()});
    const CTamrel& tamrel = *m_spTamrel;
    strName = ReadRecord<Tamrel::CMethodDataEntry>(tamrel, tamrel.FindUniqueID(key, true)).GetName();
  } catch (const CZrlSuppException& e) {
    // A record of the wrong kind means a damaged file; anything else, a missing method.
    if (e.GetLibraryErrorCode() == ZRL::GENERIC::ZRLERR_WRONG_MAGIC)
      ReportException(CVUDAIntegrityException(OP_GET_METHOD_NAME, SOURCE_UNIT_ZEL_IMPL, __LINE__, VUDAERR_INTEGRITY),
                      SEVERITY_ERROR);
    else
      ReportException(CVUDANotFoundException(OP_GET_METHOD_NAME, SOURCE_UNIT_ZEL_IMPL, __LINE__,
                                             VUDAERR_METHOD_NOT_FOUND),
                      SEVERITY_ERROR);
  } catch (const std::exception&) {
    // Any other failure, including one from the lookup itself, counts as a missing method and not
    // as a read error.
    ReportException(CVUDANotFoundException(OP_GET_METHOD_NAME, SOURCE_UNIT_ZEL_IMPL, __LINE__,
                                           VUDAERR_METHOD_NOT_FOUND),
                    SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

}  // namespace ZENIT::VUDA::READ
