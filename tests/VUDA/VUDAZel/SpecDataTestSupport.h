#pragma once
// Helpers of the spectrum data and variable table tests: payload bytes patched in place (to make
// payloads lie about their own layout), the rejection check, and small analyses holding the data
// items of one spectrum, and the creates a spectrum needs.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "VUDA/VUDAZel/ZelSpecProxies.h"
#include "VUDA/VUDAZel/ZelVarTab.h"
#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/Coding.h"

namespace ZENIT::VUDA::TEST {

using ZRL::GENERIC::CBinary;

inline void PatchU32(CBinary& binary, size_t nOffset, uint32_t nValue) {
  ASSERT_LE(nOffset + 4, binary.GetSize());
  ZRL::GENERIC::EncodeFixed32(binary.GetData() + nOffset, nValue);
}

inline void PatchU16(CBinary& binary, size_t nOffset, uint16_t nValue) {
  ASSERT_LE(nOffset + 2, binary.GetSize());
  ZRL::GENERIC::EncodeFixed16(binary.GetData() + nOffset, nValue);
}

inline void PatchWord(CBinary& binary, size_t nWord, uint32_t nValue) { PatchU32(binary, 4 * nWord, nValue); }

// The first bytes of a payload, as a payload cut short.
inline CBinary Prefix(const CBinary& binary, size_t nSize) { return CBinary(binary.GetData(), nSize); }

// Runs the call, which must reject its payload as lying: CVUDAZrlException code 6.
template <class TCall>
::testing::AssertionResult Rejects(TCall call) {
  try {
    call();
  } catch (const CVUDAZrlException& e) {
    if (e.GetErrorCode() == VUDAERR_ZRL_READ) return ::testing::AssertionSuccess() << e.what();
    return ::testing::AssertionFailure() << "code " << e.GetErrorCode() << ": " << e.what();
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "another exception: " << e.what();
  }
  return ::testing::AssertionFailure() << "accepted";
}

// The creates a spectrum needs, without the rest of the factory.
class CSpectrumCreates : public READ::IPrivatProxiesZel, public READ::IPrivatVarTabZel {
public:
  std::shared_ptr<READ::ISpectrum> CreateSpectrumProxy(const READ::CSharedZelSpectrumData& spData) override {
    return std::make_shared<ZEL::CReadSpectrumProxy>(spData);
  }
  std::shared_ptr<READ::ISpecData> CreateSpecDataProxy(const READ::CSharedZelSpectrumData& spData,
                                                       int32_t nDataKind) override {
    return std::make_shared<ZEL::CReadSpecDataProxy>(spData, nDataKind);
  }
  std::shared_ptr<READ::IVarTab> CreateVarTab(const READ::CSharedTamrel& spTamrel,
                                              const READ::SZelSpectrumIndexEntry& entry) override {
    return std::make_shared<READ::CZelVarTab>(spTamrel, entry);
  }
};

// An analysis file holding data items of spectra as DATABLOCK_ANALYSIS_DATA_DATA blocks, and the
// index entry that finds them.
class CItemFile {
public:
  static constexpr uint32_t ANALYSIS_ID_LOW = 0x12345;
  static constexpr uint32_t ANALYSIS_ID_HIGH = 2;
  static constexpr uint32_t MODULE_KEY = 81;

  explicit CItemFile(const std::string& strName)
      : m_strPath((std::filesystem::path(::testing::TempDir()) / (strName + ".zel")).string()),
        m_pWriter(Tamrel::CTamrel::CreateNew(m_strPath)) {}

  void Add(uint32_t nSpectrum, uint32_t nItem, const CBinary& binPayload) {
    m_pWriter->AppendDataBlock(Tamrel::DATABLOCK_ANALYSIS_DATA_DATA, 0,
                               {Opt(ANALYSIS_ID_LOW), Opt(ANALYSIS_ID_HIGH), Opt(nSpectrum), Opt(nItem), Opt(MODULE_KEY)},
                               binPayload);
  }

  // Closes the writer and opens the file for reading.
  READ::CSharedTamrel Open() {
    if (m_pWriter) {
      m_pWriter->Close();
      m_pWriter.reset();
    }
    return std::make_shared<Tamrel::CTamrel>(m_strPath, true);
  }

  static READ::SZelSpectrumIndexEntry Entry(uint32_t nSpectrum, bool bSummaryComplete = true) {
    READ::SZelSpectrumIndexEntry entry;
    entry.m_dRetentionTime = 12.5;
    entry.m_nSpectrumNumber = nSpectrum;
    entry.m_vecPrecursors = {111.0};
    entry.m_nPrecursorCount = 1;
    entry.m_nAnalysisIdLow = ANALYSIS_ID_LOW;
    entry.m_nAnalysisIdHigh = ANALYSIS_ID_HIGH;
    entry.m_nModuleKey = MODULE_KEY;
    entry.m_bSummaryComplete = bSummaryComplete;
    return entry;
  }

private:
  static Tamrel::OptionalLong Opt(uint32_t nValue) { return Tamrel::OptionalLong(static_cast<int32_t>(nValue)); }

  std::string m_strPath;
  std::unique_ptr<Tamrel::CTamrel> m_pWriter;
};

}  // namespace ZENIT::VUDA::TEST
