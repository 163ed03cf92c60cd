#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/OptionalLong.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "zelwriter/AnalysisSettings.h"
#include "zelwriter/SyntheticAcquisition.h"

namespace Tamrel {
class CTamrel;
}

namespace ZENIT::ZELWRITER {

// Writes one analysis directory: a new analysis.zel holding the analysis record, users, method,
// sample, acquisition module, summary format and variable descriptions, then the spectra of a
// synthetic acquisition, each as a summary, a line payload and (if asked) a profile payload.
// Every closed session leaves a complete file with good checksums; while a session is open the
// file ends in that unfinished session, which readers treat as damaged. A running acquisition
// (status 2) is turned into a finished one (status 3) by Finish, which rewrites the analysis
// record in place. Failures throw: std::invalid_argument for settings the format cannot hold,
// std::runtime_error for an existing analysis, and the container's exceptions for file errors.
// The synthetic acquisition a writer with these settings stores: a second one made from it gives
// the same scans, for comparing what readers return with what was written.
SSyntheticSettings SyntheticSettingsFor(const SAnalysisSettings& settings);

class CAnalysisWriter {
public:
  // Creates the directory if needed. An existing analysis.zel is replaced only when bReplace.
  // The first session is opened with the records; Finish or CloseSession closes it.
  CAnalysisWriter(const std::string& strDirectory, const SAnalysisSettings& settings, bool bRunning,
                  bool bReplace);
  // Closes the open session; an acquisition that was not finished keeps status 2.
  ~CAnalysisWriter();
  CAnalysisWriter(const CAnalysisWriter&) = delete;
  CAnalysisWriter& operator=(const CAnalysisWriter&) = delete;

  // Writes the next nSpectra scans into the open session (a new one when none is open). A
  // session is closed and a new one begun whenever it holds 2000 blocks, to keep directories
  // small.
  void WriteSpectra(uint32_t nSpectra);
  // Writes a scan made elsewhere (a CPeptideAcquisition's) as the next spectrum, instead of the
  // synthetic acquisition's; its nIndex must be the number of spectra written so far.
  void WriteScan(const SSyntheticSpectrum& spectrum);
  // Writes the first nBlocks blocks of the next scan (its summary, line payload and profile
  // payload, in this order; 0 writes none) into the open session and leaves the file as an
  // acquisition that crashed there does: the status it was begun with (2 for a running one),
  // the session without directory or checksum. The writer is finished afterwards.
  void StopAfterBlocks(uint32_t nBlocks);
  // Finishes the open session: the file is complete and consistent afterwards.
  void CloseSession();
  // Ends the acquisition: closes the session, writes the summary collection when asked (in a
  // session of its own), sets status 3 when the acquisition was running, and closes the file.
  void Finish();

  uint32_t GetSpectrumCount() const noexcept { return m_nSpectra; }
  const std::string& GetFilePath() const noexcept { return m_strFilePath; }
  // The spectrum number under which spectrum i (from 0) is stored: formats that store no
  // number count from 0, the others from 1.
  uint32_t SpectrumNumber(uint32_t nIndex) const noexcept;

private:
  void WriteRecords(bool bRunning);
  // Writes at most nBlocks of the scan's blocks; false when it stopped short of them all.
  bool WriteSpectrum(const SSyntheticSpectrum& spectrum, uint32_t nBlocks = UINT32_MAX);
  void WriteItem(int32_t nItem, uint32_t nSpectrum, const ZRL::GENERIC::CBinary& binPayload,
                 uint32_t nSlack);
  void WriteSummary(uint32_t nSpectrum, const ZRL::GENERIC::CBinary& binPayload);
  void WriteSummaryCollection();
  using SOptions = std::array<Tamrel::OptionalLong, Tamrel::OPTION_COUNT>;
  uint32_t Append(int32_t nType, uint32_t nAttributes, const SOptions& arrOptions,
                  const ZRL::GENERIC::CBinary& binPayload, uint32_t nSlack, bool bCompress);
  uint32_t ModuleKey() const noexcept;

  SAnalysisSettings m_settings;
  std::string m_strFilePath;
  std::unique_ptr<Tamrel::CTamrel> m_pTamrel;
  CSyntheticAcquisition m_acquisition;
  uint32_t m_nSpectra = 0;
  uint32_t m_nAnalysisBlockId = 0;
  bool m_bRunning = false;
  bool m_bFinished = false;
  // Every summary written, in order, for the collection block.
  std::vector<ZRL::GENERIC::CBinary> m_vecSummaries;
};

}  // namespace ZENIT::ZELWRITER
