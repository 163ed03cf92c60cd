// Opening a container of 200,000 blocks and reading its blocks one by one, next to the floor
// every block read pays: MD5 over the same header and payload bytes in the same run.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"

namespace {

using Tamrel::CTamrel;
using Tamrel::OptionalLong;
using ZENIT::ZRL::GENERIC::CBinary;

constexpr uint32_t kBlocks = 200000;
constexpr uint32_t kPayload = 200;  // about a short line spectrum

// The containers are made once per run, keyed by blocks per session: 2000 is where the writing
// runtime closes a session, 200000 puts everything under one directory.
const std::string& Container(uint32_t nPerSession) {
  static std::map<uint32_t, std::string> mapPaths;
  auto& strPath = mapPaths[nPerSession];
  if (!strPath.empty()) return strPath;
  strPath = (std::filesystem::temp_directory_path() /
             ("pelidor-bench-" + std::to_string(nPerSession) + ".zel")).string();
  std::mt19937 random(42);
  std::vector<uint8_t> vecPayload(kPayload);
  auto pTamrel = CTamrel::CreateNew(strPath);
  for (uint32_t i = 0; i < kBlocks; ++i) {
    for (size_t k = 0; k < vecPayload.size(); ++k) vecPayload[k] = static_cast<uint8_t>(k % 7 == 0 ? random() : k);
    pTamrel->AppendDataBlock(Tamrel::DATABLOCK_ANALYSIS_DATA_DATA, 0,
                             {7, 0, static_cast<int32_t>(i), 2000, 81}, CBinary(vecPayload.data(), vecPayload.size()));
    if ((i + 1) % nPerSession == 0) pTamrel->CloseWriteSession();
  }
  pTamrel->Close();
  return strPath;
}

void BM_OpenContainer(benchmark::State& state) {
  const std::string& strPath = Container(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    CTamrel tamrel(strPath, true);
    if (tamrel.IsCorrupt()) state.SkipWithError("container corrupt");
    benchmark::DoNotOptimize(tamrel.GetSessionCount());
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(strPath)) / 1e6;
}
BENCHMARK(BM_OpenContainer)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Random IDs, each found by its hash and read with one positioned read, inflated and verified.
void BM_ReadBlockByID(benchmark::State& state) {
  const CTamrel tamrel(Container(2000), true);
  std::vector<uint32_t> vecIDs;
  for (size_t s = 0; s < tamrel.GetSessionCount(); ++s)
    for (const auto& entry : tamrel.GetSession(s).GetDirectory().GetEntries()) vecIDs.push_back(entry.m_nUniqueID);
  std::shuffle(vecIDs.begin(), vecIDs.end(), std::mt19937(1));
  size_t i = 0;
  uint64_t nBytes = 0;
  for (auto _ : state) {
    const auto block = tamrel.ReadDataBlock(vecIDs[i++ % vecIDs.size()]);
    nBytes += block.binData.GetSize();
    benchmark::DoNotOptimize(block.bChecksumOK);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(nBytes));
}
BENCHMARK(BM_ReadBlockByID);

// The exact (type, options) lookup that finds a spectrum's data item, then the read.
void BM_FindAndReadDataItem(benchmark::State& state) {
  const CTamrel tamrel(Container(2000), true);
  std::mt19937 random(3);
  for (auto _ : state) {
    const int32_t nSpectrum = static_cast<int32_t>(random() % kBlocks);
    const uint32_t nID = tamrel.FindUniqueID(
        CTamrel::CSearchOptions(Tamrel::DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, nSpectrum, 2000, 81}), true);
    benchmark::DoNotOptimize(tamrel.ReadDataBlock(nID).bChecksumOK);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FindAndReadDataItem);

// The floor: MD5 over the bytes a block read checks (header and stored payload), block by block.
void BM_Md5OfBlockBytes(benchmark::State& state) {
  const CTamrel tamrel(Container(2000), true);
  const auto& entry = tamrel.GetSession(0).GetDirectory().GetEntries()[0];
  const std::vector<uint8_t> vecBlock(Tamrel::BLOCK_HEADER_SIZE + entry.m_nSpace, 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(ZENIT::PLATFORM::CMd5::Digest(vecBlock.data(), vecBlock.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * vecBlock.size()));
}
BENCHMARK(BM_Md5OfBlockBytes);

// MD5 of the whole file's bytes in large pieces: the throughput ceiling of checking everything.
void BM_Md5OfFile(benchmark::State& state) {
  const std::string& strPath = Container(2000);
  std::vector<uint8_t> vecBytes(std::filesystem::file_size(strPath));
  ZENIT::PLATFORM::CPlatformFile file(strPath, ZENIT::PLATFORM::CPlatformFile::EMode::ReadShared);
  file.ReadAt(0, vecBytes.data(), vecBytes.size());
  for (auto _ : state) benchmark::DoNotOptimize(ZENIT::PLATFORM::CMd5::Digest(vecBytes.data(), vecBytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * vecBytes.size()));
}
BENCHMARK(BM_Md5OfFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
