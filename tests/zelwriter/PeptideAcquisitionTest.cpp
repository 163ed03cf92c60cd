/*
 * Checks the synthetic peptide source that feeds the writer. It covers FASTA parsing and its
 * refusals, tryptic cleavage with deduplication and charge choice, and monoisotopic masses. It
 * also drives CPeptideAcquisition, whose scans alternate a full scan and an MS/MS scan per
 * peptide, with the peaks checked against the precursor and the b and y ions. The tests chain
 * ParseFasta into TrypticPeptides, and the result feeds the acquisition.
 */
#include "zelwriter/PeptideAcquisition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ZENIT::ZELWRITER {
namespace {

// Monoisotopic mass of a proton, added once per charge in m/z and ion masses.
constexpr double PROTON = 1.007276467;
// Monoisotopic mass of water, which a whole peptide carries once on top of its residues.
constexpr double WATER = 18.010564684;

TEST(PeptideAcquisition, ReadsFastaAndRefusesWhatIsNoProtein) {
  // The accession is the header's first token; the CR, the blank line and the inner blanks are
  // dropped, along with the final '*', and lower case is raised.
  const auto vecProteins = ParseFasta(">sp|P1|ONE first protein\r\nmkwv\n TFISLLFLFSSAYS*\n\n>P2\nPEPTIDEK\n");
  ASSERT_EQ(vecProteins.size(), 2u);
  EXPECT_EQ(vecProteins[0].strAccession, "sp|P1|ONE");
  EXPECT_EQ(vecProteins[0].strSequence, "MKWVTFISLLFLFSSAYS");
  EXPECT_EQ(vecProteins[1].strSequence, "PEPTIDEK");
  // Refused: a sequence before any header, a letter outside the accepted set, a header with no
  // sequence, an empty header, and a digit.
  for (const char* pszBad : {"PEPTIDE\n>P\nK\n", ">P1\nPEPXIDE\n", ">P1\n>P2\nPEPTIDE\n", ">\nPEPTIDE\n", ">P1\nPEP1\n"})
    EXPECT_THROW(ParseFasta(pszBad), std::invalid_argument) << pszBad;
}

TEST(PeptideAcquisition, CleavesAfterKAndRButNotBeforeP) {
  // MK (too short) | AAAAAAAKPAAAAAAAR (K before P stays) | GGGGGGGR | GGGGGGGR again (once) | AAAAAAK
  const auto vecPeptides =
      TrypticPeptides({{"A", "MKAAAAAAAKPAAAAAAARGGGGGGGR"}, {"B", "GGGGGGGRAAAAAAKAAAAAAAAAAAAAAAAAAAAAAAAAAAR"}});
  std::vector<std::string> vecSequences;
  for (const SPeptide& peptide : vecPeptides) vecSequences.push_back(peptide.strSequence + "/" + peptide.strProtein);
  EXPECT_EQ(vecSequences, (std::vector<std::string>{"AAAAAAAKPAAAAAAAR/A", "GGGGGGGR/A", "AAAAAAK/B"}));
  // Charge depends on length here: 17 residues give 3, and 8 give 2.
  EXPECT_EQ(vecPeptides[0].nCharge, 3);  // 17 residues
  EXPECT_EQ(vecPeptides[1].nCharge, 2);
}

TEST(PeptideAcquisition, MassesAreMonoisotopic) {
  EXPECT_NEAR(PeptideMonoMass("PEPTIDE"), 799.359964, 1e-5);
  EXPECT_NEAR(PeptideMonoMass("SAMPLER"), 802.400724, 1e-5);
  SPeptide peptide{"PEPTIDEK", "P", PeptideMonoMass("PEPTIDEK"), 2};
  // m/z is (mass + charge × proton) / charge; PEPTIDEK at charge 2 gives about 464.73.
  EXPECT_NEAR(peptide.PrecursorMz(), (927.454927 + 2 * PROTON) / 2, 1e-5);
}

// A full scan shows the precursor's envelope, the MS/MS scan after it most of the peptide's b and
// y ions; precursors are the peptide's m/z as a float, retention time rises.
TEST(PeptideAcquisition, ScansShowThePeptideTheyAreOf) {
  const auto vecPeptides = TrypticPeptides(ParseFasta(">P\nLVNELTEFAKTCVADESHAGCEKSLHTLFGDELCKVASLRETYGDMADCCEK\n"));
  ASSERT_EQ(vecPeptides.size(), 4u);
  CPeptideAcquisition acquisition(vecPeptides, 7, 30.0);
  // Four peptides give eight scans, a full scan and then an MS/MS scan for each, so scan i belongs
  // to peptide i / 2.
  ASSERT_EQ(acquisition.GetScanCount(), 8u);
  uint64_t nLastTicks = 0;
  for (uint32_t i = 0; i < acquisition.GetScanCount(); ++i) {
    const SSyntheticSpectrum spectrum = acquisition.Next();
    EXPECT_EQ(spectrum.nIndex, i);
    EXPECT_GT(spectrum.nTicks, nLastTicks);
    nLastTicks = spectrum.nTicks;
    EXPECT_TRUE(std::is_sorted(spectrum.vecPeaks.begin(), spectrum.vecPeaks.end(),
                               [](const auto& a, const auto& b) { return a.fMass < b.fMass; }));
    const SPeptide& peptide = vecPeptides[i / 2];
    auto hasPeak = [&](double dMz, double dTolerance) {
      return std::any_of(spectrum.vecPeaks.begin(), spectrum.vecPeaks.end(),
                         [&](const auto& peak) { return std::abs(peak.fMass - dMz) <= dTolerance; });
    };
    if (i % 2 == 0) {
      EXPECT_EQ(spectrum.nMsLevel, 1);
      // A full scan has no peptide of its own.
      EXPECT_EQ(acquisition.PeptideOf(i), nullptr);
      EXPECT_TRUE(hasPeak(peptide.PrecursorMz(), 0.03)) << peptide.strSequence;
      continue;
    }
    EXPECT_EQ(spectrum.nMsLevel, 2);
    ASSERT_NE(acquisition.PeptideOf(i), nullptr);
    EXPECT_EQ(acquisition.PeptideOf(i)->strSequence, peptide.strSequence);
    ASSERT_EQ(spectrum.vecPrecursors.size(), 1u);
    // The precursor is stored as a float, so the comparison uses the same rounding and is exact.
    EXPECT_EQ(spectrum.vecPrecursors[0], static_cast<float>(peptide.PrecursorMz()));
    int nIons = 0, nFound = 0;
    double dPrefix = 0.0;
    // A single residue's PeptideMonoMass includes water, which is taken off to leave the residue
    // mass. The loop stops one residue before the end, because the full-length prefix is no
    // fragment.
    for (size_t k = 0; k + 1 < peptide.strSequence.size(); ++k) {
      dPrefix += PeptideMonoMass(peptide.strSequence.substr(k, 1)) - WATER;
      // b ion is prefix + proton; y ion is the whole mass less the prefix, plus a proton, since
      // the whole mass holds the water.
      for (double dIon : {dPrefix + PROTON, peptide.dMonoMass - dPrefix + PROTON}) {
        if (dIon < spectrum.fXMin || dIon > spectrum.fXMax) continue;
        ++nIons;
        nFound += hasPeak(dIon, 0.3);
      }
    }
    // Integer division: 14 ions within the scan range require at least 98 / 10 = 9 found.
    EXPECT_GE(nFound, nIons * 7 / 10) << peptide.strSequence;
  }
}

}  // namespace
}  // namespace ZENIT::ZELWRITER
