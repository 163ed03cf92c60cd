#pragma once
// Helpers of the container tests: a hook that collects log lines, byte-level file access for
// damaging files that our writer made, and a small container whose layout the tests know.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/OldSession.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"
#include "ZODS-Core/DataStorageService/Tamrel/WriteSession.h"
#include "ZRL/ZRLGeneric/Coding.h"
#include "ZRL/ZRLGeneric/DSSException.h"
#include "ZRL/ZRLGeneric/FunctionProxy.h"
#include "platform/Md5.h"
#include "tests/platform/TempDir.h"

namespace Tamrel::TEST {

using ZENIT::ZRL::GENERIC::CBinary;
using Options = std::array<OptionalLong, OPTION_COUNT>;

// Installs itself as the host-services hook for its lifetime and keeps every problem and
// information line; lines may come from several threads.
class CLogCapture : public ZENIT::ZRL::GENERIC::CNullFunctionProxy {
public:
  CLogCapture() : m_pPrevious(ZENIT::ZRL::GENERIC::SetFunctionProxy(this)) {}
  ~CLogCapture() override { ZENIT::ZRL::GENERIC::SetFunctionProxy(m_pPrevious); }
  void ReportProblem(const std::string& strLine) override {
    const std::lock_guard lock(m_mutex);
    m_vecLines.push_back(strLine);
  }
  void ReportInformation(const std::string& strLine) override {
    const std::lock_guard lock(m_mutex);
    m_vecInformation.push_back(strLine);
  }

  std::vector<std::string> Lines() const {
    const std::lock_guard lock(m_mutex);
    return m_vecLines;
  }
  std::vector<std::string> Information() const {
    const std::lock_guard lock(m_mutex);
    return m_vecInformation;
  }
  bool Contains(const std::string& strPart) const { return AnyContains(Lines(), strPart); }
  bool InformationContains(const std::string& strPart) const { return AnyContains(Information(), strPart); }
  void Clear() {
    const std::lock_guard lock(m_mutex);
    m_vecLines.clear();
    m_vecInformation.clear();
  }

private:
  static bool AnyContains(const std::vector<std::string>& vecLines, const std::string& strPart) {
    for (const auto& s : vecLines)
      if (s.find(strPart) != std::string::npos) return true;
    return false;
  }

  ZENIT::ZRL::GENERIC::CFunctionProxyIF* m_pPrevious;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_vecLines;
  std::vector<std::string> m_vecInformation;
};

inline CBinary Bytes(const std::string& str) { return CBinary(str.data(), str.size()); }
inline std::string Text(const CBinary& bin) {
  return bin.IsEmpty() ? std::string() : std::string(reinterpret_cast<const char*>(bin.GetData()), bin.GetSize());
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& strPath, const std::vector<uint8_t>& vecBytes) {
  std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(vecBytes.data()), static_cast<std::streamsize>(vecBytes.size()));
}

inline void PatchU32(std::vector<uint8_t>& vecBytes, size_t nAt, uint32_t nValue) {
  ZENIT::ZRL::GENERIC::EncodeFixed32(vecBytes.data() + nAt, nValue);
}

inline uint32_t GetU32(const std::vector<uint8_t>& vecBytes, size_t nAt) {
  return ZENIT::ZRL::GENERIC::DecodeFixed32(vecBytes.data() + nAt);
}

// Recomputes the checksum of the block at the position after its bytes were changed on purpose,
// so that a test reaches the check behind the checksum.
inline void ResealBlock(std::vector<uint8_t>& vecBytes, size_t nAt) {
  const uint32_t nStored = GetU32(vecBytes, nAt + 4);
  const auto digest = ZENIT::PLATFORM::CMd5::Digest(vecBytes.data() + nAt, BLOCK_HEADER_SIZE + nStored);
  std::copy(digest.begin(), digest.end(), vecBytes.begin() + static_cast<long>(nAt + BLOCK_HEADER_SIZE + nStored));
}

// Runs the call and returns the CDSSException code it threw, 0 when it threw none.
inline uint32_t CodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ZENIT::ZRL::GENERIC::CDSSException& e) {
    return e.GetCode();
  }
  return 0;
}

// One block of a test container and what reading it must give.
struct SExpectedBlock {
  uint32_t nUniqueID;
  int32_t nType;
  Options arrOptions;
  std::string strPayload;
  uint32_t nSession;
};

// A small container of two sessions (first directory in version 3.0, second in 2.1) with a
// deflated block, blocks with and without options, slack and a removed block.
struct SSmallContainer {
  std::string strPath;
  std::vector<SExpectedBlock> vecBlocks;
};

inline SSmallContainer WriteSmallContainer(const std::string& strPath) {
  SSmallContainer small{strPath, {}};
  auto pTamrel = CTamrel::CreateNew(strPath);
  const auto Add = [&](int32_t nType, const Options& arrOptions, const std::string& strPayload,
                       uint32_t nAttributes, uint32_t nSlack, uint32_t nSession) {
    const uint32_t nID = pTamrel->AppendDataBlock(nType, nAttributes, arrOptions, Bytes(strPayload), nSlack);
    small.vecBlocks.push_back({nID, nType, arrOptions, strPayload, nSession});
  };
  Add(DATABLOCK_DS_ANALYSIS, {}, "analysis record", 0, 0, 0);
  Add(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 1, 2000, 81}, std::string(300, 'a'), ATTR_REWRITABLE, 0, 0);
  Add(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 2, 2000, 81}, "line data 2", 0, 12, 0);
  pTamrel->CloseWriteSession();
  pTamrel->SetNewDirectoryVersion({DIRECTORY_V21_MAJOR, DIRECTORY_V21_MINOR});
  Add(DATABLOCK_DS_LS_USER, {5, OptionalLong(), -3, OptionalLong(), 9}, "user", 0, 0, 1);
  Add(DATABLOCK_COMMENT, {}, "removed", ATTR_REMOVED, 0, 1);
  pTamrel->Close();
  return small;
}

// A container whose last session was cut off while it was being written (with the tag given):
// its bytes, its blocks and where the cut session starts.
inline std::vector<uint8_t> InterruptedContainer(const std::string& strPath, std::vector<SExpectedBlock>& vecBlocks,
                                                 uint32_t& nSessionAt, uint32_t nTag = 0) {
  auto pTamrel = CTamrel::CreateNew(strPath);
  const auto Add = [&](int32_t nType, const std::string& strPayload, uint32_t nSession) {
    vecBlocks.push_back({pTamrel->AppendDataBlock(nType, 0, {}, Bytes(strPayload)), nType, {}, strPayload, nSession});
  };
  Add(DATABLOCK_DS_ANALYSIS, "analysis", 0);
  pTamrel->CloseWriteSession();
  nSessionAt = pTamrel->GetWriteSession(nTag).GetPosition();
  Add(DATABLOCK_DS_ANALYSIS_DATA, std::string(1000, 's'), 1);
  Add(DATABLOCK_DS_ANALYSIS_DATA, "second spectrum", 1);
  pTamrel->AbandonWriteSession();
  return ReadFileBytes(strPath);
}

// Two unfinished sessions one after the other: the first given its true length and a
// terminator, the second running to the end of the file. Scratch files go into the directory;
// vecFirst receives the blocks before the second one.
inline std::vector<uint8_t> TwoInterruptedSessions(const std::string& strDirectory, std::vector<SExpectedBlock>& vecFirst) {
  std::vector<SExpectedBlock> vecSecond;
  uint32_t nFirstAt = 0, nSecondAt = 0;
  auto vecA = InterruptedContainer(strDirectory + "/a.zel", vecFirst, nFirstAt);
  const auto vecB = InterruptedContainer(strDirectory + "/b.zel", vecSecond, nSecondAt);
  PatchU32(vecA, nFirstAt + 4, static_cast<uint32_t>(vecA.size() - nFirstAt));
  vecA.insert(vecA.end(), {0, 0, 0, 0});
  vecA.insert(vecA.end(), vecB.begin() + nSecondAt, vecB.end());
  return vecA;
}

}  // namespace Tamrel::TEST
