/*
 * Simulates an LC-MS^n run scan by scan. Next derives the MS level, polarity and scan mode from
 * the scan index and schedules eluting analytes a minute ahead. It then lets FullScan or
 * FragmentScan collect ions: a full scan records its two strongest ions as precursors for the
 * MS/MS scans after it, and an MS2 scan records its strongest fragment for an MS3. RenderScan
 * turns the ions into a noisy profile and centroids, AddVariableValues adds parameter values, and
 * the retention time then advances. Random draws come from m_random in a fixed order, except
 * fragment patterns, which use a generator seeded per precursor.
 */
#include "zelwriter/SyntheticAcquisition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {

using ZRL::GENERIC::CVersionNumber;

namespace {

// Variable IDs of the scans' acquisition parameters.
enum EVariableId : uint32_t {
  VAR_SOURCE_TYPE = 5,
  VAR_POLARITY = VARIABLE_ID_POLARITY,
  VAR_RANGE_MODE = 12,
  VAR_INSTRUMENT_TYPE = 20,
  VAR_CAP_EXIT = 30,
  VAR_ACQ_DATE = 31,
  VAR_ACQ_TIME = 32,
  VAR_TRAP_FLAGS = 33,
  VAR_TRAP_DRIVE = 34,
  VAR_OFFSET = 35,
  VAR_SCAN_MODE = 36,
  VAR_SMART_TARGET = 37,
  VAR_INSTRUMENT = 40,
  VAR_ODD_TYPE = 41,
  VAR_UNUSED = 42,
  VAR_ISOLATION_WIDTH = 50,
  VAR_FRAGMENT_AMPLITUDE = 51,
};

constexpr double PEAK_SIGMA = 0.12;            // Gaussian peak width (m/z), about 0.28 FWHM
constexpr double NOISE_SIGMA = 6.0;            // profile noise, counts
// Ions weaker than 30 counts give no centroid, and analytes below it are left out of a full scan;
// the profile cut is lower, at 24 counts.
constexpr double LINE_THRESHOLD = 5.0 * NOISE_SIGMA;
constexpr double PROFILE_THRESHOLD = 4.0 * NOISE_SIGMA;
constexpr double FULL_SCAN_LOW_MZ = 300.0;
constexpr double LOW_MASS_CUTOFF = 0.28;       // MS/MS scans start at this fraction of the precursor
constexpr double LOWEST_MZ = 50.0;
constexpr uint32_t SCAN_MODE_ZOOM = 4;         // has no enumerated text
constexpr uint32_t ZOOM_SCAN_EVERY = 10;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// A random source for the fragments of one precursor, so that the same analyte fragments the
// same way whenever it is picked.
CDeterministicRandom FragmentRandom(uint64_t nSeed, double dPrecursorMz) {
  uint64_t nBits = 0;
  // Rounding to 0.01 m/z first means precursors that differ only below that step share one seed.
  const double dRounded = std::round(dPrecursorMz * 100.0);
  std::memcpy(&nBits, &dRounded, sizeof nBits);
  return CDeterministicRandom(nSeed ^ (nBits * 0x9E3779B97F4A7C15ull));
}

}  // namespace

CSyntheticAcquisition::CSyntheticAcquisition(const SSyntheticSettings& settings)
    : m_settings(settings),
      m_random(settings.nSeed),
      m_dSeconds(settings.dStartSeconds),
      m_dNextAnalyteSeconds(settings.dStartSeconds) {
  // Points per unit divides the profile span and scales every index, so zero or a negative value
  // is replaced by 1.
  if (m_settings.nPointsPerUnit <= 0) m_settings.nPointsPerUnit = 1;
  m_settings.nMaxMsLevel = std::clamp(m_settings.nMaxMsLevel, 1, 3);
}

void CSyntheticAcquisition::AddAnalytesUntil(double dSeconds) {
  const double dSpan = static_cast<double>(m_settings.nPointsPerProfile) / m_settings.nPointsPerUnit;
  while (m_dNextAnalyteSeconds < dSeconds) {
    SAnalyte analyte;
    const double dDraw = m_random.Uniform();
    analyte.nCharge = dDraw < 0.5 ? 1 : dDraw < 0.85 ? 2 : 3;
    // With the defaults the span is 1000 / 10 = 100, so the mono m/z falls between 302 and 385,
    // inside the full scan window that starts at 300.
    analyte.dMonoMz = FULL_SCAN_LOW_MZ + m_random.Uniform(0.02, 0.85) * dSpan;
    analyte.dAbundance = std::exp(m_random.Uniform(std::log(2.0e3), std::log(5.0e5)));
    analyte.dWidthSeconds = m_random.Uniform(3.0, 8.0);
    analyte.dApexSeconds = m_dNextAnalyteSeconds;
    m_deqAnalytes.push_back(analyte);
    m_dNextAnalyteSeconds += m_random.Uniform(2.0, 10.0);
  }
  // Drops analytes more than five widths past their apex. There the elution factor is exp(-12.5),
  // about 3.7e-6, so even 5e5 falls to about 1.9 counts, below the line threshold. Only the front
  // is tested, so pruning stops at the first analyte still in range.
  while (!m_deqAnalytes.empty() &&
         m_deqAnalytes.front().dApexSeconds + 5.0 * m_deqAnalytes.front().dWidthSeconds < m_dSeconds)
    m_deqAnalytes.pop_front();
}

void CSyntheticAcquisition::AddIsotopePattern(std::vector<SIon>& vecIons, double dMonoMz,
                                              int nCharge, double dAbundance) {
  // Averagine-like: the number of heavy isotopes is Poisson distributed with a mean that grows
  // with the neutral mass.
  const double dLambda = 0.000594 * dMonoMz * nCharge;
  // Poisson probabilities are built up step by step, P(k) = P(k-1) * lambda / k. Example, m/z 500
  // and charge 2: lambda 0.594 gives 0.552, 0.328, 0.097 and 0.019, then 0.0029, which falls under
  // the 0.5 % cut. That peak is skipped, like every later one.
  double dProbability = std::exp(-dLambda);
  for (int k = 0; k < 6; ++k) {
    if (k > 0) dProbability *= dLambda / k;
    const double dHeight = dAbundance * dProbability;
    if (dHeight < 0.005 * dAbundance) continue;
    vecIons.push_back({dMonoMz + k * ISOTOPE_SPACING / nCharge, dHeight});
  }
}

void CSyntheticAcquisition::FullScan(SSyntheticSpectrum& spectrum, std::vector<SIon>& vecIons) {
  const double dSpan = static_cast<double>(m_settings.nPointsPerProfile) / m_settings.nPointsPerUnit;
  struct SPick {
    double dMonoMz;
    double dAbundance;
  };
  std::vector<SPick> vecPicks;
  for (const SAnalyte& analyte : m_deqAnalytes) {
    const double dOffset = (m_dSeconds - analyte.dApexSeconds) / analyte.dWidthSeconds;
    const double dAbundance = analyte.dAbundance * std::exp(-0.5 * dOffset * dOffset);
    if (dAbundance < LINE_THRESHOLD) continue;
    AddIsotopePattern(vecIons, analyte.dMonoMz, analyte.nCharge, dAbundance);
    vecPicks.push_back({analyte.dMonoMz, dAbundance});
  }
  // A background ion present in every full scan, so that no scan is empty.
  const double dBackgroundMz = FULL_SCAN_LOW_MZ + 0.37 * dSpan;
  // The background is also a pick candidate, so vecPicks is never empty and an MS/MS scan after a
  // full scan always has a precursor.
  AddIsotopePattern(vecIons, dBackgroundMz, 1, 2500.0);
  vecPicks.push_back({dBackgroundMz, 2500.0});

  std::stable_sort(vecPicks.begin(), vecPicks.end(),
                   [](const SPick& a, const SPick& b) { return a.dAbundance > b.dAbundance; });
  m_vecFullScanPicks.clear();
  for (size_t i = 0; i < vecPicks.size() && i < 2; ++i) m_vecFullScanPicks.push_back(vecPicks[i].dMonoMz);
  // Resetting the counter makes the next MS2 take pick 0 and the one after it pick 1.
  m_nFragmentScansSinceFull = 0;
  RenderScan(spectrum, FULL_SCAN_LOW_MZ, vecIons);
}

void CSyntheticAcquisition::FragmentScan(SSyntheticSpectrum& spectrum, std::vector<SIon>& vecIons) {
  if (m_vecFullScanPicks.empty()) m_vecFullScanPicks.push_back(FULL_SCAN_LOW_MZ + 1.0);
  double dPrecursor = 0.0;
  if (spectrum.nMsLevel == 2) {
    // With nMaxMsLevel 2, the two MS2 scans after a full scan take picks 0 and 1. With a single
    // pick both take it, because the index is clamped to the last one.
    const size_t nPick = std::min(m_nFragmentScansSinceFull, m_vecFullScanPicks.size() - 1);
    dPrecursor = m_vecFullScanPicks[nPick];
    spectrum.vecPrecursors = {static_cast<float>(dPrecursor)};
  } else {
    // An MS3 scan follows its MS2 scan, which picked the fragment.
    dPrecursor = m_dFragmentPick > 0.0 ? m_dFragmentPick : m_vecFullScanPicks.front();
    spectrum.vecPrecursors = {static_cast<float>(m_vecFullScanPicks.front()),
                              static_cast<float>(dPrecursor)};
  }
  ++m_nFragmentScansSinceFull;

  const double dSpan = static_cast<double>(m_settings.nPointsPerProfile) / m_settings.nPointsPerUnit;
  // Example: precursor 350 gives floor(98.0) = 98; for precursors below about 179 the floor of 50
  // applies instead.
  const double dLow = std::max(LOWEST_MZ, std::floor(LOW_MASS_CUTOFF * dPrecursor));
  // Fragment positions and base heights come from a generator seeded by the precursor, so that
  // precursor always fragments alike; only the per-scan scaling draws from m_random.
  CDeterministicRandom fragments = FragmentRandom(m_settings.nSeed, dPrecursor);
  const uint32_t nFragments = 6 + fragments.Below(11);
  double dStrongest = 0.0;
  double dStrongestMz = dPrecursor;
  // Fragments lie between dLow and the precursor, capped at one profile span. Example, 350 with a
  // span of 100: min(198, max(350, 99)) = 198. The dLow + 1 keeps the range non-empty when the
  // precursor is at or below dLow.
  const double dTop = std::min(dLow + dSpan, std::max(dPrecursor, dLow + 1.0));
  for (uint32_t i = 0; i < nFragments; ++i) {
    const double dMz = fragments.Uniform(dLow, dTop);
    const double dHeight = std::exp(fragments.Uniform(std::log(300.0), std::log(2.0e5)));
    // Scans vary in intensity around the fragment pattern.
    const double dScaled = dHeight * m_random.Uniform(0.7, 1.3);
    AddIsotopePattern(vecIons, dMz, 1, dScaled);
    if (dScaled > dStrongest) {
      dStrongest = dScaled;
      dStrongestMz = dMz;
    }
  }
  // The precursor residue is added after the loop, at a tenth of the strongest fragment, so it can
  // never become the MS3 pick.
  AddIsotopePattern(vecIons, dPrecursor, 1, 0.1 * dStrongest);  // what survived isolation
  if (spectrum.nMsLevel == 2) m_dFragmentPick = dStrongestMz;
  RenderScan(spectrum, dLow, vecIons);
}

void CSyntheticAcquisition::RenderScan(SSyntheticSpectrum& spectrum, double dLowMz,
                                       const std::vector<SIon>& vecIons) {
  const int32_t nPpu = m_settings.nPointsPerUnit;
  const size_t nPoints = m_settings.nPointsPerProfile;
  spectrum.nPointsPerUnit = nPpu;
  // The window starts at the whole point index nearest dLowMz, and fXMin and fXMax come from that
  // index. Example: 300 m/z at 10 per unit is index 3000, giving a window from 300.0 to 399.9.
  spectrum.nFirstIndex = static_cast<int32_t>(std::llround(dLowMz * nPpu));
  const double dFirstMz = static_cast<double>(spectrum.nFirstIndex) / nPpu;
  const double dLastMz =
      static_cast<double>(spectrum.nFirstIndex + static_cast<int64_t>(nPoints) - 1) / nPpu;
  spectrum.fXMin = static_cast<float>(dFirstMz);
  spectrum.fXMax = static_cast<float>(dLastMz);

  std::vector<double> vecSignal(nPoints, 0.0);
  const double dSigmaPoints = PEAK_SIGMA * nPpu;
  for (const SIon& ion : vecIons) {
    const double dCentre = ion.dMz * nPpu - spectrum.nFirstIndex;
    // Each ion touches only the points within four sigmas plus one, 5.8 points at the defaults.
    // The range is clipped to the profile, and an ion outside it leaves nFrom > nTo, so it adds
    // nothing.
    const double dReach = 4.0 * dSigmaPoints + 1.0;
    const auto nFrom = static_cast<int64_t>(std::max(0.0, std::ceil(dCentre - dReach)));
    const auto nTo = static_cast<int64_t>(
        std::min(static_cast<double>(nPoints) - 1.0, std::floor(dCentre + dReach)));
    for (int64_t k = nFrom; k <= nTo; ++k) {
      const double dOffset = (static_cast<double>(k) - dCentre) / dSigmaPoints;
      vecSignal[static_cast<size_t>(k)] += ion.dHeight * std::exp(-0.5 * dOffset * dOffset);
    }
  }
  spectrum.vecProfile.resize(nPoints);
  for (size_t k = 0; k < nPoints; ++k) {
    // One normal draw per point comes from m_random, in point order; changing the point count or
    // this order changes every later scan.
    double dValue = vecSignal[k] + NOISE_SIGMA * m_random.Normal();
    // With thresholding no intensity is negative, which zero-run coding of the profile requires.
    if (m_settings.bThresholdProfiles && dValue < PROFILE_THRESHOLD) dValue = 0.0;
    dValue = std::clamp(dValue, -2.0e9, 2.0e9);
    spectrum.vecProfile[k] = static_cast<int32_t>(std::lround(dValue));
  }

  for (const SIon& ion : vecIons) {
    // Centroids take the ion heights rather than the summed, noisy profile, and only ions inside
    // the rendered window.
    if (ion.dHeight < LINE_THRESHOLD || ion.dMz < dFirstMz || ion.dMz > dLastMz) continue;
    const double dMz = ion.dMz + 0.004 * m_random.Normal();  // centroiding error
    spectrum.vecPeaks.push_back({static_cast<float>(dMz), static_cast<float>(ion.dHeight)});
  }
  std::stable_sort(spectrum.vecPeaks.begin(), spectrum.vecPeaks.end(),
                   [](const CLinePayload::SPeak& a, const CLinePayload::SPeak& b) {
                     return a.fMass < b.fMass;
                   });
}

void CSyntheticAcquisition::AddVariableValues(SSyntheticSpectrum& spectrum, double dSeconds) {
  const ZRL::GENERIC::CDateTime& start = m_settings.acquired;
  const int64_t nStartSeconds = start.GetHour() * 3600 + start.GetMinute() * 60 + start.GetSecond();
  const int64_t nClock = nStartSeconds + static_cast<int64_t>(dSeconds);
  int64_t nYear = 0;
  unsigned nMonth = 0, nDay = 0;
  const int64_t nDays = DaysFromCivil(start.GetYear() == 0 ? 2000 : start.GetYear(),
                                      start.GetMonth() == 0 ? 1 : start.GetMonth(),
                                      start.GetDay() == 0 ? 1 : start.GetDay());
  // Example with the default start 09:30:00 and 30 s: the clock is 34230 s on the same day, giving
  // AcqDate 20240315 and AcqTime 930 in hhmm.
  CivilFromDays(nDays + nClock / 86400, nYear, nMonth, nDay);
  const int64_t nSecondOfDay = nClock % 86400;

  const bool bFragment = spectrum.nMsLevel > 1;
  // For MS3 the last precursor is the MS2 fragment, which needs the scan builder to have set
  // vecPrecursors first.
  const float fPrecursor = bFragment ? spectrum.vecPrecursors.back() : 0.0f;
  using V = SVariableValue;
  // Acquisition writes its values in its own order, not sorted by ID.
  spectrum.vecValues = {
      V::FromFloat(VAR_CAP_EXIT, 115.0f + 0.1f * static_cast<float>(spectrum.nIndex % 50)),
      V::FromFloat(VAR_SOURCE_TYPE, 1.0f),
      V::FromInteger(VAR_POLARITY, spectrum.bNegative ? 1 : 0),
      V::FromFloat(UNDESCRIBED_VARIABLE_ID, 1.0f),
      V::FromFloat(VAR_RANGE_MODE, 0.0f),
      V::FromInteger(VAR_INSTRUMENT_TYPE, 1),
      V::FromInteger(VAR_ACQ_DATE, static_cast<int32_t>(nYear * 10000 + nMonth * 100 + nDay)),
      V::FromInteger(VAR_ACQ_TIME, static_cast<int32_t>(nSecondOfDay / 3600 * 100 + nSecondOfDay % 3600 / 60)),
      V::FromInteger(VAR_TRAP_FLAGS, 0x00FF | (spectrum.nMsLevel << 8)),
      V::FromFloat(VAR_TRAP_DRIVE, bFragment ? 0.0283f * fPrecursor : 45.2f),
      V::FromInteger(VAR_OFFSET, -5),
      V::FromFloat(VAR_SCAN_MODE, static_cast<float>(spectrum.nScanMode)),
      V::FromFloat(VAR_SMART_TARGET, 200000.0f),
      V::FromFloat(VAR_INSTRUMENT, 3.0f),
      V::FromInteger(VAR_ODD_TYPE, 7),
  };
  // Only MS/MS scans carry isolation width and amplitude, with amplitude 1.1 for MS2 and 1.2 for
  // MS3. In the list above, TrapFlags puts the level in the high byte (0x02FF for MS2), Cap Exit
  // runs from 115.0 to 119.9 with the index, and UNDESCRIBED_VARIABLE_ID has no table entry.
  if (bFragment) {
    spectrum.vecValues.push_back(V::FromFloat(VAR_ISOLATION_WIDTH, 4.0f));
    spectrum.vecValues.push_back(
        V::FromFloat(VAR_FRAGMENT_AMPLITUDE, 0.9f + 0.1f * static_cast<float>(spectrum.nMsLevel)));
  }
}

SSyntheticSpectrum CSyntheticAcquisition::Next() {
  SSyntheticSpectrum spectrum;
  spectrum.nIndex = m_nNextIndex++;
  // Levels by index for nMaxMsLevel 1, 2 and 3 are 1,1,1...; 1,2,2,1,2,2...; and 1,2,3,1,2,3....
  const int nCycle = m_settings.nMaxMsLevel == 1 ? 1 : 3;
  const int nPosition = static_cast<int>(spectrum.nIndex % nCycle);
  spectrum.nMsLevel = nPosition == 0 ? 1 : m_settings.nMaxMsLevel == 3 ? nPosition + 1 : 2;
  // Polarity switching: every other cycle is acquired in negative mode.
  spectrum.bNegative = (spectrum.nIndex / nCycle) % 2 == 1;
  spectrum.nScanMode = spectrum.nMsLevel == 1 ? SCAN_MODE_NORMAL : SCAN_MODE_ENHANCED;
  if (spectrum.nIndex % ZOOM_SCAN_EVERY == ZOOM_SCAN_EVERY - 1) spectrum.nScanMode = SCAN_MODE_ZOOM;
  spectrum.nTicks = static_cast<uint64_t>(std::llround(m_dSeconds / SECONDS_PER_TICK));

  // Analytes are scheduled a minute ahead so that every analyte that could be eluting now is
  // already in the deque.
  AddAnalytesUntil(m_dSeconds + 60.0);
  std::vector<SIon> vecIons;
  if (spectrum.nMsLevel == 1) FullScan(spectrum, vecIons);
  else FragmentScan(spectrum, vecIons);
  AddVariableValues(spectrum, m_dSeconds);

  // Full scans step 0.6 s and MS/MS scans 0.4 s, each with up to 0.05 s of jitter, so no step
  // exceeds MAX_SCAN_SECONDS (0.65).
  const double dDuration = spectrum.nMsLevel == 1 ? MAX_SCAN_SECONDS - 0.05 : 0.4;
  m_dSeconds += dDuration + m_random.Uniform(-0.05, 0.05);
  return spectrum;
}

CGenericVarTab CSyntheticAcquisition::VariableTable(const CVersionNumber& version) {
  enum EGroup : int16_t { OTHER, INSTRUMENT, SOURCE, TRAP, ACQUISITION };
  // Every float variable gets these four range values and every other type the integer set; the
  // lambda captures both by reference.
  const std::array<CVariableVal, 4> floatRange = {CVariableVal::Float(0.0f), CVariableVal::Float(1000.0f),
                                                  CVariableVal::Float(1.5f), CVariableVal::None()};
  const std::array<CVariableVal, 4> integerRange = {CVariableVal::Integer(0), CVariableVal::Integer(100),
                                                    CVariableVal::Integer(1, VARIABLE_TYPE_INTEGER_2),
                                                    CVariableVal::None()};
  auto entry = [&](uint32_t nId, uint32_t nType, const char* szInternal, const char* szDisplay,
                   int16_t nGroup, const char* szUnit, const char* szFormat, const char* szDescription,
                   std::vector<std::string> vecKeys = {}, std::vector<std::string> vecTexts = {}) {
    CGenericVarTabEntry e;
    e.m_nVariableId = nId;
    e.m_nValueType = nType;
    e.m_strInternalName = szInternal;
    e.m_strDisplayName = szDisplay;
    e.m_nGroupIndex = nGroup;
    e.m_strUnit = szUnit;
    e.m_strFormat = szFormat;
    e.m_strDescription = szDescription;
    e.m_vecEnumKeys = std::move(vecKeys);
    e.m_vecEnumTexts = std::move(vecTexts);
    e.m_arValues = nType == VARIABLE_TYPE_FLOAT ? floatRange : integerRange;
    return e;
  };
  constexpr uint32_t F = VARIABLE_TYPE_FLOAT;
  constexpr uint32_t I = VARIABLE_TYPE_INTEGER;

  CGenericVarTab table;
  table.m_version = version;
  // Group names are indexed by EGroup, so both must keep the same order; Encode rejects an index
  // past the names.
  table.m_vecGroupNames = {"", "Instrument", "Source", "Trap", "Acquisition"};
  // VAR_UNUSED is described although no scan carries it, while UNDESCRIBED_VARIABLE_ID is carried
  // but left out here.
  table.m_vecEntries = {
      entry(VAR_SOURCE_TYPE, F, "iSourceType", "Ion Source Type", SOURCE, "", "", "ion source",
            {"1", "2", "3"}, {"ESI", "APCI", "nanoESI"}),
      entry(VAR_POLARITY, I, "iIonNeg", "Ion Polarity", SOURCE, "", "", "ion polarity", {"0", "1"},
            {"Positive", "Negative"}),
      entry(VAR_RANGE_MODE, F, "iExtendedRange", "Mass Range Mode", INSTRUMENT, "", "", "",
            {"0", "1"}, {"Standard", "Extended"}),
      entry(VAR_INSTRUMENT_TYPE, I, "iInstrType", "Instrument Type", INSTRUMENT, "", "", "",
            {"0", "1", "2"}, {"Trap A", "Trap B", "Trap C"}),
      entry(VAR_CAP_EXIT, F, "CapExit", "Cap Exit", TRAP, "V", "%.1f", "capillary exit"),
      entry(VAR_ACQ_DATE, I, "AcqDate", "Acq Date", OTHER, "", "Date", ""),
      entry(VAR_ACQ_TIME, I, "AcqTime", "Acq Time", OTHER, "", "Time", ""),
      entry(VAR_TRAP_FLAGS, I, "TrapFlags", "Trap Flags", TRAP, "", "%04x", ""),
      entry(VAR_TRAP_DRIVE, F, "TrapDrive", "Trap Drive", TRAP, "%", "%.3g", ""),
      entry(VAR_OFFSET, I, "Offset", "Offset", TRAP, "", "", ""),
      entry(VAR_SCAN_MODE, F, "ScanMode", "Scan Mode", ACQUISITION, "", "", "", {"1", "2"},
            {"Normal", "Enhanced"}),
      entry(VAR_SMART_TARGET, F, "SmartTarget", "Smart Target", TRAP, "", "%d", "ion target"),
      entry(VAR_INSTRUMENT, F, "xInstr", "Instrument", INSTRUMENT, "", "%.0f", ""),
      entry(VAR_ODD_TYPE, VARIABLE_TYPE_INTEGER_2, "OddType", "Odd Type", TRAP, "", "", ""),
      entry(VAR_UNUSED, F, "Unused", "Unused", TRAP, "", "", ""),
      entry(VAR_ISOLATION_WIDTH, F, "IsolationWidth", "Isolation Width", ACQUISITION, "m/z", "%.1f", ""),
      entry(VAR_FRAGMENT_AMPLITUDE, F, "FragAmpl", "Fragmentation Amplitude", ACQUISITION, "V",
            "%.2f", "excitation of the isolated ions"),
  };
  return table;
}

}  // namespace ZENIT::ZELWRITER
