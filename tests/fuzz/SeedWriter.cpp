// Writes the seed corpora of the fuzz targets from analyses made by our writer: each analysis
// whole for the analysis targets, and each stored record and payload, sorted by the reader that
// decodes it, for the decoder targets; calibrators of every strategy for the calibration text.
// Usage: fuzz_seeds OUTPUT-DIRECTORY ANALYSIS-DIRECTORY...

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/DataBlockTypes.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "calibration/CalibrationCodes.h"
#include "calibration/CalibrationText.h"
#include "calibration/Calibrator.h"

namespace {

namespace fs = std::filesystem;
using Tamrel::CTamrel;

// The records target's first byte: which reader decodes the rest.
enum ERecordChoice : uint8_t { ANALYSIS = 0, METHOD = 1, SAMPLE = 2, USER = 3, SUMMARY_FORMAT_4 = 8 };

void WriteSeed(const fs::path& dir, const std::string& strName, const std::string& strBytes) {
  fs::create_directories(dir);
  std::ofstream(dir / strName, std::ios::binary) << strBytes;
}

std::string Bytes(const ZENIT::ZRL::GENERIC::CBinary& bin) {
  return bin.IsEmpty() ? std::string() : std::string(reinterpret_cast<const char*>(bin.GetData()), bin.GetSize());
}

// The target a block's payload belongs to, and the records target's choice byte; empty for
// blocks no single decoder reads.
std::string TargetOf(const CTamrel::SDataBlock& block, int& nChoice) {
  nChoice = -1;
  const auto item = block.arrOptions[3];
  const uint32_t nItem = item.IsPresent() ? static_cast<uint32_t>(item.m_nValue) : 0;
  switch (block.nType) {
    case Tamrel::DATABLOCK_ANALYSIS_DATA_DATA:
      if (nItem == Tamrel::ITEM_LINE_SPECTRUM) return "line_payload";
      if (nItem == Tamrel::ITEM_PROFILE_SPECTRUM) return "profile_payload";
      if (nItem == Tamrel::ITEM_VARIABLE_TABLE) return "variable_table";
      return "";
    case Tamrel::DATABLOCK_OLD_LINESPEC: return "line_payload";
    case Tamrel::DATABLOCK_OLD_SCANSPEC: return "profile_payload";
    case Tamrel::DATABLOCK_OLD_VARTABLE: return "variable_table";
    case Tamrel::DATABLOCK_DS_ANALYSIS: nChoice = ANALYSIS; return "records";
    case Tamrel::DATABLOCK_DS_METHOD: nChoice = METHOD; return "records";
    case Tamrel::DATABLOCK_DS_SAMPLE: nChoice = SAMPLE; return "records";
    case Tamrel::DATABLOCK_DS_LS_USER: nChoice = USER; return "records";
    case Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY:
    case Tamrel::DATABLOCK_OLD_LINESPECQUICK: nChoice = SUMMARY_FORMAT_4; return "records";
    default: return "";
  }
}

void WriteAnalysisSeeds(const fs::path& out, const fs::path& analysis) {
  // A directory given with a trailing separator has an empty last name.
  const std::string strStem = (analysis.has_filename() ? analysis : analysis.parent_path()).filename().string();
  {
    std::ifstream file(analysis / "analysis.zel", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    WriteSeed(out / "analysis", strStem, bytes.str());
    WriteSeed(out / "analysis_repaired", strStem, bytes.str());
  }
  CTamrel tamrel((analysis / "analysis.zel").string(), true);
  // One seed of each kind per analysis and reader choice keeps the corpora small.
  std::set<std::string> setWritten;
  for (uint32_t nId : tamrel.FindUniqueIDs(CTamrel::CSearchOptions())) {
    const CTamrel::SDataBlock block = tamrel.ReadDataBlock(nId);
    int nChoice = -1;
    const std::string strTarget = TargetOf(block, nChoice);
    if (strTarget.empty() || !setWritten.insert(strTarget + std::to_string(nChoice)).second) continue;
    std::string strBytes = Bytes(block.binData);
    if (nChoice >= 0) strBytes.insert(strBytes.begin(), static_cast<char>(nChoice));
    WriteSeed(out / strTarget, strStem + "-" + std::to_string(nId), strBytes);
  }
}

void WriteCalibrationSeeds(const fs::path& out) {
  using namespace ZENIT::VNK;
  for (int nId = 0; nId < 16; ++nId) {
    const std::unique_ptr<CCalibrationConstants> pConstants = CreateCalibrationConstants(nId);
    if (!pConstants) continue;
    CCalibrator calibrator(nId);
    calibrator.SetCalibConstants(*pConstants);
    std::ostringstream text;
    text << calibrator;
    if (!text.str().empty()) WriteSeed(out / "calibration_text", "strategy-" + std::to_string(nId), text.str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: fuzz_seeds OUTPUT-DIRECTORY ANALYSIS-DIRECTORY...\n";
    return 2;
  }
  try {
    for (int i = 2; i < argc; ++i) WriteAnalysisSeeds(argv[1], argv[i]);
    WriteCalibrationSeeds(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "fuzz_seeds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
