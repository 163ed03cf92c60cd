/*
 * Checks that the MGF writer turns a fragment spectrum into one BEGIN IONS block and declines a
 * spectrum without precursors. The output file is committed and closed inside the inner scope
 * before its text is read back. The expected text shows the title's carriage return and line feed
 * each replaced by a space, one-based scan numbers, and the last precursor as PEPMASS.
 */
#include <gtest/gtest.h>

#include "tests/export/ExportTestSupport.h"
#include "export/MgfWriter.h"

namespace ZENIT::EXPORT::TEST {
namespace {

TEST(MgfWriter, WritesFragmentSpectraAsBlocksAndSkipsFullScans) {
  ZENIT::TEST::CTempDir dir;
  {
    COutputFile file(dir / "out.mgf", false);
    CMgfWriter writer(file, "two\r\nlines.d");
    SExportSpectrum spectrum;
    spectrum.nIndex = 0;
    spectrum.vecMz = {100.0};
    spectrum.vecIntensity = {1.0};
    EXPECT_FALSE(writer.WriteSpectrum(spectrum)) << "a full scan has no precursor";
    // Index 6 is written as scan 7 in the title, in SCANS and in the native id.
    spectrum.nIndex = 6;
    spectrum.nMsLevel = 3;
    spectrum.vecPrecursors = {622.029296875, 400.25};
    spectrum.dRetentionTime = 106.000064;
    // 161.2f as the analysis stores it, then values no float holds.
    spectrum.vecMz = {150.5, 0.1, static_cast<double>(161.2f)};
    spectrum.vecIntensity = {-3.0, 1e20, 16777217.0};
    EXPECT_TRUE(writer.WriteSpectrum(spectrum));
    spectrum.vecIntensity.pop_back();
    // Three m/z against two intensities throws, and the expected text shows that this call adds
    // nothing after the block already written.
    EXPECT_THROW(writer.WriteSpectrum(spectrum), std::runtime_error);
    file.Commit();
  }
  EXPECT_EQ(ReadWholeFile(dir / "out.mgf"),
            "BEGIN IONS\nTITLE=two  lines.7.7. File:\"analysis.zel\", NativeID:\"scan=7\"\nSCANS=7\nRTINSECONDS=106.000064\n"
            "PEPMASS=400.25\n150.5 -3\n0.1 1e+20\n161.2 16777217\nEND IONS\n\n");
}

}  // namespace
}  // namespace ZENIT::EXPORT::TEST
