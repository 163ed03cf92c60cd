// Throughput of the record primitives: fixed-width reads through CBinaryReader (the per-field
// path of every record decoder), appends to CBinary, and Compress/Uncompress at level 1 (the
// container's block payloads). Each is set against its floor in the same run: a bare DecodeFixed32
// loop over the same bytes, std::vector push_back, and zlib's one-call compress2/uncompress over
// the same payload.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/Coding.h"

using namespace ZENIT::ZRL::GENERIC;

namespace {

constexpr uint32_t FIELD_COUNT = 1 << 20;  // 4 MiB of 32-bit fields
constexpr size_t PAYLOAD_SIZE = 4 << 20;

CBinary FieldBuffer() {
  CBinary binary;
  for (uint32_t i = 0; i < FIELD_COUNT; ++i) binary << i * 2654435761u;
  return binary;
}

// A spectrum-like payload: slowly varying 32-bit intensities with noise in the low bits.
CBinary SpectrumPayload() {
  CBinary binary;
  uint32_t nState = 1;
  for (size_t i = 0; i < PAYLOAD_SIZE / 4; ++i) {
    nState = nState * 1103515245u + 12345u;
    binary << static_cast<uint32_t>((i % 2000) * 37 + (nState >> 28));
  }
  return binary;
}

void BM_FloorDecodeFixed32(benchmark::State& state) {
  const CBinary binary = FieldBuffer();
  const uint8_t* p = binary.GetData();
  for (auto _ : state) {
    uint32_t nSum = 0;
    for (uint32_t i = 0; i < FIELD_COUNT; ++i) nSum += DecodeFixed32(p + 4 * i);
    benchmark::DoNotOptimize(nSum);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{FIELD_COUNT} * 4);
}

void BM_ReaderFixed32(benchmark::State& state) {
  const CBinary binary = FieldBuffer();
  for (auto _ : state) {
    CBinaryReader reader(binary);
    uint32_t nSum = 0;
    for (uint32_t i = 0; i < FIELD_COUNT; ++i) {
      uint32_t n;
      reader >> n;
      nSum += n;
    }
    benchmark::DoNotOptimize(nSum);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{FIELD_COUNT} * 4);
}

void BM_ReaderMixedRecord(benchmark::State& state) {
  // 16-byte records: 32-bit, 16-bit, 8-bit, 8-bit, float, 32-bit.
  CBinary binary;
  for (uint32_t i = 0; i < FIELD_COUNT / 4; ++i)
    binary << i << static_cast<uint16_t>(i) << static_cast<uint8_t>(i) << true << 1.5f << i;
  for (auto _ : state) {
    CBinaryReader reader(binary);
    uint32_t nSum = 0;
    for (uint32_t i = 0; i < FIELD_COUNT / 4; ++i) {
      uint32_t a, f;
      uint16_t b;
      uint8_t c;
      bool d;
      float e;
      reader >> a >> b >> c >> d >> e >> f;
      nSum += a + b + c + d + static_cast<uint32_t>(e) + f;
    }
    benchmark::DoNotOptimize(nSum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(binary.GetSize()));
}

void BM_FloorVectorPushBack(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint32_t> vec;
    for (uint32_t i = 0; i < FIELD_COUNT; ++i) vec.push_back(i);
    benchmark::DoNotOptimize(vec.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{FIELD_COUNT} * 4);
}

// From an empty buffer each time: includes every growth step and the first touch of the new
// memory, which for multi-megabyte blocks is mostly the kernel's page faults.
void BM_AppendFixed32(benchmark::State& state) {
  for (auto _ : state) {
    CBinary binary;
    for (uint32_t i = 0; i < FIELD_COUNT; ++i) binary << i;
    benchmark::DoNotOptimize(binary.GetData());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{FIELD_COUNT} * 4);
}

// A buffer cleared and refilled, as a writer that reuses its record buffer does.
void BM_AppendFixed32Reused(benchmark::State& state) {
  CBinary binary;
  for (auto _ : state) {
    binary.Clear();
    for (uint32_t i = 0; i < FIELD_COUNT; ++i) binary << i;
    benchmark::DoNotOptimize(binary.GetData());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{FIELD_COUNT} * 4);
}

void BM_FloorZlibCompress2(benchmark::State& state) {
  const CBinary payload = SpectrumPayload();
  std::vector<uint8_t> vecOut(compressBound(static_cast<uLong>(payload.GetSize())));
  for (auto _ : state) {
    uLongf nOut = static_cast<uLongf>(vecOut.size());
    compress2(vecOut.data(), &nOut, payload.GetData(), static_cast<uLong>(payload.GetSize()), 1);
    benchmark::DoNotOptimize(nOut);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.GetSize()));
}

void BM_Compress(benchmark::State& state) {
  const CBinary payload = SpectrumPayload();
  CBinary compressed;
  for (auto _ : state) {
    payload.Compress(compressed, 1);
    benchmark::DoNotOptimize(compressed.GetSize());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.GetSize()));
  state.counters["ratio"] = static_cast<double>(payload.GetSize()) / compressed.GetSize();
}

void BM_FloorZlibUncompress(benchmark::State& state) {
  const CBinary payload = SpectrumPayload();
  CBinary compressed;
  payload.Compress(compressed, 1);
  std::vector<uint8_t> vecOut(payload.GetSize());
  for (auto _ : state) {
    uLongf nOut = static_cast<uLongf>(vecOut.size());
    uncompress(vecOut.data(), &nOut, compressed.GetData(), static_cast<uLong>(compressed.GetSize()));
    benchmark::DoNotOptimize(nOut);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.GetSize()));
}

void BM_Uncompress(benchmark::State& state) {
  const CBinary payload = SpectrumPayload();
  CBinary compressed, restored;
  payload.Compress(compressed, 1);
  for (auto _ : state) {
    compressed.Uncompress(restored);
    benchmark::DoNotOptimize(restored.GetSize());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.GetSize()));
}

}  // namespace

BENCHMARK(BM_FloorDecodeFixed32);
BENCHMARK(BM_ReaderFixed32);
BENCHMARK(BM_ReaderMixedRecord);
BENCHMARK(BM_FloorVectorPushBack);
BENCHMARK(BM_AppendFixed32);
BENCHMARK(BM_AppendFixed32Reused);
BENCHMARK(BM_FloorZlibCompress2);
BENCHMARK(BM_Compress);
BENCHMARK(BM_FloorZlibUncompress);
BENCHMARK(BM_Uncompress);

BENCHMARK_MAIN();
