#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "ZRL/ZRLGeneric/DateTime.h"
#include "zelwriter/DeterministicRandom.h"
#include "zelwriter/LinePayload.h"
#include "zelwriter/VariableTable.h"

namespace ZENIT::ZELWRITER {

// What the synthetic acquisition looks like.
struct SSyntheticSettings {
  uint64_t nSeed = 1;
  uint32_t nPointsPerProfile = 1000;  // data points of every profile
  int32_t nPointsPerUnit = 10;        // profile points per mass unit
  int nMaxMsLevel = 3;                // 1: full scans only; 2: MS1, MS2, MS2; 3: MS1, MS2, MS3
  double dStartSeconds = 30.0;        // retention time of the first scan
  // No profile intensity below 0: noise under a threshold is cut to 0, as zero-run coded
  // profiles need. Otherwise profiles are baseline-subtracted and dip below 0 in the noise.
  bool bThresholdProfiles = false;
  ZRL::GENERIC::CDateTime acquired{2024, 3, 15, 9, 30, 0};  // for the date and time variables
};

// One scan of the synthetic acquisition: everything the writer stores for it.
struct SSyntheticSpectrum {
  uint32_t nIndex = 0;  // position in the acquisition, from 0
  uint64_t nTicks = 0;  // retention time in 64-microsecond ticks
  int nMsLevel = 1;
  bool bNegative = false;  // ion polarity
  uint32_t nScanMode = 1;
  std::vector<float> vecPrecursors;  // one per MS/MS stage
  float fXMin = 0.0f;
  float fXMax = 0.0f;
  std::vector<CLinePayload::SPeak> vecPeaks;  // centroids, ascending mass
  int32_t nPointsPerUnit = 1;
  int32_t nFirstIndex = 0;
  std::vector<int32_t> vecProfile;
  std::vector<SVariableValue> vecValues;  // in no particular order, as acquisition writes them
};

// A deterministic liquid chromatography MS^n run: analytes elute one after the other (Gaussian
// elution profiles), full scans show their isotope patterns on a noisy baseline, MS2 scans
// fragment the strongest analyte of the last full scan, MS3 scans the strongest fragment of the
// MS2. The same settings give the same scans, call after call; retention time rises with every
// scan. The variable table describes every variable the scans carry values for, except one ID
// that scans carry without description (readers must skip it).
class CSyntheticAcquisition {
public:
  explicit CSyntheticAcquisition(const SSyntheticSettings& settings);

  SSyntheticSpectrum Next();

  // Descriptions of the scans' variables; version 1.0 stores no internal names.
  static CGenericVarTab VariableTable(const ZRL::GENERIC::CVersionNumber& version);
  // No scan takes longer than this (seconds of retention time from one scan to the next).
  static constexpr double MAX_SCAN_SECONDS = 0.65;
  // A variable ID the scans carry a value for but the table does not describe.
  static constexpr uint32_t UNDESCRIBED_VARIABLE_ID = 99;

private:
  struct SAnalyte {
    double dMonoMz = 0.0;
    int nCharge = 1;
    double dAbundance = 0.0;
    double dApexSeconds = 0.0;
    double dWidthSeconds = 0.0;
  };
  struct SIon {
    double dMz = 0.0;
    double dHeight = 0.0;
  };

  void AddAnalytesUntil(double dSeconds);
  // Isotope peaks of an ion of mono m/z and charge, heights scaled to dAbundance.
  static void AddIsotopePattern(std::vector<SIon>& vecIons, double dMonoMz, int nCharge,
                                double dAbundance);
  void FullScan(SSyntheticSpectrum& spectrum, std::vector<SIon>& vecIons);
  void FragmentScan(SSyntheticSpectrum& spectrum, std::vector<SIon>& vecIons);
  void RenderScan(SSyntheticSpectrum& spectrum, double dLowMz, const std::vector<SIon>& vecIons);
  void AddVariableValues(SSyntheticSpectrum& spectrum, double dSeconds);

  SSyntheticSettings m_settings;
  CDeterministicRandom m_random;
  uint32_t m_nNextIndex = 0;
  double m_dSeconds;
  double m_dNextAnalyteSeconds;
  std::deque<SAnalyte> m_deqAnalytes;
  // Precursors of the next MS/MS scans, chosen by the scans before them.
  std::vector<double> m_vecFullScanPicks;
  double m_dFragmentPick = 0.0;
  size_t m_nFragmentScansSinceFull = 0;
};

}  // namespace ZENIT::ZELWRITER
