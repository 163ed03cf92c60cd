#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zelwriter/DeterministicRandom.h"
#include "zelwriter/SyntheticAcquisition.h"

namespace ZENIT::ZELWRITER {

// A protein of a FASTA file: the first word of its header line and its residues.
struct SProtein {
  std::string strAccession;
  std::string strSequence;
};

// The proteins of a FASTA text, residues upper-cased, whitespace and a trailing '*' dropped.
// Throws std::invalid_argument for text before the first header, a protein without residues or
// residues other than the 20 standard amino acids.
std::vector<SProtein> ParseFasta(std::string_view svText);

// A tryptic peptide and where it comes from.
struct SPeptide {
  std::string strSequence;
  std::string strProtein;  // the accession of the first protein that holds it
  double dMonoMass = 0.0;  // neutral monoisotopic mass
  int nCharge = 2;         // the charge its precursor ion is acquired at
  double PrecursorMz() const noexcept;
};

// Cleaves after K and R, not before P, with no missed cleavage, and keeps peptides of 7 to 25
// residues, each sequence once, in the order of the proteins.
std::vector<SPeptide> TrypticPeptides(const std::vector<SProtein>& vecProteins);

// The neutral monoisotopic mass of a peptide of standard residues (no modification).
double PeptideMonoMass(std::string_view svSequence);

// An LC-MS/MS run of known peptides, for showing that a search identifies what was written: for
// each peptide in turn a full scan, with the precursor's isotope envelope among noise peaks,
// then an MS/MS scan of it holding its singly charged b and y ions at their monoisotopic m/z
// (a few left out, small m/z errors, varied heights) among noise peaks. Line spectra only.
// Deterministic for a seed.
class CPeptideAcquisition {
public:
  CPeptideAcquisition(std::vector<SPeptide> vecPeptides, uint64_t nSeed, double dStartSeconds);

  // Two scans per peptide.
  uint32_t GetScanCount() const noexcept { return static_cast<uint32_t>(m_vecPeptides.size() * 2); }
  SSyntheticSpectrum Next();
  // The peptide of the MS/MS scan at nIndex (from 0); nullptr for a full scan.
  const SPeptide* PeptideOf(uint32_t nIndex) const noexcept;

private:
  void AddNoise(std::vector<CLinePayload::SPeak>& vecPeaks, double dLow, double dHigh, uint32_t nCount);

  std::vector<SPeptide> m_vecPeptides;
  CDeterministicRandom m_random;
  uint32_t m_nNext = 0;
  double m_dSeconds;
};

}  // namespace ZENIT::ZELWRITER
