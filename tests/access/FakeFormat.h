#pragma once
// Puts a fake analysis behind the generic factory: for as long as it lives, opening a directory
// that holds an "analysis.zel" file hands out whatever the test set in spAnalysis (or throws
// what fnThrow throws) instead of reading the file.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "VUDA/VUDAGeneric/AnalysisFormatRegistry.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "access/AccessInterfaces.h"
#include "tests/platform/TempDir.h"

namespace ZENIT::CORVANEACCESS::TEST {

class CFakeFormat {
public:
  CFakeFormat() {
    // The access layer registers the real formats on its first opening; let that happen now,
    // so that it cannot replace the fake later.
    try {
      DestroyAnalysisAccess(CreateAnalysisAccess(m_dir / "nothing here"));
    } catch (const RIXOBaseException&) {
    }
    m_dir.WriteFile("analysis.zel", "");
    m_fnPrevious = VUDA::READ::RegisterAnalysisFormat(
        VUDA::ANALYSIS_FORMAT_ZEL, [this](const std::string&) -> std::shared_ptr<VUDA::READ::IAnalysis> {
          if (fnThrow) fnThrow();
          return spAnalysis;
        });
  }
  ~CFakeFormat() { VUDA::READ::RegisterAnalysisFormat(VUDA::ANALYSIS_FORMAT_ZEL, m_fnPrevious); }
  CFakeFormat(const CFakeFormat&) = delete;
  CFakeFormat& operator=(const CFakeFormat&) = delete;

  // A directory the fake answers for.
  std::string Path() const { return m_dir.Path().string(); }

  std::shared_ptr<VUDA::READ::IAnalysis> spAnalysis;
  std::function<void()> fnThrow;

private:
  ZENIT::TEST::CTempDir m_dir;
  VUDA::READ::FAnalysisCreator m_fnPrevious;
};

}  // namespace ZENIT::CORVANEACCESS::TEST
