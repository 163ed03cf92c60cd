#include "inspect/AcquisitionState.h"

#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelRecords.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"

namespace ZENIT::PELIDOR {

EAcquisitionState ReadAcquisitionState(const std::string& strDirectory) {
  const std::string strFile = strDirectory + VUDA::READ::ZEL_PATH_SEPARATOR + VUDA::READ::ZEL_FILE_NAME;
  // Not the process-wide container list: a container it holds open would show the record as it
  // was when that reader opened the file.
  const Tamrel::CTamrel tamrel(strFile, true);
  return VUDA::READ::ReadAnalysisRecord(tamrel).m_nStatus == Tamrel::ANALYSIS_STATUS_RUNNING
             ? EAcquisitionState::Running
             : EAcquisitionState::Finished;
}

}  // namespace ZENIT::PELIDOR
