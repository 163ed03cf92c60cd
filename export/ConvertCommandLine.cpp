/*
 * Turns the convert command's arguments into a request, and the request into one job per analysis.
 * ParseConvertArguments reads options in any order and collects the selection texts for the query
 * library. It then checks the combination as a whole: inputs and -o must be present, ChooseFormat
 * picks the format, and each format allows only certain options. PlanConversions uses the same
 * folder test as ChooseFormat to decide between a single file and a folder. It names each output
 * after its analysis directory and makes the folders. Every refusal of the command line is a
 * CConvertUsageError naming the option or path; a folder that cannot be made is a
 * std::runtime_error.
 */
#include "export/ConvertCommandLine.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/StdCompat.h"
#include "platform/FileSystem.h"
#include "export/ExportConstants.h"
#include "query/QueryError.h"
#include "query/SelectionOptions.h"

namespace ZENIT::EXPORT {

namespace {

// Only ASCII capitals are lowered; any other byte, such as part of a UTF-8 sequence, stays as it
// is.
std::string Lower(std::string strText) {
  for (char& c : strText)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return strText;
}

// from_chars must consume the whole value, so "4x" and " 4" are refused; so are 0, negatives and
// values out of int range.
int PositiveNumber(const std::string& strOption, const std::string& strValue) {
  int nValue = 0;
  const auto result = std::from_chars(strValue.data(), strValue.data() + strValue.size(), nValue);
  if (result.ec != std::errc() || result.ptr != strValue.data() + strValue.size() || nValue < 1)
    throw CConvertUsageError(strOption + " needs a positive whole number, not '" + strValue + "'");
  return nValue;
}

// A finite number written in full (no trailing text).
double FiniteNumber(const std::string& strOption, const std::string& strValue) {
  double dValue = 0.0;
  const auto result = PLATFORM::ParseDoubleChars(strValue.data(), strValue.data() + strValue.size(), dValue);
  // A value that parses but is not finite is refused as well.
  if (result.ec != std::errc() || result.ptr != strValue.data() + strValue.size() || !std::isfinite(dValue))
    throw CConvertUsageError(strOption + " needs a number, not '" + strValue + "'");
  return dValue;
}

bool EndsWithSeparator(const std::string& strPath) {
  // An empty path has no separator; which characters count as separators is up to the host.
  return !strPath.empty() && PLATFORM::IsPathSeparator(strPath.back());
}

// e.g. "data/Run1.D/" with mzML and --gzip gives "Run1.mzML.gz": the directory suffix is dropped
// whatever its letter case, but only when something is left before it.
std::string OutputName(const std::string& strInput, const SConvertOptions& options) {
  std::string strName = AnalysisDirectoryName(strInput);
  // An input naming only a root or a drive gives an empty name, which cannot become a file name.
  if (strName.empty())
    throw CConvertUsageError("no file name can be made from '" + strInput + "'; convert it on its own and name the file with -o");
  const size_t nSuffix = ANALYSIS_DIRECTORY_SUFFIX.size();
  if (strName.size() > nSuffix && Lower(strName.substr(strName.size() - nSuffix)) == ANALYSIS_DIRECTORY_SUFFIX)
    strName.resize(strName.size() - nSuffix);
  strName += options.eFormat == EFormat::Mzml ? EXTENSION_MZML : options.eFormat == EFormat::Mgf ? EXTENSION_MGF : EXTENSION_PARQUET;
  if (options.bGzip) strName += EXTENSION_GZIP;
  return strName;
}

// The spelling --format takes, used when a message suggests a command line.
std::string_view FormatName(EFormat eFormat) {
  return eFormat == EFormat::Mzml ? "mzml" : eFormat == EFormat::Mgf ? "mgf" : "parquet";
}

std::string_view FormatExtension(EFormat eFormat) {
  return eFormat == EFormat::Mzml ? EXTENSION_MZML : eFormat == EFormat::Mgf ? EXTENSION_MGF : EXTENSION_PARQUET;
}

bool EndsWithNoCase(const std::string& strText, std::string_view svSuffix) {
  // Both sides are lowered, so ".MZML" matches ".mzML".
  return strText.size() >= svSuffix.size() && Lower(strText.substr(strText.size() - svSuffix.size())) == Lower(std::string(svSuffix));
}

// The output without its extensions, for messages that suggest a name.
std::string OutputStem(const std::string& strOutput) {
  // e.g. "out/run.mzML.gz" gives "out/run"; besides .gz only the last extension goes, so "a.b.mgf"
  // gives "a.b".
  std::string strName = strOutput;
  if (EndsWithNoCase(strName, EXTENSION_GZIP)) strName.resize(strName.size() - EXTENSION_GZIP.size());
  const std::filesystem::path path(strName);
  if (path.has_extension()) strName.resize(strName.size() - path.extension().string().size());
  return strName;
}

// The format a file name states by its extension (letter case aside, ".gz" after mzML and MGF).
struct SNamedFormat {
  std::optional<EFormat> optFormat;
  bool bGzip = false;
};

// The .gz comes off first, then the rest must end in a format's extension with something before
// it; e.g. "RUN.MGF.GZ" gives MGF with gzip, while a bare ".mgf" names no format.
SNamedFormat FormatOfName(const std::string& strName) {
  SNamedFormat named;
  std::string strRest = strName;
  if (EndsWithNoCase(strRest, EXTENSION_GZIP)) {
    named.bGzip = true;
    strRest.resize(strRest.size() - EXTENSION_GZIP.size());
  }
  for (EFormat eFormat : {EFormat::Mzml, EFormat::Mgf, EFormat::Parquet})
    if (EndsWithNoCase(strRest, FormatExtension(eFormat)) && strRest.size() > FormatExtension(eFormat).size())
      named.optFormat = eFormat;
  return named;
}

// A file is never written under another format's name: the output's extension decides the
// format when --format is not given, and must agree with it when it is. A folder (several
// inputs, a trailing separator, an existing directory) receives files named here, so it states
// nothing and --format (mzML by default) decides.
EFormat ChooseFormat(SConvertRequest& request) {
  const std::string& strOutput = request.strOutput;
  // The same folder test as PlanConversions, so a request is given its format and planned as the
  // same kind of output.
  const bool bFolder = request.vecInputs.size() > 1 || EndsWithSeparator(strOutput) ||
                       std::filesystem::is_directory(std::filesystem::path(strOutput));
  const SNamedFormat named = FormatOfName(strOutput);
  const std::string strStem = OutputStem(strOutput);
  if (bFolder) {
    // Several analyses need a folder; one made under a file's name would hold other files.
    if (!EndsWithSeparator(strOutput) && !std::filesystem::is_directory(std::filesystem::path(strOutput)) &&
        ((named.optFormat && named.optFormat != EFormat::Parquet) || named.bGzip)) {
      // The format the name meant, unless --format says another.
      const EFormat eMeant = request.optFormat.value_or(named.optFormat.value_or(EFormat::Mzml));
      // The suggestion names --format only when none was given; e.g. -o runs.mgf with two inputs
      // suggests "-o runs/ --format mgf".
      const std::string strFormatOption = request.optFormat ? "" : " --format " + std::string(FormatName(eMeant));
      throw CConvertUsageError("-o " + strOutput + " names a file, but several analyses go into a folder: give -o " +
                               strStem + "/" + strFormatOption + " (each analysis becomes <name>" +
                               std::string(FormatExtension(eMeant)) + ")");
    }
    // A folder name ending in .parquet without .gz is accepted, and its format comes from --format
    // or defaults to mzML, not from the name.
    return request.optFormat.value_or(EFormat::Mzml);
  }
  // A single output named both Parquet and gzip is refused, since Parquet output is a folder.
  if (named.optFormat == EFormat::Parquet && named.bGzip)
    throw CConvertUsageError("-o " + strOutput + ": Parquet output is a folder of compressed files; give -o " + strStem +
                             ".parquet");
  if (!named.optFormat) {
    if (!request.optFormat)
      throw CConvertUsageError("-o " + strOutput + ": the format cannot be told from the name; give -o " + strStem +
                               ".mzML (or .mgf, each with .gz to compress it), or --format mzml|mgf|parquet");
    // A name of no known format (a scratch file, a device) takes the format given, and a ".gz"
    // name still gets a gzip file.
    if (named.bGzip && *request.optFormat != EFormat::Parquet) request.options.bGzip = true;
    return *request.optFormat;
  }
  // The name states a format here, so a --format that disagrees is refused with the name rebuilt
  // for it; e.g. -o run.mgf.gz --format mzml suggests run.mzML.gz.
  if (request.optFormat && *request.optFormat != *named.optFormat) {
    const std::string strGz = named.bGzip && *request.optFormat != EFormat::Parquet ? ".gz" : "";
    throw CConvertUsageError("-o " + strOutput + " names a" + (named.optFormat == EFormat::Mzml ? "n " : " ") +
                             std::string(FormatExtension(*named.optFormat).substr(1)) + " file but --format is " +
                             std::string(FormatName(*request.optFormat)) + ": give -o " + strStem +
                             std::string(FormatExtension(*request.optFormat)) + strGz + ", or leave out --format");
  }
  // A .gz name turns gzip on by itself; --gzip on an mzML or MGF name without .gz is refused
  // instead of writing gzip under a plain name.
  if (named.bGzip) {
    request.options.bGzip = true;
  } else if (request.options.bGzip && *named.optFormat != EFormat::Parquet) {
    throw CConvertUsageError("-o " + strOutput + ": --gzip writes a gzip file; give -o " + strOutput + ".gz");
  }
  return *named.optFormat;
}

// A comma-separated list: linear (m/z) and at most one of slof and pic (intensities).
void ParseNumpress(const std::string& strValue, SConvertOptions& options) {
  // Both codecs are reset first, so a later --numpress replaces an earlier one instead of adding
  // to it.
  options.eMzNumpress = options.eIntensityNumpress = ENumpress::None;
  size_t nStart = 0;
  // The <= lets the loop read an empty last item, so an empty value or "linear," is refused as '';
  // each item after a comma starts at nEnd + 1.
  while (nStart <= strValue.size()) {
    const size_t nEnd = std::min(strValue.find(',', nStart), strValue.size());
    const std::string strCodec = Lower(strValue.substr(nStart, nEnd - nStart));
    // Repeating linear is accepted; repeating slof or pic, or naming both, is refused.
    if (strCodec == "linear") {
      options.eMzNumpress = ENumpress::Linear;
    } else if (strCodec == "slof" || strCodec == "pic") {
      if (options.eIntensityNumpress != ENumpress::None) throw CConvertUsageError("--numpress takes slof or pic, not both");
      options.eIntensityNumpress = strCodec == "slof" ? ENumpress::Slof : ENumpress::Pic;
    } else {
      throw CConvertUsageError("--numpress takes linear, slof and pic, separated by commas, not '" + strCodec + "'");
    }
    nStart = nEnd + 1;
  }
}

}  // namespace

// e.g. "/data/run.d//" gives "run.d" and "." gives the working directory's name; "/" and "C:" give
// an empty name, which OutputName refuses.
std::string AnalysisDirectoryName(const std::string& strInput) {
  std::string strPath = strInput;
  while (strPath.size() > 1 && EndsWithSeparator(strPath)) strPath.pop_back();
  size_t nStart = strPath.size();
  while (nStart > 0 && !PLATFORM::IsPathSeparator(strPath[nStart - 1])) --nStart;
  std::string strName = strPath.substr(nStart);
  if (strName == "." || strName == "..") {
    // Relative to the working directory: its absolute form holds the real name.
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(strPath)).lexically_normal();
    strName = absolute.filename().empty() ? absolute.parent_path().filename().string() : absolute.filename().string();
  }
  // A drive name alone, such as "D:", is cleared just like an unresolved "." or "..".
  const bool bDrive = strName.size() == 2 && strName[1] == ':';
  if (strName == "." || strName == ".." || bDrive) strName.clear();
  return strName;
}

// Options may come before, between or after inputs. An argument that is a lone "-" or does not
// start with '-' is an input, and after "--" every argument is an input.
SConvertRequest ParseConvertArguments(const std::vector<std::string>& vecArgs) {
  SConvertRequest request;
  // 0 means --threads was not given; Parquet refuses any other value further down.
  request.options.nThreads = 0;
  QUERY::SSelectionOptionTexts selectionTexts;
  bool bOptionsEnded = false, bHaveOutput = false, bLine = false, bProfile = false, bJobs = false;
  // Options that apply to mzML only, as given: the defaults they change are mzML's.
  std::vector<std::string> vecMzmlOnly;
  for (size_t i = 0; i < vecArgs.size(); ++i) {
    const std::string& strArg = vecArgs[i];
    if (bOptionsEnded || strArg.size() < 2 || strArg[0] != '-') {
      request.vecInputs.push_back(strArg);
      continue;
    }
    if (strArg == "--") {
      bOptionsEnded = true;
      continue;
    }
    // Options with a value take it as the next argument or after '='.
    std::string strName = strArg;
    std::optional<std::string> value;
    // Only long options take "=value"; "-o=x" is looked up whole and refused as an unknown option.
    if (const size_t nEqual = strArg.find('='); strArg.starts_with("--") && nEqual != std::string::npos) {
      strName = strArg.substr(0, nEqual);
      value = strArg.substr(nEqual + 1);
    }
    auto takeValue = [&]() -> std::string {
      if (value) return *value;
      if (i + 1 >= vecArgs.size()) throw CConvertUsageError(strName + " needs a value");
      // The next argument is taken as the value even when it starts with '-', so "-o -x" writes to
      // "-x".
      return vecArgs[++i];
    };
    auto noValue = [&] {
      if (value) throw CConvertUsageError(strName + " takes no value");
    };
    if (strName == "-o" || strName == "--output") {
      request.strOutput = takeValue();
      bHaveOutput = true;
    } else if (strName == "--format") {
      const std::string strFormat = Lower(takeValue());
      if (strFormat == "mzml") request.optFormat = EFormat::Mzml;
      else if (strFormat == "mgf") request.optFormat = EFormat::Mgf;
      else if (strFormat == "parquet") request.optFormat = EFormat::Parquet;
      else throw CConvertUsageError("--format is mzml, mgf or parquet, not '" + strFormat + "'");
    } else if (strName == QUERY::OPTION_MS_LEVEL) {
      // Selection values stay text until they are parsed together after the loop, so a repeated
      // option replaces the earlier one.
      selectionTexts.optMsLevels = takeValue();
    } else if (strName == QUERY::OPTION_SCANS) {
      selectionTexts.optScans = takeValue();
    } else if (strName == QUERY::OPTION_RT) {
      selectionTexts.optRetentionTime = takeValue();
    } else if (strName == QUERY::OPTION_PRECURSOR_MZ) {
      selectionTexts.optPrecursorMz = takeValue();
    } else if (strName == QUERY::OPTION_PRECURSOR_TOL) {
      selectionTexts.optPrecursorTolerance = takeValue();
    } else if (strName == "--jobs" || strName == "-j") {
      request.nJobs = PositiveNumber(strName, takeValue());
      bJobs = true;
    } else if (strName == "--numpress") {
      ParseNumpress(takeValue(), request.options);
      vecMzmlOnly.push_back(strName);
    } else if (strName == "--threads") {
      request.options.nThreads = PositiveNumber(strName, takeValue());
    } else if (strName == "--indexed" || strName == "--no-index") {
      // --indexed is the default; it stays accepted so that scripts written before keep working.
      noValue();
      request.options.bIndexed = strName == "--indexed";
      vecMzmlOnly.push_back(strName);
    } else if (strName == "--zlib" || strName == "--no-zlib") {
      noValue();
      request.options.bZlib = strName == "--zlib";
      vecMzmlOnly.push_back(strName);
    } else if (strName == "--parameters") {
      noValue();
      request.options.bParameters = true;
      vecMzmlOnly.push_back(strName);
    } else if (strName == "--line") {
      noValue();
      bLine = true;
    } else if (strName == "--profile") {
      noValue();
      bProfile = true;
    } else if (strName == "--min-intensity") {
      // Any finite number is accepted here, zero and negatives included.
      request.options.filters.dMinIntensity = FiniteNumber(strName, takeValue());
    } else if (strName == "--min-fraction") {
      const std::string strValue = takeValue();
      const double dFraction = FiniteNumber(strName, strValue);
      if (!(dFraction > 0.0 && dFraction <= 1.0))
        throw CConvertUsageError(strName + " needs a fraction above 0 and at most 1, not '" + strValue + "'");
      request.options.filters.dMinBasePeakFraction = dFraction;
    } else if (strName == "--most-intense") {
      request.options.filters.nMostIntense = PositiveNumber(strName, takeValue());
    } else if (strName == "--drop-zeros") {
      noValue();
      request.options.filters.bDropExtraZeros = true;
    } else if (strName == "--gzip") {
      noValue();
      request.options.bGzip = true;
    } else {
      throw CConvertUsageError("unknown option " + strArg);
    }
  }
  // The query library's refusals name the value.
  try {
    request.options.selection = QUERY::ParseSelection(selectionTexts);
  } catch (const QUERY::CQueryError& e) {
    throw CConvertUsageError(e.what());
  }
  // The combination is checked only after every argument has been read, so these refusals do not
  // depend on option order.
  if (request.vecInputs.empty()) throw CConvertUsageError("missing analysis directory");
  if (!bHaveOutput || request.strOutput.empty()) throw CConvertUsageError("missing -o OUTPUT");
  if (bLine && bProfile) throw CConvertUsageError("--line and --profile exclude each other");
  // With neither --line nor --profile, the line spectrum is used where there is one, else the
  // profile.
  request.options.eData = bLine ? EDataChoice::Line : bProfile ? EDataChoice::Profile : EDataChoice::LineElseProfile;
  // ChooseFormat can turn gzip on from a .gz name, so the gzip checks for Parquet come after it.
  request.options.eFormat = ChooseFormat(request);
  // Only the first mzML-only option given is named; --indexed counts too, although it asks for the
  // default.
  if (request.options.eFormat != EFormat::Mzml && !vecMzmlOnly.empty())
    throw CConvertUsageError(vecMzmlOnly.front() + " applies to mzML only");
  const QUERY::SSpectrumSelection& selection = request.options.selection;
  if (request.options.eFormat == EFormat::Mgf && selection.optMsLevels && selection.optMsLevels->Last() == 1)
    throw CConvertUsageError("MGF holds MS/MS spectra only; --ms-level 1 leaves nothing");
  if (request.options.eFormat == EFormat::Parquet) {
    // The Parquet writer compresses with zstd on its own terms and works on one thread.
    if (request.options.bGzip) throw CConvertUsageError("--gzip applies to mzML and MGF only (Parquet files are compressed)");
    if (request.options.nThreads != 0 || bJobs) throw CConvertUsageError("--threads and --jobs apply to mzML and MGF only");
    if (selection.optScans || selection.optRetentionTime || selection.optPrecursor)
      throw CConvertUsageError("--scans, --rt and --precursor-mz apply to mzML and MGF only");
    // A single level is one range whose first and last agree: "2" passes, "1,2" and "1-3" do not.
    if (selection.optMsLevels && (selection.optMsLevels->Ranges().size() != 1 ||
                                  selection.optMsLevels->Ranges().front().nFirst != selection.optMsLevels->Ranges().front().nLast))
      throw CConvertUsageError("Parquet takes a single --ms-level, not '" + selection.optMsLevels->Text() + "'");
    if (request.options.filters.Any())
      throw CConvertUsageError("--drop-zeros, --min-intensity, --min-fraction and --most-intense apply to mzML and MGF only");
  }
  return request;
}

// One job per input, in input order. A single-file output takes only the first input, which is
// enough because a second input would have made the output a folder.
std::vector<SConversionJob> PlanConversions(const SConvertRequest& request) {
  const std::string& strOutput = request.strOutput;
  const bool bFolder = request.vecInputs.size() > 1 || EndsWithSeparator(strOutput) ||
                       std::filesystem::is_directory(std::filesystem::path(strOutput));
  std::vector<SConversionJob> vecJobs;
  if (!bFolder) {
    // The folder the file goes into is made, as a folder output is.
    const std::filesystem::path parent = std::filesystem::path(strOutput).parent_path();
    // A bare file name has no parent, and the working directory is used as it is.
    if (!parent.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(parent, ec);
      if (ec) throw std::runtime_error("cannot create the folder " + parent.string() + ": " + ec.message());
    }
    vecJobs.push_back({request.vecInputs.front(), strOutput});
    return vecJobs;
  }
  // Names are compared without letter case, as file systems of some hosts do.
  std::map<std::string, const std::string*> mapTaken;
  for (const std::string& strInput : request.vecInputs) {
    const std::string strName = OutputName(strInput, request.options);
    // Names are keyed in lower case, so "a/Run.d" and "b/run.d" collide as the same output and are
    // refused before any folder is made.
    const auto [it, bNew] = mapTaken.emplace(Lower(strName), &strInput);
    if (!bNew)
      throw CConvertUsageError("'" + *it->second + "' and '" + strInput + "' would both be written to " + strName);
    // The folder and the name joined as the system spells paths.
    const std::string strSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));
    // A trailing separator on -o is kept as given instead of adding a second one.
    vecJobs.push_back({strInput, EndsWithSeparator(strOutput) ? strOutput + strName : strOutput + strSeparator + strName});
  }
  std::error_code ec;
  // Made only after every name has been checked, so a refused plan leaves no new folder; a folder
  // that already exists is no error.
  std::filesystem::create_directories(std::filesystem::path(strOutput), ec);
  if (ec) throw std::runtime_error("cannot create the folder " + strOutput + ": " + ec.message());
  return vecJobs;
}

}  // namespace ZENIT::EXPORT
