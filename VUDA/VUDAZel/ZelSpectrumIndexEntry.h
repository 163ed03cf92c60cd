#pragma once

#include <cstdint>
#include <vector>

namespace ZENIT::VUDA::READ {

// Where one spectrum of an analysis is found and what its summary says. The collection builds
// one per spectrum; every spectrum object keeps its own copy, so an entry never changes once
// handed out. The analysis ID and module key are the options under which the spectrum's data
// blocks are stored; the spectrum number is their option 3.
struct SZelSpectrumIndexEntry {
  double m_dRetentionTime = 0.0;  // seconds
  uint32_t m_nSpectrumNumber = 0;
  uint32_t m_nPrecursorCount = 0;  // size of m_vecPrecursors when the entry was built
  std::vector<double> m_vecPrecursors;
  uint32_t m_nAnalysisIdLow = 0;
  uint32_t m_nAnalysisIdHigh = 0;
  uint32_t m_nModuleKey = 0;
  // The spectrum has no line data and its retention time is 0 (single profile spectrum).
  bool m_bProfileOnly = false;
  // Retention time and precursors are final; when false the spectrum data replaces them from
  // its line payload on first use.
  bool m_bSummaryComplete = false;
};

}  // namespace ZENIT::VUDA::READ
