/*
 * Turns FASTA text into tryptic peptides and those into simulated scans. ParseFasta validates
 * residues through ResidueMass, and TrypticPeptides cuts the sequences and computes mass and
 * charge. For each peptide, CPeptideAcquisition::Next emits an even-indexed full scan with an
 * isotope envelope, then an odd-indexed MS/MS scan with fragment ions, both among noise. Every
 * random draw comes from one seeded generator in a fixed order, so equal peptides and seed give
 * equal scans.
 */
#include "zelwriter/PeptideAcquisition.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {

namespace {

constexpr double PROTON = 1.007276467;
constexpr double WATER = 18.010564684;
constexpr size_t MIN_LENGTH = 7;
constexpr size_t MAX_LENGTH = 25;
constexpr double SCAN_SECONDS = 0.5;

// Monoisotopic residue masses of the 20 standard amino acids, by letter ('A' + i); 0 for none.
constexpr double RESIDUE_MASSES[26] = {
    71.037113805,  0.0,          103.009184505, 115.026943065, 129.042593135, 147.068413945, 57.021463735,
    137.058911875, 113.084064015, 0.0,          128.094963050, 113.084064015, 131.040484645, 114.042927470,
    0.0,           97.052763875, 128.058577540, 156.101111050, 87.032028435,  101.047678505, 0.0,
    99.068413945,  186.079312980, 0.0,          163.063328575, 0.0};

// Only upper-case letters with a nonzero entry pass; ParseFasta relies on the throw to reject
// unknown residues.
double ResidueMass(char c) {
  const double dMass = c >= 'A' && c <= 'Z' ? RESIDUE_MASSES[c - 'A'] : 0.0;
  if (dMass == 0.0) throw std::invalid_argument(std::string("'") + c + "' is no standard amino acid");
  return dMass;
}

}  // namespace

// Adds one proton per charge and divides by the charge, e.g. mass 1000 at 2+ gives (1000 +
// 2.01455) / 2 ≈ 501.007.
double SPeptide::PrecursorMz() const noexcept { return (dMonoMass + nCharge * PROTON) / nCharge; }

std::vector<SProtein> ParseFasta(std::string_view svText) {
  std::vector<SProtein> vecProteins;
  size_t nStart = 0;
  while (nStart < svText.size()) {
    size_t nEnd = svText.find('\n', nStart);
    if (nEnd == std::string_view::npos) nEnd = svText.size();
    std::string_view svLine = svText.substr(nStart, nEnd - nStart);
    // When no newline remains, nStart passes the end and the loop stops after this line.
    nStart = nEnd + 1;
    if (!svLine.empty() && svLine.back() == '\r') svLine.remove_suffix(1);
    if (!svLine.empty() && svLine.front() == '>') {
      std::string_view svHeader = svLine.substr(1);
      const size_t nSpace = svHeader.find_first_of(" \t");
      // The accession runs up to the first space or tab; with none, substr takes the whole header.
      vecProteins.push_back({std::string(svHeader.substr(0, nSpace)), {}});
      if (vecProteins.back().strAccession.empty()) throw std::invalid_argument("a FASTA header names no protein");
      continue;
    }
    for (char c : svLine) {
      if (c == ' ' || c == '\t' || c == '*') continue;
      if (vecProteins.empty()) throw std::invalid_argument("FASTA text before the first '>' header");
      const char cUpper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      // Called only for its throw on a residue outside the table.
      ResidueMass(cUpper);
      vecProteins.back().strSequence += cUpper;
    }
  }
  for (const SProtein& protein : vecProteins)
    if (protein.strSequence.empty()) throw std::invalid_argument("protein " + protein.strAccession + " has no residues");
  return vecProteins;
}

double PeptideMonoMass(std::string_view svSequence) {
  double dMass = WATER;
  for (char c : svSequence) dMass += ResidueMass(c);
  return dMass;
}

std::vector<SPeptide> TrypticPeptides(const std::vector<SProtein>& vecProteins) {
  std::vector<SPeptide> vecPeptides;
  std::set<std::string> setSeen;
  for (const SProtein& protein : vecProteins) {
    const std::string& s = protein.strSequence;
    size_t nFrom = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      // Cuts after every K or R not followed by P, and the sequence end always closes the last
      // piece, e.g. AKPRGK splits into AKPR and GK.
      const bool bCut = i + 1 == s.size() || ((s[i] == 'K' || s[i] == 'R') && s[i + 1] != 'P');
      if (!bCut) continue;
      std::string strPeptide = s.substr(nFrom, i + 1 - nFrom);
      nFrom = i + 1;
      // nFrom has already moved on, so a piece that is too short, too long or seen before is
      // dropped rather than joined to the next one.
      if (strPeptide.size() < MIN_LENGTH || strPeptide.size() > MAX_LENGTH || !setSeen.insert(strPeptide).second) continue;
      SPeptide peptide;
      peptide.dMonoMass = PeptideMonoMass(strPeptide);
      // Longer peptides carry a third proton more often; tryptic peptides mostly fly as 2+.
      peptide.nCharge = strPeptide.size() > 16 ? 3 : 2;
      peptide.strSequence = std::move(strPeptide);
      peptide.strProtein = protein.strAccession;
      vecPeptides.push_back(std::move(peptide));
    }
  }
  return vecPeptides;
}

CPeptideAcquisition::CPeptideAcquisition(std::vector<SPeptide> vecPeptides, uint64_t nSeed, double dStartSeconds)
    : m_vecPeptides(std::move(vecPeptides)), m_random(nSeed), m_dSeconds(dStartSeconds) {}

const SPeptide* CPeptideAcquisition::PeptideOf(uint32_t nIndex) const noexcept {
  // Even indices are full scans, and scan i belongs to peptide i / 2, so scan 5 is the MS/MS scan
  // of peptide 2.
  if (nIndex % 2 == 0 || nIndex / 2 >= m_vecPeptides.size()) return nullptr;
  return &m_vecPeptides[nIndex / 2];
}

void CPeptideAcquisition::AddNoise(std::vector<CLinePayload::SPeak>& vecPeaks, double dLow, double dHigh,
                                   uint32_t nCount) {
  for (uint32_t i = 0; i < nCount; ++i)
    vecPeaks.push_back({static_cast<float>(m_random.Uniform(dLow, dHigh)),
                        static_cast<float>(std::exp(m_random.Uniform(std::log(50.0), std::log(800.0))))});
}

SSyntheticSpectrum CPeptideAcquisition::Next() {
  SSyntheticSpectrum spectrum;
  spectrum.nIndex = m_nNext++;
  // at() throws std::out_of_range once Next is called more than GetScanCount() times.
  const SPeptide& peptide = m_vecPeptides.at(spectrum.nIndex / 2);
  const double dPrecursorMz = peptide.PrecursorMz();
  spectrum.nTicks = static_cast<uint64_t>(std::llround(m_dSeconds / SECONDS_PER_TICK));
  spectrum.vecValues = {SVariableValue::FromInteger(VARIABLE_ID_POLARITY, 0)};
  std::vector<CLinePayload::SPeak>& vecPeaks = spectrum.vecPeaks;
  double dLow = 0.0, dHigh = 0.0;
  if (spectrum.nIndex % 2 == 0) {
    spectrum.nMsLevel = 1;
    spectrum.nScanMode = SCAN_MODE_NORMAL;
    dLow = 300.0;
    dHigh = 2000.0;
    // The precursor's isotope envelope: heavy isotopes Poisson distributed with the mass.
    const double dAbundance = std::exp(m_random.Uniform(std::log(2.0e4), std::log(5.0e5)));
    const double dLambda = 0.000594 * peptide.dMonoMass;
    double dProbability = std::exp(-dLambda);
    for (int k = 0; k < 5; ++k) {
      // Builds the Poisson term e^-λ λ^k / k! from the previous one, e.g. λ = 0.6 gives 0.549,
      // 0.329 and 0.099 for k = 0, 1 and 2.
      if (k > 0) dProbability *= dLambda / k;
      const double dMz = dPrecursorMz + k * ISOTOPE_SPACING / peptide.nCharge + 0.005 * m_random.Normal();
      vecPeaks.push_back({static_cast<float>(dMz), static_cast<float>(dAbundance * dProbability)});
    }
    AddNoise(vecPeaks, dLow, dHigh, 60);
  } else {
    spectrum.nMsLevel = 2;
    spectrum.nScanMode = SCAN_MODE_ENHANCED;
    spectrum.vecPrecursors = {static_cast<float>(dPrecursorMz)};
    // The fragment window starts at 28% of the precursor m/z (at least 50) and ends 100 above the
    // neutral mass (at most 2000).
    dLow = std::max(50.0, std::floor(0.28 * dPrecursorMz));
    dHigh = std::min(2000.0, peptide.dMonoMass + 100.0);
    // b and y ions of every backbone cleavage; an ion trap shows most, not all, of them.
    const std::string& s = peptide.strSequence;
    double dPrefix = 0.0;
    // Prefixes of 1 to n-1 residues give one b and one y ion per cleavage; y needs no added water
    // because the neutral mass already holds it.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      dPrefix += ResidueMass(s[i]);
      const double dB = dPrefix + PROTON;
      const double dY = peptide.dMonoMass - dPrefix + PROTON;
      for (const auto& [dMz, dScale] : {std::pair{dB, 0.5}, std::pair{dY, 1.0}}) {
        // The window test comes first, so ions outside it draw nothing; an ion inside is dropped
        // with probability 0.12.
        if (dMz < dLow || dMz > dHigh || m_random.Uniform() < 0.12) continue;
        const double dHeight = dScale * std::exp(m_random.Uniform(std::log(2.0e3), std::log(6.0e4)));
        vecPeaks.push_back({static_cast<float>(dMz + 0.05 * m_random.Normal()), static_cast<float>(dHeight)});
      }
    }
    AddNoise(vecPeaks, dLow, dHigh, 40);
  }
  // A stable sort keeps peaks of equal mass in insertion order, so the output stays the same for a
  // seed.
  std::stable_sort(vecPeaks.begin(), vecPeaks.end(),
                   [](const CLinePayload::SPeak& a, const CLinePayload::SPeak& b) { return a.fMass < b.fMass; });
  spectrum.fXMin = static_cast<float>(dLow);
  spectrum.fXMax = static_cast<float>(dHigh);
  // The next scan starts 0.45 to 0.55 seconds later.
  m_dSeconds += SCAN_SECONDS + m_random.Uniform(-0.05, 0.05);
  return spectrum;
}

}  // namespace ZENIT::ZELWRITER
