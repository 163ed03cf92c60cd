/*
 * Streams one mzML document through COutputFile in a fixed order of calls. The constructor writes
 * the header and leaves the spectrumList element open. Each spectrum is then formatted into an
 * SSpectrumText by the const FormatSpectrum, which may run on any thread, and appended by
 * WriteFormatted in list order; that call records the spectrum's file offset and its point in the
 * chromatograms. Finish closes the list, writes the total ion current and base peak chromatograms
 * from those points and closes the document, then writes the index and checksum for an indexed
 * file. Every data array passes through optional numpress, then optional zlib, then Base64.
 */
#include "export/MzmlWriter.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "ZRL/ZRLGeneric/ZlibCodec.h"
#include "export/Base64.h"
#include "export/XmlText.h"

namespace ZENIT::EXPORT {

namespace {

using ZRL::GENERIC::ZlibDeflate;
using ZRL::GENERIC::ZlibDeflateBound;

// The arrays are stored as little-endian doubles; on such a machine that is their memory image.
static_assert(std::endian::native == std::endian::little, "array encoding assumes a little-endian machine");

constexpr std::string_view XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr std::string_view NAMESPACES =
    "xmlns=\"http://psi.hupo.org/ms/mzml\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
// The inner mzML element always names this plain schema, while the indexedmzML wrapper names the
// indexed one below, so an indexed file carries both locations.
constexpr std::string_view MZML_SCHEMA =
    "http://psi.hupo.org/ms/mzml http://psidev.info/files/ms/mzML/xsd/mzML1.1.0.xsd";
constexpr std::string_view INDEXED_MZML_SCHEMA =
    "http://psi.hupo.org/ms/mzml http://psidev.info/files/ms/mzML/xsd/mzML1.1.2_idx.xsd";
constexpr std::string_view MZML_VERSION = "1.1.0";
// The count must match the cv elements that follow, and the cvRef of every term written must be
// one of these two ids.
constexpr std::string_view CV_LIST =
    "  <cvList count=\"2\">\n"
    "    <cv id=\"MS\" fullName=\"Proteomics Standards Initiative Mass Spectrometry Ontology\" "
    "URI=\"https://raw.githubusercontent.com/HUPO-PSI/psi-ms-CV/master/psi-ms.obo\"/>\n"
    "    <cv id=\"UO\" fullName=\"Unit Ontology\" "
    "URI=\"https://raw.githubusercontent.com/bio-ontology-research-group/unit-ontology/master/unit.obo\"/>\n"
    "  </cvList>\n";
// WriteIndex appends this tag before asking for the checksum, so the tag is counted in its own
// digest.
constexpr std::string_view CHECKSUM_OPEN_TAG = "<fileChecksum>";
// Compression is by far the largest cost of writing; the fastest level gives most of the size
// gain on these arrays (see bench/export).
constexpr int ZLIB_LEVEL = 1;

// Two spaces per level, so depth 3 gives the six spaces in front of each spectrum and chromatogram
// element.
void AppendIndent(std::string& strOut, int nDepth) { strOut.append(static_cast<size_t>(nDepth) * 2, ' '); }

// A cvParam is written in two halves around its value.
void OpenCvParam(std::string& strOut, int nDepth, const SCvTerm& term) {
  // The term's fields go in unescaped, so they must hold no quote, '<' or '&'. Only the value
  // between the two halves is escaped, by AppendCvParam.
  AppendIndent(strOut, nDepth);
  strOut += "<cvParam cvRef=\"";
  strOut += term.svCvRef;
  strOut += "\" accession=\"";
  strOut += term.svAccession;
  strOut += "\" name=\"";
  strOut += term.svName;
  strOut += "\" value=\"";
}

void CloseCvParam(std::string& strOut, const SCvTerm* pUnit) {
  // This ends the value attribute. Unit attributes follow only for a non-null pUnit; for example,
  // the base peak m/z carries the m/z unit, while the total ion current carries none.
  strOut += '"';
  if (pUnit) {
    strOut += " unitCvRef=\"";
    strOut += pUnit->svCvRef;
    strOut += "\" unitAccession=\"";
    strOut += pUnit->svAccession;
    strOut += "\" unitName=\"";
    strOut += pUnit->svName;
    strOut += '"';
  }
  strOut += "/>\n";
}

void AppendCvParam(std::string& strOut, int nDepth, const SCvTerm& term, std::string_view svValue = {},
                   const SCvTerm* pUnit = nullptr) {
  // An empty svValue gives value="", which is how terms without a value, such as the file content
  // kinds and the compression terms, are written.
  OpenCvParam(strOut, nDepth, term);
  AppendXmlEscaped(strOut, svValue);
  CloseCvParam(strOut, pUnit);
}

void AppendCvParamNumber(std::string& strOut, int nDepth, const SCvTerm& term, double dValue,
                         const SCvTerm* pUnit = nullptr) {
  // Number text needs no escaping, so AppendDouble writes the digits straight into the attribute.
  OpenCvParam(strOut, nDepth, term);
  AppendDouble(strOut, dValue);
  CloseCvParam(strOut, pUnit);
}

// The one compression term of an array: the validation rules allow no second.
const SCvTerm& CompressionTerm(ENumpress eNumpress, bool bZlib) {
  // Numpress combined with zlib has a term of its own, so Slof with zlib yields
  // TERM_NUMPRESS_SLOF_ZLIB. None breaks out to the plain zlib or no-compression term.
  switch (eNumpress) {
    case ENumpress::Linear: return bZlib ? TERM_NUMPRESS_LINEAR_ZLIB : TERM_NUMPRESS_LINEAR;
    case ENumpress::Slof: return bZlib ? TERM_NUMPRESS_SLOF_ZLIB : TERM_NUMPRESS_SLOF;
    case ENumpress::Pic: return bZlib ? TERM_NUMPRESS_PIC_ZLIB : TERM_NUMPRESS_PIC;
    case ENumpress::None: break;
  }
  return bZlib ? TERM_ZLIB_COMPRESSION : TERM_NO_COMPRESSION;
}

void AppendUserParam(std::string& strOut, int nDepth, std::string_view svName, std::string_view svValue) {
  AppendIndent(strOut, nDepth);
  strOut += "<userParam name=\"";
  AppendXmlEscaped(strOut, svName);
  strOut += "\" value=\"";
  AppendXmlEscaped(strOut, svValue);
  strOut += "\" type=\"xsd:string\"/>\n";
}

// NoValue maps to an empty view; AppendParameter never asks for it, since it writes no type for
// such a parameter.
std::string_view XsdType(EParameterType eType) {
  switch (eType) {
    case EParameterType::Double: return "xsd:double";
    case EParameterType::Integer: return "xsd:int";
    case EParameterType::Text: return "xsd:string";
    case EParameterType::NoValue: break;
  }
  return {};
}

// An acquisition parameter has no term of its own; its unit is a term or is left out. A
// parameter without a value is written by its name alone.
void AppendParameter(std::string& strOut, int nDepth, const SSpectrumParameter& parameter) {
  AppendIndent(strOut, nDepth);
  strOut += "<userParam name=\"";
  AppendXmlEscaped(strOut, parameter.strName);
  strOut += '"';
  // A NoValue parameter gets neither a value nor a type attribute.
  if (parameter.eType != EParameterType::NoValue) {
    strOut += " value=\"";
    AppendXmlEscaped(strOut, parameter.strValue);
    strOut += "\" type=\"";
    strOut += XsdType(parameter.eType);
    strOut += '"';
  }
  // The unit is written independently of the value, so a parameter without a value may still name
  // a unit.
  if (parameter.pUnit) {
    strOut += " unitCvRef=\"";
    strOut += parameter.pUnit->svCvRef;
    strOut += "\" unitAccession=\"";
    strOut += parameter.pUnit->svAccession;
    strOut += "\" unitName=\"";
    strOut += parameter.pUnit->svName;
    strOut += '"';
  }
  strOut += "/>\n";
}

void AppendSpectrumId(std::string& strOut, int32_t nIndex) {
  strOut += SPECTRUM_ID_PREFIX;
  // Ids count from 1 while analysis positions count from 0, so position 6 becomes 7. Widening to
  // 64 bits keeps the largest int32 position from overflowing when 1 is added.
  strOut += std::to_string(int64_t{nIndex} + 1);
}

}  // namespace

const char* CMzmlWriter::SoftwareVersion() noexcept { return PELIDOR_VERSION; }

CMzmlWriter::CMzmlWriter(COutputFile& file, const SMzmlOptions& options, const SMzmlRun& run)
    : m_file(file), m_options(options), m_nExpected(run.nSpectra) {
  // The checksum starts before WriteHeader writes anything, so the digest covers the file from its
  // first byte.
  if (m_options.bIndexed) {
    m_file.StartChecksum();
    m_vecIndex.reserve(static_cast<size_t>(run.nSpectra));
  }
  // Each WriteFormatted call adds exactly one element to each of these three vectors, so nSpectra
  // sizes them without regrowth.
  m_chromatograms.vecTime.reserve(static_cast<size_t>(run.nSpectra));
  m_chromatograms.vecTotalIonCurrent.reserve(static_cast<size_t>(run.nSpectra));
  m_chromatograms.vecBasePeakIntensity.reserve(static_cast<size_t>(run.nSpectra));
  WriteHeader(run);
}

void CMzmlWriter::WriteHeader(const SMzmlRun& run) {
  std::string& s = m_strText;
  // The whole header is built in m_strText and written with one Write. It ends with the
  // spectrumList opening tag left open for the spectra.
  s.clear();
  s += XML_DECLARATION;
  // The wrapper opens before mzML and is closed by WriteIndex, after the index list and checksum.
  if (m_options.bIndexed) {
    s += "<indexedmzML ";
    s += NAMESPACES;
    s += " xsi:schemaLocation=\"";
    s += INDEXED_MZML_SCHEMA;
    s += "\">\n";
  }
  s += "<mzML ";
  s += NAMESPACES;
  s += " xsi:schemaLocation=\"";
  s += MZML_SCHEMA;
  s += "\" version=\"";
  s += MZML_VERSION;
  s += "\">\n";
  s += CV_LIST;

  s += "  <fileDescription>\n    <fileContent>\n";
  if (run.bHasMs1) AppendCvParam(s, 3, TERM_MS1_SPECTRUM);
  if (run.bHasMsn) AppendCvParam(s, 3, TERM_MSN_SPECTRUM);
  // A run with neither kind of spectrum still states a content term, the generic mass spectrum.
  if (!run.bHasMs1 && !run.bHasMsn) AppendCvParam(s, 3, TERM_MASS_SPECTRUM);
  // The validation rules allow a single representation for the whole file; a file that mixes
  // line and profile spectra states the representation with each spectrum only.
  if (run.bHasCentroid != run.bHasProfile)
    AppendCvParam(s, 3, run.bHasCentroid ? TERM_CENTROID_SPECTRUM : TERM_PROFILE_SPECTRUM);
  s += "    </fileContent>\n";
  const SAnalysisMetadata& metadata = run.metadata;
  // The sourceFile id written here is what the run's defaultSourceFileRef points at further down,
  // so both appear only when a source is known.
  if (metadata.source) {
    s += "    <sourceFileList count=\"1\">\n      <sourceFile id=\"";
    s += SOURCE_FILE_ID;
    s += "\" name=\"";
    AppendXmlEscaped(s, metadata.source->strName);
    s += "\" location=\"";
    AppendXmlEscaped(s, metadata.source->strLocation);
    s += "\">\n";
    AppendCvParam(s, 4, TERM_SCAN_NUMBER_NATIVE_ID);
    AppendCvParam(s, 4, TERM_FILE_FORMAT);
    AppendCvParam(s, 4, TERM_SHA1, metadata.source->strSha1);
    AppendUserParam(s, 4, USER_PARAM_FILE_FORMAT, FILE_FORMAT_NAME);
    s += "      </sourceFile>\n    </sourceFileList>\n";
  }
  // The rules want a contact's name and affiliation together; the analysis records only the
  // operator's name.
  if (metadata.strOperator) {
    s += "    <contact>\n";
    AppendCvParam(s, 3, TERM_CONTACT_NAME, *metadata.strOperator);
    // The affiliation term carries an empty value.
    AppendCvParam(s, 3, TERM_CONTACT_AFFILIATION);
    s += "    </contact>\n";
  }
  s += "  </fileDescription>\n";
  // The sample id is referenced by the run's sampleRef below, under the same condition.
  if (metadata.strSample) {
    s += "  <sampleList count=\"1\">\n    <sample id=\"";
    s += SAMPLE_ID;
    s += "\" name=\"";
    AppendXmlEscaped(s, *metadata.strSample);
    s += "\">\n";
    AppendCvParam(s, 3, TERM_SAMPLE_NAME, *metadata.strSample);
    s += "    </sample>\n  </sampleList>\n";
  }

  // The software id is referenced again as the softwareRef of the processing method.
  s += "  <softwareList count=\"1\">\n    <software id=\"";
  s += SOFTWARE_ID;
  s += "\" version=\"";
  AppendXmlEscaped(s, SoftwareVersion());
  s += "\">\n";
  AppendCvParam(s, 3, TERM_CUSTOM_SOFTWARE, SOFTWARE_NAME);
  s += "    </software>\n  </softwareList>\n";

  s += "  <instrumentConfigurationList count=\"1\">\n    <instrumentConfiguration id=\"";
  s += INSTRUMENT_CONFIGURATION_ID;
  s += "\">\n";
  // The model term is written with an empty value; any known instrument text goes into the
  // userParam that follows.
  AppendCvParam(s, 3, TERM_INSTRUMENT_MODEL);
  if (run.instrument) {
    s += "      <userParam name=\"";
    s += PARAMETER_INSTRUMENT;
    s += "\" value=\"";
    AppendXmlEscaped(s, run.instrument->strText);
    // The userParam is typed xsd:double when the instrument parameter holds a number, and
    // xsd:string otherwise.
    s += run.instrument->bNumber ? "\" type=\"xsd:double\"/>\n" : "\" type=\"xsd:string\"/>\n";
  }
  // The count of 3 matches the source, analyzer and detector, whose orders run from 1 to 3.
  s += "      <componentList count=\"3\">\n        <source order=\"1\">\n";
  AppendCvParam(s, 5, TERM_IONIZATION_TYPE);
  s += "        </source>\n        <analyzer order=\"2\">\n";
  AppendCvParam(s, 5, TERM_ION_TRAP);
  s += "        </analyzer>\n        <detector order=\"3\">\n";
  AppendCvParam(s, 5, TERM_DETECTOR_TYPE);
  s += "        </detector>\n      </componentList>\n    </instrumentConfiguration>\n"
       "  </instrumentConfigurationList>\n";

  // This single dataProcessing is the default reference of both the spectrum list and the
  // chromatogram list.
  s += "  <dataProcessingList count=\"1\">\n    <dataProcessing id=\"";
  s += DATA_PROCESSING_ID;
  s += "\">\n      <processingMethod order=\"0\" softwareRef=\"";
  s += SOFTWARE_ID;
  s += "\">\n";
  AppendCvParam(s, 4, TERM_CONVERSION_TO_MZML);
  s += "      </processingMethod>\n    </dataProcessing>\n  </dataProcessingList>\n";

  s += "  <run id=\"";
  // The run id may be any text, so MakeXmlId turns it into a legal XML id.
  s += MakeXmlId(run.strRunId);
  s += "\" defaultInstrumentConfigurationRef=\"";
  s += INSTRUMENT_CONFIGURATION_ID;
  s += '"';
  if (metadata.source) {
    s += " defaultSourceFileRef=\"";
    s += SOURCE_FILE_ID;
    s += '"';
  }
  if (metadata.strSample) {
    s += " sampleRef=\"";
    s += SAMPLE_ID;
    s += '"';
  }
  // XmlDateTimeUtc turns the seconds since the epoch into the XML date-time text.
  if (run.nStartTime) {
    s += " startTimeStamp=\"";
    s += XmlDateTimeUtc(*run.nStartTime);
    s += '"';
  }
  s += ">\n";
  if (metadata.strMethod) AppendUserParam(s, 2, USER_PARAM_METHOD, *metadata.strMethod);
  s += "    <spectrumList count=\"";
  // The count announced here is what WriteFormatted and Finish hold the writer to.
  s += std::to_string(run.nSpectra);
  s += "\" defaultDataProcessingRef=\"";
  s += DATA_PROCESSING_ID;
  s += "\">\n";
  m_file.Write(s);
}

void CMzmlWriter::WriteSpectrum(const SExportSpectrum& spectrum) {
  // m_nWritten is passed as the ordinal, so this single-threaded path always formats the next
  // spectrum of the list into the reused m_spectrumText.
  FormatSpectrum(spectrum, m_nWritten, m_spectrumText);
  WriteFormatted(m_spectrumText);
}

void CMzmlWriter::WriteFormatted(const SSpectrumText& text) {
  // Both checks run before any state changes, so a rejected spectrum leaves the writer and the
  // file as they were.
  if (m_nWritten == m_nExpected)
    throw std::logic_error("more spectra than the spectrum list announced");
  if (text.nOrdinal != m_nWritten) throw std::logic_error("spectra written out of their list order");
  // The index points at the element's '<'.
  if (m_options.bIndexed) m_vecIndex.push_back({m_file.GetPosition() + text.nElementOffset, text.nIndex});
  m_file.Write(text.strText);
  // Numpress fallbacks, the chromatogram points and the count are updated only once the text has
  // been written.
  m_nArraysWithoutNumpress += text.nArraysWithoutNumpress;
  m_chromatograms.vecTime.push_back(text.dRetentionTime);
  m_chromatograms.vecTotalIonCurrent.push_back(text.dTotalIonCurrent);
  m_chromatograms.vecBasePeakIntensity.push_back(text.dBasePeakIntensity);
  ++m_nWritten;
}

void CMzmlWriter::FormatSpectrum(const SExportSpectrum& spectrum, int32_t nOrdinal, SSpectrumText& text) const {
  // Checking here as well lets a worker thread fail before formatting; WriteFormatted checks again
  // against the spectra actually written.
  if (nOrdinal >= m_nExpected)
    throw std::logic_error("more spectra than the spectrum list announced");
  if (spectrum.vecMz.size() != spectrum.vecIntensity.size())
    throw std::runtime_error("spectrum " + std::to_string(int64_t{spectrum.nIndex} + 1) +
                             " has different numbers of masses and intensities");
  const SSpectrumFigures figures = ComputeFigures(spectrum);
  text.nOrdinal = nOrdinal;
  text.nIndex = spectrum.nIndex;
  text.nArraysWithoutNumpress = 0;
  text.dRetentionTime = spectrum.dRetentionTime;
  text.dTotalIonCurrent = figures.dTotalIonCurrent;
  // A spectrum without points adds nothing to either chromatogram.
  text.dBasePeakIntensity = figures.bHasPoints ? figures.dBasePeakIntensity : 0.0;
  std::string& s = text.strText;
  s.clear();
  AppendIndent(s, 3);
  // After the three-level indent, this offset is 6: the position of the '<' within strText.
  text.nElementOffset = s.size();
  s += "<spectrum index=\"";
  // The index attribute is the ordinal in the list, counted from 0, while the id comes from the
  // analysis position. For example, ordinal 0 with nIndex 4 gives index="0" and an id ending in 5.
  s += std::to_string(nOrdinal);
  s += "\" id=\"";
  AppendSpectrumId(s, spectrum.nIndex);
  s += "\" defaultArrayLength=\"";
  s += std::to_string(spectrum.vecMz.size());
  s += "\">\n";
  AppendCvParam(s, 4, TERM_MS_LEVEL, std::to_string(spectrum.nMsLevel));
  AppendCvParam(s, 4, spectrum.nMsLevel == 1 ? TERM_MS1_SPECTRUM : TERM_MSN_SPECTRUM);
  AppendCvParam(s, 4, spectrum.bCentroid ? TERM_CENTROID_SPECTRUM : TERM_PROFILE_SPECTRUM);
  // An unknown polarity writes no polarity term at all.
  if (spectrum.ePolarity != EPolarity::Unknown)
    AppendCvParam(s, 4, spectrum.ePolarity == EPolarity::Positive ? TERM_POSITIVE_SCAN : TERM_NEGATIVE_SCAN);
  AppendCvParamNumber(s, 4, TERM_TOTAL_ION_CURRENT, figures.dTotalIonCurrent);
  // The total ion current is always written; the base peak and the m/z range only when the
  // spectrum has points.
  if (figures.bHasPoints) {
    AppendCvParamNumber(s, 4, TERM_BASE_PEAK_MZ, figures.dBasePeakMz, &UNIT_MZ);
    AppendCvParamNumber(s, 4, TERM_BASE_PEAK_INTENSITY, figures.dBasePeakIntensity, &UNIT_DETECTOR_COUNTS);
    AppendCvParamNumber(s, 4, TERM_LOWEST_OBSERVED_MZ, figures.dLowestMz, &UNIT_MZ);
    AppendCvParamNumber(s, 4, TERM_HIGHEST_OBSERVED_MZ, figures.dHighestMz, &UNIT_MZ);
  }
  // The schema puts a spectrum's user parameters after its cvParams and before its scan list.
  for (const SSpectrumParameter& parameter : spectrum.vecParameters) AppendParameter(s, 4, parameter);
  s += "        <scanList count=\"1\">\n";
  AppendCvParam(s, 5, TERM_NO_COMBINATION);
  s += "          <scan>\n";
  AppendCvParamNumber(s, 6, TERM_SCAN_START_TIME, spectrum.dRetentionTime, &UNIT_SECOND);
  s += "          </scan>\n        </scanList>\n";
  if (!spectrum.vecPrecursors.empty()) {
    s += "        <precursorList count=\"";
    s += std::to_string(spectrum.vecPrecursors.size());
    s += "\">\n";
    for (size_t i = 0; i < spectrum.vecPrecursors.size(); ++i) {
      const double dPrecursor = spectrum.vecPrecursors[i];
      s += "          <precursor";
      // A precursor gets a spectrumRef only when a source exists at the same position and is not
      // negative, so vecPrecursorSources may be shorter than vecPrecursors.
      if (i < spectrum.vecPrecursorSources.size() && spectrum.vecPrecursorSources[i] >= 0) {
        s += " spectrumRef=\"";
        AppendSpectrumId(s, spectrum.vecPrecursorSources[i]);
        s += '"';
      }
      s += ">\n            <isolationWindow>\n";
      // The same m/z serves as both the isolation window target and the selected ion, and the
      // activation is always stated as collision-induced dissociation.
      AppendCvParamNumber(s, 7, TERM_ISOLATION_WINDOW_TARGET, dPrecursor, &UNIT_MZ);
      s += "            </isolationWindow>\n            <selectedIonList count=\"1\">\n              <selectedIon>\n";
      AppendCvParamNumber(s, 8, TERM_SELECTED_ION_MZ, dPrecursor, &UNIT_MZ);
      s += "              </selectedIon>\n            </selectedIonList>\n            <activation>\n";
      AppendCvParam(s, 7, TERM_COLLISION_INDUCED_DISSOCIATION);
      s += "            </activation>\n          </precursor>\n";
    }
    s += "        </precursorList>\n";
  }
  // The count of 2 matches the two AppendBinaryArray calls that follow.
  s += "        <binaryDataArrayList count=\"2\">\n";
  AppendBinaryArray(text, spectrum.vecMz, m_options.eMzNumpress, TERM_MZ_ARRAY, UNIT_MZ);
  AppendBinaryArray(text, spectrum.vecIntensity, m_options.eIntensityNumpress, TERM_INTENSITY_ARRAY, UNIT_DETECTOR_COUNTS);
  s += "        </binaryDataArrayList>\n      </spectrum>\n";
}

void CMzmlWriter::AppendBinaryArray(SSpectrumText& text, const std::vector<double>& vecValues, ENumpress eNumpress,
                                    const SCvTerm& arrayTerm, const SCvTerm& unit) const {
  // Encoding starts from the doubles' memory image, which is valid as little-endian because of the
  // static_assert. Numpress and zlib each redirect pEncoded to their own buffer.
  const uint8_t* pEncoded = reinterpret_cast<const uint8_t*>(vecValues.data());
  size_t nEncodedBytes = vecValues.size() * sizeof(double);
  // An empty array is written as no bytes at all, whatever the encoding: readers (OpenMS among
  // them) take an empty text for an empty array but fail on the zlib stream of nothing.
  // An array with a value the codec cannot store (a negative intensity, a value beyond its
  // range) is written without numpress, as 64-bit floats, and counted: nothing is lost, and
  // the array states its own compression, as readers expect.
  if (!vecValues.empty() && eNumpress != ENumpress::None) {
    // The buffer lives in the text rather than the writer, so concurrent FormatSpectrum calls
    // never share it, and it keeps its capacity from spectrum to spectrum.
    std::vector<uint8_t>& vecNumpress = text.vecNumpress;
    vecNumpress.clear();
    try {
      // Linear and Slof choose their fixed point from the values themselves; Pic takes none.
      if (eNumpress == ENumpress::Linear)
        CNumpress::EncodeLinear(vecValues.data(), vecValues.size(),
                                CNumpress::OptimalLinearFixedPoint(vecValues.data(), vecValues.size()), vecNumpress);
      else if (eNumpress == ENumpress::Slof)
        CNumpress::EncodeSlof(vecValues.data(), vecValues.size(),
                              CNumpress::OptimalSlofFixedPoint(vecValues.data(), vecValues.size()), vecNumpress);
      else CNumpress::EncodePic(vecValues.data(), vecValues.size(), vecNumpress);
      pEncoded = vecNumpress.data();
      nEncodedBytes = vecNumpress.size();
    } catch (const CNumpressRangeError&) {
      // Resetting eNumpress makes CompressionTerm below state the encoding actually used.
      eNumpress = ENumpress::None;
      ++text.nArraysWithoutNumpress;
    }
  }
  if (m_options.bZlib && nEncodedBytes > 0) {
    // The buffer is sized to zlib's worst-case bound. A result of 0 bytes is taken as failure,
    // which cannot happen for a real stream since nEncodedBytes is above 0 here.
    text.vecBytes.resize(ZlibDeflateBound(nEncodedBytes));
    const size_t nCompressed = ZlibDeflate(pEncoded, nEncodedBytes, ZLIB_LEVEL, text.vecBytes.data(), text.vecBytes.size());
    if (nCompressed == 0) throw std::runtime_error("cannot compress a data array");
    pEncoded = text.vecBytes.data();
    nEncodedBytes = nCompressed;
  }
  std::string& s = text.strText;
  s += "          <binaryDataArray encodedLength=\"";
  // The encoded length is the Base64 length of the final bytes, at 4 characters per 3 bytes
  // rounded up: 10 uncompressed doubles are 80 bytes, which give 108 characters.
  s += std::to_string(CBase64::EncodedLength(nEncodedBytes));
  s += "\">\n";
  // The 64-bit float term is written for every array, whether numpress is used or not.
  AppendCvParam(s, 6, TERM_64_BIT_FLOAT);
  AppendCvParam(s, 6, CompressionTerm(eNumpress, m_options.bZlib));
  AppendCvParam(s, 6, arrayTerm, "", &unit);
  s += "            <binary>";
  CBase64::Encode(pEncoded, nEncodedBytes, s);
  s += "</binary>\n          </binaryDataArray>\n";
}

void CMzmlWriter::Finish() {
  // The count is checked before anything is written, so a short document is refused without being
  // closed.
  if (m_nWritten != m_nExpected)
    throw std::logic_error("the spectrum list announced " + std::to_string(m_nExpected) + " spectra, " +
                           std::to_string(m_nWritten) + " were written");
  m_file.Write("    </spectrumList>\n");
  WriteChromatograms();
  m_file.Write("  </run>\n</mzML>\n");
  // The index goes after the closing mzML tag because it lies inside the indexedmzML wrapper, and
  // the checksum started in the constructor ends there.
  if (m_options.bIndexed) WriteIndex();
}

void CMzmlWriter::WriteChromatograms() {
  // The time and intensity arrays are written as the spectra's are, without numpress: a
  // chromatogram is a point per spectrum, small beside them.
  struct SChromatogram {
    // These members are references into m_chromatograms and the constants, so the array below is
    // valid only during this call.
    std::string_view svId;
    const SCvTerm& type;
    const std::vector<double>& vecIntensity;
  };
  const SChromatogram chromatograms[] = {
      {CHROMATOGRAM_ID_TIC, TERM_TIC_CHROMATOGRAM, m_chromatograms.vecTotalIonCurrent},
      {CHROMATOGRAM_ID_BASE_PEAK, TERM_BASE_PEAK_CHROMATOGRAM, m_chromatograms.vecBasePeakIntensity},
  };
  // m_spectrumText is free to use as scratch here, since Finish calls this only after every
  // spectrum has been written.
  SSpectrumText& text = m_spectrumText;
  std::string& s = text.strText;
  s.clear();
  s += "    <chromatogramList count=\"";
  s += std::to_string(std::size(chromatograms));
  s += "\" defaultDataProcessingRef=\"";
  s += DATA_PROCESSING_ID;
  s += "\">\n";
  // The list's opening tag is written before the loop, so GetPosition inside the loop already
  // counts it.
  m_file.Write(s);
  for (size_t i = 0; i < std::size(chromatograms); ++i) {
    const SChromatogram& chromatogram = chromatograms[i];
    s.clear();
    AppendIndent(s, 3);
    // Like a spectrum's entry, this offset points at the element's '<': the file position plus the
    // indent length.
    m_vecChromatogramIndex.push_back({chromatogram.svId, m_file.GetPosition() + s.size()});
    s += "<chromatogram index=\"";
    s += std::to_string(i);
    s += "\" id=\"";
    s += chromatogram.svId;
    s += "\" defaultArrayLength=\"";
    // A chromatogram has one point per spectrum written, which is zero for a document without
    // spectra.
    s += std::to_string(m_chromatograms.vecTime.size());
    s += "\">\n";
    AppendCvParam(s, 4, chromatogram.type);
    s += "        <binaryDataArrayList count=\"2\">\n";
    // Both chromatograms share the same time array.
    AppendBinaryArray(text, m_chromatograms.vecTime, ENumpress::None, TERM_TIME_ARRAY, UNIT_SECOND);
    AppendBinaryArray(text, chromatogram.vecIntensity, ENumpress::None, TERM_INTENSITY_ARRAY, UNIT_DETECTOR_COUNTS);
    s += "        </binaryDataArrayList>\n      </chromatogram>\n";
    m_file.Write(s);
  }
  m_file.Write("    </chromatogramList>\n");
}

void CMzmlWriter::WriteIndex() {
  std::string& s = m_strText;
  s.clear();
  // Taken before anything of the index is written, so this is where the indexList element starts.
  const uint64_t nIndexListOffset = m_file.GetPosition();
  // An index holds at least one offset, so a document without spectra indexes its
  // chromatograms alone.
  const bool bSpectrumIndex = !m_vecIndex.empty();
  s += "<indexList count=\"";
  s += bSpectrumIndex ? "2" : "1";
  s += "\">\n";
  if (bSpectrumIndex) {
    s += "  <index name=\"";
    s += SPECTRUM_INDEX_NAME;
    s += "\">\n";
    for (const SIndexEntry& entry : m_vecIndex) {
      s += "    <offset idRef=\"";
      AppendSpectrumId(s, entry.nIndex);
      s += "\">";
      s += std::to_string(entry.nOffset);
      s += "</offset>\n";
      // Flushing above 1 MiB keeps the buffer small for runs with many spectra; the chromatogram
      // index holds only two entries, so it never needs this.
      if (s.size() > (1u << 20)) {
        m_file.Write(s);
        s.clear();
      }
    }
    s += "  </index>\n";
  }
  s += "  <index name=\"";
  s += CHROMATOGRAM_INDEX_NAME;
  s += "\">\n";
  for (const SChromatogramEntry& entry : m_vecChromatogramIndex) {
    s += "    <offset idRef=\"";
    s += entry.svId;
    s += "\">";
    s += std::to_string(entry.nOffset);
    s += "</offset>\n";
  }
  s += "  </index>\n</indexList>\n<indexListOffset>";
  s += std::to_string(nIndexListOffset);
  s += "</indexListOffset>\n";
  // The checksum covers the file up to and including the opening tag of its own element.
  s += CHECKSUM_OPEN_TAG;
  m_file.Write(s);
  // The digest covers every byte written so far, the opening tag included. s is then reused for
  // the digest text and the closing tags.
  s = m_file.ChecksumSoFar();
  s += "</fileChecksum>\n</indexedmzML>\n";
  m_file.Write(s);
}

}  // namespace ZENIT::EXPORT
