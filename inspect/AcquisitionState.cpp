#include "inspect/AcquisitionState.h"

#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelContainerAccess.h"
#include "VUDA/VUDAZel/ZelRecords.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"

namespace ZENIT::PELIDOR {

EAcquisitionState ReadAcquisitionState(const std::string& strDirectory) {
  const std::string strFile = strDirectory + VUDA::READ::ZEL_PATH_SEPARATOR + VUDA::READ::ZEL_FILE_NAME;
  // The process-wide container of the file, read on up to the file's end as it is now: a reader
  // following the acquisition holds it already, and reading on costs what was added since. A
  // container of its own read the whole file at every question, and held all its sessions a
  // second time while it did. A writable one is this process writing: it knows the file.
  const VUDA::READ::CSharedTamrel spTamrel = VUDA::READ::AcquireContainer(strFile);
  if (!spTamrel->IsWritable()) spTamrel->RereadSessions();
  return VUDA::READ::ReadAnalysisRecord(*spTamrel).m_nStatus == Tamrel::ANALYSIS_STATUS_RUNNING
             ? EAcquisitionState::Running
             : EAcquisitionState::Finished;
}

}  // namespace ZENIT::PELIDOR
