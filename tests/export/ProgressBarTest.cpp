/*
 * Checks the progress text: a thirty-column bar, a percentage and file and spectrum counts, plus a
 * final blank line when a bar is destroyed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "export/ProgressBar.h"

namespace ZENIT::EXPORT {
namespace {

TEST(ProgressBar, ShowsFilesAndSpectraAndLeavesAClearedLine) {
  EXPECT_EQ(CProgressBar::Line(0, 2, 0, 0), "[                              ] 0%  0/2 files  0/0 spectra");
  // The percentage follows spectra, not files: 150 of 200 gives 75%, and 0.75 × 30 = 22.5 fills 22
  // columns.
  EXPECT_EQ(CProgressBar::Line(1, 2, 150, 200), "[######################        ] 75%  1/2 files  150/200 spectra");
  std::ostringstream out;
  {
    CProgressBar bar(out, 1);
    bar.AddSpectra(10);
    bar.SpectraDone(10);
    bar.FileDone();
  }
  const std::string strShown = out.str();
  EXPECT_NE(strShown.find("100%  1/1 files  10/10 spectra"), std::string::npos) << strShown;
  // Closing blanks the line and returns to its start.
  EXPECT_EQ(strShown.back(), '\r');
  EXPECT_EQ(strShown.substr(strShown.rfind('\r', strShown.size() - 2) + 1).find_first_not_of(" \r"), std::string::npos);
}

}  // namespace
}  // namespace ZENIT::EXPORT
