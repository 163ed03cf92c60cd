#pragma once
// The fixed vocabulary of the exported files: controlled-vocabulary terms of the PSI-MS and unit
// ontologies that the mzML writer uses, the identifiers it gives the elements it references, and
// the texts of the MGF blocks. Every accession and name here is checked against the ontology
// files by the tests, so a term is only ever written as the ontology spells it.

#include <array>
#include <string_view>

namespace ZENIT::EXPORT {

// A term of a controlled vocabulary: the ontology's short name ("MS", "UO"), accession and name.
struct SCvTerm {
  std::string_view svCvRef;
  std::string_view svAccession;
  std::string_view svName;
};

inline constexpr std::string_view CV_MS = "MS";
inline constexpr std::string_view CV_UO = "UO";

// File content and spectrum type, representation and attributes. "mass spectrum" is the parent
// of the two spectrum types and describes a file without spectra.
inline constexpr SCvTerm TERM_MASS_SPECTRUM{CV_MS, "MS:1000294", "mass spectrum"};
inline constexpr SCvTerm TERM_MS_LEVEL{CV_MS, "MS:1000511", "ms level"};
inline constexpr SCvTerm TERM_MS1_SPECTRUM{CV_MS, "MS:1000579", "MS1 spectrum"};
inline constexpr SCvTerm TERM_MSN_SPECTRUM{CV_MS, "MS:1000580", "MSn spectrum"};
inline constexpr SCvTerm TERM_CENTROID_SPECTRUM{CV_MS, "MS:1000127", "centroid spectrum"};
inline constexpr SCvTerm TERM_PROFILE_SPECTRUM{CV_MS, "MS:1000128", "profile spectrum"};
inline constexpr SCvTerm TERM_POSITIVE_SCAN{CV_MS, "MS:1000130", "positive scan"};
inline constexpr SCvTerm TERM_NEGATIVE_SCAN{CV_MS, "MS:1000129", "negative scan"};
inline constexpr SCvTerm TERM_TOTAL_ION_CURRENT{CV_MS, "MS:1000285", "total ion current"};
inline constexpr SCvTerm TERM_BASE_PEAK_MZ{CV_MS, "MS:1000504", "base peak m/z"};
inline constexpr SCvTerm TERM_BASE_PEAK_INTENSITY{CV_MS, "MS:1000505", "base peak intensity"};
inline constexpr SCvTerm TERM_LOWEST_OBSERVED_MZ{CV_MS, "MS:1000528", "lowest observed m/z"};
inline constexpr SCvTerm TERM_HIGHEST_OBSERVED_MZ{CV_MS, "MS:1000527", "highest observed m/z"};

// Scan and precursor.
inline constexpr SCvTerm TERM_NO_COMBINATION{CV_MS, "MS:1000795", "no combination"};
inline constexpr SCvTerm TERM_SCAN_START_TIME{CV_MS, "MS:1000016", "scan start time"};
inline constexpr SCvTerm TERM_SELECTED_ION_MZ{CV_MS, "MS:1000744", "selected ion m/z"};
// The trap isolates around the precursor's m/z; the width it used is not recorded.
inline constexpr SCvTerm TERM_ISOLATION_WINDOW_TARGET{CV_MS, "MS:1000827", "isolation window target m/z"};
inline constexpr SCvTerm TERM_COLLISION_INDUCED_DISSOCIATION{CV_MS, "MS:1000133", "collision-induced dissociation"};

// Chromatograms.
inline constexpr SCvTerm TERM_TIC_CHROMATOGRAM{CV_MS, "MS:1000235", "total ion current chromatogram"};
inline constexpr SCvTerm TERM_BASE_PEAK_CHROMATOGRAM{CV_MS, "MS:1000628", "basepeak chromatogram"};
inline constexpr SCvTerm TERM_TIME_ARRAY{CV_MS, "MS:1000595", "time array"};

// Binary data arrays.
inline constexpr SCvTerm TERM_64_BIT_FLOAT{CV_MS, "MS:1000523", "64-bit float"};
inline constexpr SCvTerm TERM_ZLIB_COMPRESSION{CV_MS, "MS:1000574", "zlib compression"};
inline constexpr SCvTerm TERM_NO_COMPRESSION{CV_MS, "MS:1000576", "no compression"};
inline constexpr SCvTerm TERM_MZ_ARRAY{CV_MS, "MS:1000514", "m/z array"};
inline constexpr SCvTerm TERM_INTENSITY_ARRAY{CV_MS, "MS:1000515", "intensity array"};
// The numpress codecs, alone and with zlib on top. The validation rules allow one compression
// term per array, so the combined terms name the two steps together.
inline constexpr SCvTerm TERM_NUMPRESS_LINEAR{CV_MS, "MS:1002312", "MS-Numpress linear prediction compression"};
inline constexpr SCvTerm TERM_NUMPRESS_PIC{CV_MS, "MS:1002313", "MS-Numpress positive integer compression"};
inline constexpr SCvTerm TERM_NUMPRESS_SLOF{CV_MS, "MS:1002314", "MS-Numpress short logged float compression"};
inline constexpr SCvTerm TERM_NUMPRESS_LINEAR_ZLIB{CV_MS, "MS:1002746",
                                                   "MS-Numpress linear prediction compression followed by zlib compression"};
inline constexpr SCvTerm TERM_NUMPRESS_PIC_ZLIB{CV_MS, "MS:1002747",
                                                "MS-Numpress positive integer compression followed by zlib compression"};
inline constexpr SCvTerm TERM_NUMPRESS_SLOF_ZLIB{CV_MS, "MS:1002748",
                                                 "MS-Numpress short logged float compression followed by zlib compression"};

// Instrument, software and processing. The instrument model, source and detector are not
// recorded in an analysis, so their generic parent terms stand for "unknown".
inline constexpr SCvTerm TERM_INSTRUMENT_MODEL{CV_MS, "MS:1000031", "instrument model"};
inline constexpr SCvTerm TERM_IONIZATION_TYPE{CV_MS, "MS:1000008", "ionization type"};
inline constexpr SCvTerm TERM_ION_TRAP{CV_MS, "MS:1000264", "ion trap"};
inline constexpr SCvTerm TERM_DETECTOR_TYPE{CV_MS, "MS:1000026", "detector type"};
inline constexpr SCvTerm TERM_CUSTOM_SOFTWARE{CV_MS, "MS:1000799", "custom unreleased software tool"};
inline constexpr SCvTerm TERM_CONVERSION_TO_MZML{CV_MS, "MS:1000544", "Conversion to mzML"};

// The source file, sample and contact. No term names the analysis file's format, and the rules
// demand one: "text format" is the one that claims nothing about a vendor, which a vendor's term
// would (readers pick their id parsing by it); the native id format is what "scan=N" ids are.
inline constexpr SCvTerm TERM_FILE_FORMAT{CV_MS, "MS:1001369", "text format"};
inline constexpr SCvTerm TERM_SHA1{CV_MS, "MS:1000569", "SHA-1"};
inline constexpr SCvTerm TERM_SCAN_NUMBER_NATIVE_ID{CV_MS, "MS:1000776", "scan number only nativeID format"};
inline constexpr SCvTerm TERM_SAMPLE_NAME{CV_MS, "MS:1000002", "sample name"};
inline constexpr SCvTerm TERM_CONTACT_NAME{CV_MS, "MS:1000586", "contact name"};
inline constexpr SCvTerm TERM_CONTACT_AFFILIATION{CV_MS, "MS:1000590", "contact affiliation"};

// Units.
inline constexpr SCvTerm UNIT_MZ{CV_MS, "MS:1000040", "m/z"};
inline constexpr SCvTerm UNIT_DETECTOR_COUNTS{CV_MS, "MS:1000131", "number of detector counts"};
inline constexpr SCvTerm UNIT_SECOND{CV_UO, "UO:0000010", "second"};

// The units acquisition parameters are stated in that are terms of the ontologies, by the symbol
// the analyses write. A symbol not listed here has no unit attributes in the file: the unit
// attributes of mzML name ontology terms, so a free text would be read as a term.
struct SUnitSymbol {
  std::string_view svSymbol;  // UTF-8, compared exactly (case matters: "mV" is not "MV")
  SCvTerm term;
};
inline constexpr std::array<SUnitSymbol, 15> UNIT_SYMBOLS = {{
    {"V", {CV_UO, "UO:0000218", "volt"}},
    {"mV", {CV_UO, "UO:0000247", "millivolt"}},
    {"kV", {CV_UO, "UO:0000248", "kilovolt"}},
    {"s", UNIT_SECOND},
    {"ms", {CV_UO, "UO:0000028", "millisecond"}},
    {"\xC2\xB5s", {CV_UO, "UO:0000029", "microsecond"}},  // "µs"
    {"us", {CV_UO, "UO:0000029", "microsecond"}},
    {"ns", {CV_UO, "UO:0000150", "nanosecond"}},
    {"min", {CV_UO, "UO:0000031", "minute"}},
    {"%", {CV_UO, "UO:0000187", "percent"}},
    {"Hz", {CV_UO, "UO:0000106", "hertz"}},
    {"\xC2\xB0" "C", {CV_UO, "UO:0000027", "degree celsius"}},  // "°C"
    {"K", {CV_UO, "UO:0000012", "kelvin"}},
    {"eV", {CV_UO, "UO:0000266", "electronvolt"}},
    {"m/z", UNIT_MZ},
}};

// Every term above, for the check against the ontologies.
inline constexpr std::array<SCvTerm, 49> ALL_TERMS = {
    TERM_MASS_SPECTRUM, TERM_MS_LEVEL, TERM_MS1_SPECTRUM, TERM_MSN_SPECTRUM, TERM_CENTROID_SPECTRUM, TERM_PROFILE_SPECTRUM,
    TERM_POSITIVE_SCAN, TERM_NEGATIVE_SCAN, TERM_TOTAL_ION_CURRENT, TERM_BASE_PEAK_MZ,
    TERM_BASE_PEAK_INTENSITY, TERM_LOWEST_OBSERVED_MZ, TERM_HIGHEST_OBSERVED_MZ, TERM_NO_COMBINATION,
    TERM_SCAN_START_TIME, TERM_SELECTED_ION_MZ, TERM_COLLISION_INDUCED_DISSOCIATION, TERM_64_BIT_FLOAT,
    TERM_ZLIB_COMPRESSION, TERM_NO_COMPRESSION, TERM_MZ_ARRAY, TERM_INTENSITY_ARRAY,
    TERM_NUMPRESS_LINEAR, TERM_NUMPRESS_PIC, TERM_NUMPRESS_SLOF, TERM_NUMPRESS_LINEAR_ZLIB,
    TERM_NUMPRESS_PIC_ZLIB, TERM_NUMPRESS_SLOF_ZLIB, TERM_FILE_FORMAT, TERM_SHA1, TERM_SCAN_NUMBER_NATIVE_ID,
    TERM_SAMPLE_NAME, TERM_CONTACT_NAME, TERM_CONTACT_AFFILIATION, TERM_ISOLATION_WINDOW_TARGET,
    TERM_INSTRUMENT_MODEL, TERM_IONIZATION_TYPE, TERM_ION_TRAP, TERM_DETECTOR_TYPE,
    TERM_CUSTOM_SOFTWARE, TERM_CONVERSION_TO_MZML, UNIT_MZ, UNIT_DETECTOR_COUNTS, UNIT_SECOND,
    TERM_TIC_CHROMATOGRAM, TERM_BASE_PEAK_CHROMATOGRAM, TERM_TIME_ARRAY,
    // The ontologies' own roots of the two representation and polarity families, checked so
    // that a renamed family would be noticed too.
    SCvTerm{CV_MS, "MS:1000525", "spectrum representation"}, SCvTerm{CV_MS, "MS:1000465", "scan polarity"}};

// Identifiers of the referenced mzML elements.
inline constexpr std::string_view SOFTWARE_ID = "pelidor";
inline constexpr std::string_view SOFTWARE_NAME = "pelidor";
inline constexpr std::string_view DATA_PROCESSING_ID = "pelidor_conversion";
inline constexpr std::string_view INSTRUMENT_CONFIGURATION_ID = "IC1";
inline constexpr std::string_view SOURCE_FILE_ID = "analysis";
inline constexpr std::string_view SAMPLE_ID = "sample";
// The run's user parameter that names the acquisition method (no term names one).
inline constexpr std::string_view USER_PARAM_METHOD = "method name";
// The analysis file's format, named beside its generic term.
inline constexpr std::string_view USER_PARAM_FILE_FORMAT = "file format";
inline constexpr std::string_view FILE_FORMAT_NAME = "ion trap analysis container (analysis.zel)";
inline constexpr std::string_view SPECTRUM_INDEX_NAME = "spectrum";
inline constexpr std::string_view CHROMATOGRAM_INDEX_NAME = "chromatogram";
// The ids of the two chromatograms every mzML file carries, as other converters name them.
inline constexpr std::string_view CHROMATOGRAM_ID_TIC = "TIC";
inline constexpr std::string_view CHROMATOGRAM_ID_BASE_PEAK = "BPC";
// The spectrum id is this prefix and the 1-based position of the spectrum in the analysis.
inline constexpr std::string_view SPECTRUM_ID_PREFIX = "scan=";

// The acquisition parameters the export reads, by the display name the access layer gives them,
// and the polarity texts the analyses use.
inline constexpr std::string_view PARAMETER_INSTRUMENT = "Instrument";
inline constexpr std::string_view PARAMETER_ION_POLARITY = "Ion Polarity";
inline constexpr std::string_view POLARITY_POSITIVE = "Positive";
inline constexpr std::string_view POLARITY_NEGATIVE = "Negative";

// The source file MGF titles name.
inline constexpr std::string_view MGF_SOURCE_FILE_NAME = "analysis.zel";

// File name extensions of the outputs.
inline constexpr std::string_view EXTENSION_MZML = ".mzML";
inline constexpr std::string_view EXTENSION_MGF = ".mgf";
inline constexpr std::string_view EXTENSION_PARQUET = ".parquet";
inline constexpr std::string_view EXTENSION_GZIP = ".gz";
// Analysis directories commonly carry this suffix, which the output name leaves out.
inline constexpr std::string_view ANALYSIS_DIRECTORY_SUFFIX = ".d";
// A file being written carries this suffix until it is complete.
inline constexpr std::string_view PARTIAL_FILE_SUFFIX = ".part";

}  // namespace ZENIT::EXPORT
