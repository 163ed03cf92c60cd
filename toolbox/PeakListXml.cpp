// The XML peak list form of a CStandardFinderResult.
#include "toolbox/StandardFinderResult.h"

#include <ostream>

namespace ZENIT::VNK {

namespace {

// Puts the caller's number formatting back however the export ends.
class CStreamFormatSaver {
 public:
  explicit CStreamFormatSaver(std::ostream& os)
      : m_os(os), m_flags(os.flags()), m_nPrecision(os.precision()) {}
  ~CStreamFormatSaver() {
    m_os.flags(m_flags);
    m_os.precision(m_nPrecision);
  }
  CStreamFormatSaver(const CStreamFormatSaver&) = delete;
  CStreamFormatSaver& operator=(const CStreamFormatSaver&) = delete;

 private:
  std::ostream& m_os;
  std::ios_base::fmtflags m_flags;
  std::streamsize m_nPrecision;
};

template <typename TValue>
void WriteChild(std::ostream& os, const char* szTag, const TValue& value) {
  os << '<' << szTag << '>' << value << "</" << szTag << ">\n";
}

void WritePeak(std::ostream& os, const CStandardPeak& peak) {
  os << "<pk>\n";
  WriteChild(os, "meth", c_szPeakListMethod);
  WriteChild(os, "type", c_szPeakListType);
  if (peak.m_bHasMass) WriteChild(os, "mass", peak.m_dMass);
  // Indices go out as numbers of the same form as the masses, so readers parse one kind.
  if (peak.m_bHasLeftIndex) WriteChild(os, "lind", static_cast<double>(peak.m_nLeftIndex));
  if (peak.m_bHasRightIndex) WriteChild(os, "rind", static_cast<double>(peak.m_nRightIndex));
  if (peak.m_bHasAbsIntensity) WriteChild(os, "absi", peak.m_dAbsIntensity);
  if (peak.m_bHasArea) WriteChild(os, "area", peak.m_dArea);
  // A peak of no width has no resolution: an infinite one is no number a reader can take.
  if (peak.m_bHasMass && peak.m_bHasWidth && peak.m_dWidth != 0.0)
    WriteChild(os, "reso", peak.m_dMass / peak.m_dWidth);
  if (peak.m_bHasGoodness) WriteChild(os, "goodn", peak.m_dGoodness);
  os << "</pk>\n";
}

}  // namespace

bool CStandardFinderResult::ExportXML(std::ostream& os) const {
  const CStreamFormatSaver saver(os);
  // Significant digits, whatever fixed or scientific mode the caller left on the stream.
  os.unsetf(std::ios_base::floatfield);
  os.precision(c_nPeakListPrecision);

  os << "<?xml version=\"1.0\"?>\n";
  os << "<pklist creator=\"" << c_szPeakListCreator << "\">\n";
  for (const CStandardPeak& peak : m_PeakList) WritePeak(os, peak);
  os << "</pklist>\n";
  return !os.fail();
}

}  // namespace ZENIT::VNK
