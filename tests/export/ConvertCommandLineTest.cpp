/*
 * Tests the convert command's argument handling. ParseConvertArguments turns a word list into an
 * SConvertRequest, takes the format from the output's name or --format, and throws
 * CConvertUsageError on contradictions. PlanConversions maps each input to an output file and
 * creates the folders that output needs. Refusals are checked by the words their messages contain,
 * and planning by what it leaves in a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/TempDir.h"
#include "export/ConvertCommandLine.h"
#include "export/ParquetConversion.h"

namespace ZENIT::EXPORT {
namespace {

using ZENIT::TEST::CTempDir;

TEST(ConvertCommandLine, ReadsOptionsInAnyPositionAndBothValueForms) {
  // Options appear before, between and after inputs, with values joined by '=' or given as the
  // next word. "--" ends the options, so "-c.d" is taken as an input.
  const SConvertRequest request = ParseConvertArguments(
      {"--format=mgf", "a.d", "-o", "out/", "--profile", "b.d", "--ms-level", "3", "--gzip", "-j", "4", "--", "-c.d"});
  EXPECT_EQ(request.vecInputs, (std::vector<std::string>{"a.d", "b.d", "-c.d"}));
  EXPECT_EQ(request.strOutput, "out/");
  EXPECT_EQ(request.options.eFormat, EFormat::Mgf);
  EXPECT_EQ(request.options.eData, EDataChoice::Profile);
  ASSERT_TRUE(request.options.selection.optMsLevels);
  EXPECT_EQ(request.options.selection.optMsLevels->Text(), "3");
  EXPECT_TRUE(request.options.bGzip);
  EXPECT_EQ(request.nJobs, 4);

  // Parameters are written only when --parameters is given.
  EXPECT_FALSE(request.options.bParameters);

  // With no --format, the ".mzML" ending of the output selects mzML.
  const SConvertRequest defaults = ParseConvertArguments({"a.d", "--output=x.mzML", "--indexed", "--no-zlib", "--line"});
  EXPECT_EQ(defaults.options.eFormat, EFormat::Mzml);
  EXPECT_TRUE(defaults.options.bIndexed);
  EXPECT_FALSE(defaults.options.bZlib);
  EXPECT_EQ(defaults.options.eData, EDataChoice::Line);
  EXPECT_TRUE(defaults.options.selection.SelectsAll());
  EXPECT_FALSE(defaults.options.filters.Any());
  // One job unless -j or --jobs says otherwise.
  EXPECT_EQ(defaults.nJobs, 1);
  // With neither --line nor --profile, a spectrum's line data is taken where it exists, and
  // profile data otherwise.
  EXPECT_EQ(ParseConvertArguments({"a.d", "-o", "x.mzML"}).options.eData, EDataChoice::LineElseProfile);
  EXPECT_TRUE(ParseConvertArguments({"a.d", "-o", "x.mzML", "--parameters"}).options.bParameters);
}

TEST(ConvertCommandLine, RefusesWhatCannotBeCarriedOut) {
  // Besides missing inputs and outputs, these cover: contradictory data choices, an unknown format
  // or option, a level of 0 or with trailing text, a negative or eleven-digit job count, zero
  // threads, a value given to a flag, mzML-only options with MGF, and MGF restricted to level 1.
  const std::vector<std::vector<std::string>> cases = {
      {"-o", "x.mzML"},                                     // no analysis
      {"a.d"},                                         // no output
      {"a.d", "-o"},                                   // output without its value
      {"a.d", "-o", "x.mzML", "--line", "--profile"},
      {"a.d", "-o", "x.mzML", "--format", "mzxml"},
      {"a.d", "-o", "x.mzML", "--ms-level", "0"},
      {"a.d", "-o", "x.mzML", "--ms-level", "2x"},
      {"a.d", "-o", "x.mzML", "--jobs", "-1"},
      {"a.d", "-o", "x.mzML", "--jobs", "99999999999"},
      {"a.d", "-o", "x.mzML", "--threads", "0"},
      {"a.d", "-o", "x.mzML", "--indexed=yes"},
      {"a.d", "-o", "x.mzML", "--unknown"},
      {"a.d", "-o", "x.mgf", "--format", "mgf", "--indexed"},
      {"a.d", "-o", "x.mgf", "--format", "mgf", "--no-zlib"},
      {"a.d", "-o", "x.mgf", "--format", "mgf", "--parameters"},
      {"a.d", "-o", "x.mzML", "--parameters=all"},
      {"a.d", "-o", "x.mgf", "--format", "mgf", "--ms-level", "1"},
  };
  for (const auto& vecArgs : cases) {
    std::string strLine;
    // Joined into one line only so a failure shows the arguments.
    for (const auto& strArg : vecArgs) strLine += strArg + " ";
    EXPECT_THROW(ParseConvertArguments(vecArgs), CConvertUsageError) << strLine;
  }
}

// The output's name states the format, or --format does for a name of no format and a folder;
// a file is never written under another format's name.
TEST(ConvertCommandLine, TakesTheFormatFromTheOutputsName) {
  struct SCase {
    std::vector<std::string> vecArgs;
    EFormat eFormat;
    bool bGzip;
  };
  // Extensions match in any case. A trailing ".gz" turns on gzip by itself, as with "peaks.gz". A
  // name ending in a separator is a folder, where --format decides and mzML is the default.
  const std::vector<SCase> cases = {
      {{"-o", "run.mgf"}, EFormat::Mgf, false},
      {{"-o", "run.MGF.gz"}, EFormat::Mgf, true},
      {{"-o", "dir/run.mzML"}, EFormat::Mzml, false},
      {{"-o", "run.mzml.GZ", "--gzip"}, EFormat::Mzml, true},
      {{"-o", "run.parquet"}, EFormat::Parquet, false},
      {{"-o", "run.mgf", "--format", "MGF"}, EFormat::Mgf, false},
      {{"-o", "peaks.txt", "--format", "mgf"}, EFormat::Mgf, false},
      {{"-o", "peaks.gz", "--format", "mgf"}, EFormat::Mgf, true},
      {{"-o", "out/"}, EFormat::Mzml, false},
      {{"-o", "out/", "--format", "mgf", "--gzip"}, EFormat::Mgf, true},
      {{"-o", "out.mgf/", "--format", "mzml"}, EFormat::Mzml, false},  // a folder, whatever its name
  };
  for (const SCase& c : cases) {
    std::vector<std::string> vecArgs = {"a.d"};
    vecArgs.insert(vecArgs.end(), c.vecArgs.begin(), c.vecArgs.end());
    const SConvertRequest request = ParseConvertArguments(vecArgs);
    // Every case starts with "-o", so element 1 is the output name.
    EXPECT_EQ(request.options.eFormat, c.eFormat) << c.vecArgs[1];
    EXPECT_EQ(request.options.bGzip, c.bGzip) << c.vecArgs[1];
  }
  // The refusals say what to type.
  const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
      {{"-o", "run.mzML", "--format", "mgf"}, "give -o run.mgf, or leave out --format"},
      {{"-o", "run.mgf.gz", "--format", "mzml"}, "give -o run.mzML.gz"},
      {{"-o", "x.txt"}, "give -o x.mzML (or .mgf"},
      {{"-o", "run"}, "the format cannot be told from the name"},
      {{"-o", "run.mzML", "--gzip"}, "give -o run.mzML.gz"},
      {{"-o", "run.parquet.gz"}, "give -o run.parquet"},
      {{"-o", "run.mgf", "--no-index"}, "--no-index applies to mzML only"},
      {{"-o", "run.mgf", "--zlib"}, "--zlib applies to mzML only"},
      {{"b.d", "-o", "runs.mgf", "--format", "mgf"}, "give -o runs/ (each analysis becomes <name>.mgf)"},
      {{"b.d", "-o", "runs.mgf"}, "give -o runs/ --format mgf (each analysis becomes <name>.mgf)"},
  };
  // Each refusal must contain its hint as a substring, and acceptance counts as a failure.
  for (const auto& [vecOptions, strSays] : refusals) {
    std::vector<std::string> vecArgs = {"a.d"};
    vecArgs.insert(vecArgs.end(), vecOptions.begin(), vecOptions.end());
    try {
      ParseConvertArguments(vecArgs);
      ADD_FAILURE() << vecOptions[1] << " was accepted";
    } catch (const CConvertUsageError& e) {
      EXPECT_NE(std::string(e.what()).find(strSays), std::string::npos) << e.what();
    }
  }
}

TEST(ConvertCommandLine, IndexedUncompressedMzmlByDefault) {
  const SConvertOptions defaults = ParseConvertArguments({"a.d", "-o", "x.mzML"}).options;
  EXPECT_TRUE(defaults.bIndexed);
  EXPECT_FALSE(defaults.bZlib);
  const SConvertOptions changed = ParseConvertArguments({"a.d", "-o", "x.mzML", "--no-index", "--zlib"}).options;
  EXPECT_FALSE(changed.bIndexed);
  EXPECT_TRUE(changed.bZlib);
}

// Planning creates the missing parent folders of an output file but does not write the file
// itself.
TEST(ConvertCommandLine, MakesTheFolderOfAnOutputFile) {
  CTempDir dir;
  SConvertRequest request;
  request.vecInputs = {"a.d"};
  request.strOutput = dir / "new/sub/run.mzML";
  const auto vecJobs = PlanConversions(request);
  ASSERT_EQ(vecJobs.size(), 1u);
  EXPECT_EQ(vecJobs[0].strOutput, request.strOutput);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "new/sub"));
  EXPECT_FALSE(std::filesystem::exists(request.strOutput));
}

TEST(ConvertCommandLine, ReadsSelectionsAndFilters) {
  // "1-5, 20,30-" is one word containing a space, and Text() returns it without the space.
  // "10-20min" is in minutes, stored as 600 to 1200 seconds. "-2.5" after --min-intensity is taken
  // as its value, not as an option.
  const SConvertRequest request =
      ParseConvertArguments({"a.d", "-o", "x.mzML", "--scans", "1-5, 20,30-", "--rt=10-20min", "--ms-level", "2-", "--drop-zeros",
                             "--min-intensity", "-2.5", "--min-fraction=1", "--most-intense", "150"});
  const SConvertOptions& options = request.options;
  ASSERT_TRUE(options.selection.optScans && options.selection.optRetentionTime && options.selection.optMsLevels);
  EXPECT_EQ(options.selection.optScans->Text(), "1-5,20,30-");
  EXPECT_EQ(options.selection.optRetentionTime->dStart, 600.0);
  EXPECT_EQ(options.selection.optRetentionTime->dEnd, 1200.0);
  EXPECT_EQ(options.selection.optMsLevels->Text(), "2-");
  EXPECT_TRUE(options.filters.bDropExtraZeros);
  EXPECT_EQ(options.filters.dMinIntensity, -2.5);
  // A fraction of 1 is accepted; 0 and 1.5 are refused below.
  EXPECT_EQ(options.filters.dMinBasePeakFraction, 1.0);
  EXPECT_EQ(options.filters.nMostIntense, 150);
  // MGF takes them too; a level set that reaches MS/MS is not refused.
  EXPECT_NO_THROW(ParseConvertArguments({"a.d", "-o", "x.mgf", "--format", "mgf", "--ms-level", "1-2", "--most-intense", "5"}));
}

// A bad value is refused with a message that names the value as written (and the option, for
// the filters; the selections' messages are the query library's, as every command gives them).
TEST(ConvertCommandLine, RefusesBadSelectionsAndFiltersNamingTheValue) {
  // Cases: reversed, equal and empty ranges, scan 0, an unknown unit, a lone "-", non-numbers
  // including nan and inf, fractions outside (0, 1], and peak counts that are zero, negative or
  // fractional.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--scans", "5-1"},          {"--scans", "0"},        {"--scans", "1,,2"},     {"--scans", "x"},
      {"--scans", ""},             {"--rt", "20-10"},       {"--rt", "5-5"},         {"--rt", "1-2h"},
      {"--rt", "-"},               {"--ms-level", "1-0"},   {"--ms-level", "two"},   {"--min-intensity", "nan"},
      {"--min-intensity", "inf"},  {"--min-intensity", "5x"}, {"--min-fraction", "0"}, {"--min-fraction", "1.5"},
      {"--min-fraction", "-0.1"},  {"--most-intense", "0"}, {"--most-intense", "2.5"}, {"--most-intense", "-3"},
  };
  for (const auto& [strOption, strValue] : cases) {
    SCOPED_TRACE(strOption + " " + strValue);
    try {
      ParseConvertArguments({"a.d", "-o", "x.mzML", strOption, strValue});
      ADD_FAILURE() << "accepted";
    } catch (const CConvertUsageError& e) {
      const std::string strMessage = e.what();
      // Messages for the selection options need not name the option, only quote the value.
      if (!strOption.starts_with("--scans") && !strOption.starts_with("--rt") && !strOption.starts_with("--ms-level")) {
        EXPECT_NE(strMessage.find(strOption), std::string::npos) << strMessage;
      }
      // The value must appear between single quotes, exactly as typed.
      EXPECT_NE(strMessage.find("'" + strValue + "'"), std::string::npos) << strMessage;
    }
  }
  EXPECT_THROW(ParseConvertArguments({"a.d", "-o", "x.mzML", "--drop-zeros=yes"}), CConvertUsageError);
  // A tolerance means nothing without the m/z it is around.
  EXPECT_THROW(ParseConvertArguments({"a.d", "-o", "x.mzML", "--precursor-tol", "5ppm"}), CConvertUsageError);
}

// Parquet is written by the Python writer, which has no use for the options of the files written
// here: each is refused rather than silently dropped.
TEST(ConvertCommandLine, ParquetRefusesTheOptionsOfTheOtherFormats) {
  const std::vector<std::string> vecBase = {"a.d", "-o", "x.parquet", "--format", "parquet"};
  // Each is refused with Parquet, including --jobs, --threads and --ms-level with a list. The
  // single level below is accepted.
  const std::vector<std::vector<std::string>> cases = {
      {"--indexed"}, {"--no-zlib"}, {"--numpress", "linear"}, {"--parameters"}, {"--gzip"}, {"--threads", "2"},
      {"--jobs", "2"}, {"-j", "1"},  {"--line", "--profile"}, {"--ms-level", "0"}, {"--ms-level", "1,2"},
      {"--scans", "1-5"}, {"--rt", "1-2"}, {"--drop-zeros"}, {"--min-intensity", "5"}, {"--min-fraction", "0.5"},
      {"--most-intense", "3"}, {"--precursor-mz", "500"},
  };
  for (const auto& vecExtra : cases) {
    std::vector<std::string> vecArgs = vecBase;
    vecArgs.insert(vecArgs.end(), vecExtra.begin(), vecExtra.end());
    EXPECT_THROW(ParseConvertArguments(vecArgs), CConvertUsageError) << vecExtra.front();
  }
  // "PARQUET" is matched regardless of case. An output without an extension, two inputs, --profile
  // and one MS level are all accepted.
  const SConvertRequest request =
      ParseConvertArguments({"--format=PARQUET", "a.d", "b.d", "-o", "out", "--profile", "--ms-level", "2"});
  EXPECT_EQ(request.options.eFormat, EFormat::Parquet);
  EXPECT_EQ(request.options.eData, EDataChoice::Profile);
  ASSERT_TRUE(request.options.selection.optMsLevels);
  EXPECT_EQ(request.options.selection.optMsLevels->Text(), "2");
}

// The writer's arguments: a value that starts with '-' stays a value, the data choice and level
// go across, and the interpreter is the one named.
TEST(ConvertCommandLine, ParquetWriterGetsItsOptionsAndTheAnalysesAfterAllOptions) {
  // "-out" follows -o, so it is kept as the output name even though it starts with '-'.
  SConvertRequest request = ParseConvertArguments({"--format", "parquet", "-o", "-out", "--", "-a.d", "b.d"});
  // The interpreter path contains a space and must stay one element.
  std::vector<std::string> vecCommand = ParquetWriterCommand("/opt/py thon/bin/python3", request);
  ASSERT_GE(vecCommand.size(), 3u);
  EXPECT_EQ(vecCommand[0], "/opt/py thon/bin/python3");
  EXPECT_EQ(vecCommand[1], "-c");
  // Element 2 is not checked. From element 3 come the writer's options, then the output as
  // "--output=", then "--" so that "-a.d" is read as an analysis.
  EXPECT_EQ(std::vector<std::string>(vecCommand.begin() + 3, vecCommand.end()),
            (std::vector<std::string>{"--output=-out", "--", "-a.d", "b.d"}));

  // The data choice and the level go across ahead of the output, the level in its '=' form.
  request = ParseConvertArguments({"--format", "parquet", "a.d", "-o", "o", "--profile", "--ms-level=3"});
  vecCommand = ParquetWriterCommand("python3", request);
  EXPECT_EQ(std::vector<std::string>(vecCommand.begin() + 3, vecCommand.end()),
            (std::vector<std::string>{"--profile", "--ms-level=3", "--output=o", "--", "a.d"}));
}

TEST(ConvertCommandLine, NamesFilesAfterTheInputDirectories) {
  CTempDir dir;
  SConvertRequest request;
  // Each file is named after its input's last component. A trailing separator is ignored, a final
  // ".d" is removed in any case but only once ("x.d.d" gives "x.d"), and a name without it is kept
  // whole. "../" plus the temp folder's name gives that folder's name.
  request.vecInputs = {"/data/Sample_01.D", "runs/second.d/", "plain", "x.d.d", "../" + dir.Path().filename().string()};
  request.strOutput = dir / "out";
  const auto vecJobs = PlanConversions(request);
  std::vector<std::string> vecOutputs;
  for (const SConversionJob& job : vecJobs) vecOutputs.push_back(job.strOutput);
  // The expected paths join the folder and the name with the platform's preferred separator.
  const std::string strOut = dir / "out" + static_cast<char>(std::filesystem::path::preferred_separator);
  EXPECT_EQ(vecOutputs, (std::vector<std::string>{strOut + "Sample_01.mzML", strOut + "second.mzML", strOut + "plain.mzML",
                                                  strOut + "x.d.mzML", strOut + dir.Path().filename().string() + ".mzML"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "out"));

  request.vecInputs = {"a.d", "b"};
  request.options.eFormat = EFormat::Mgf;
  request.options.bGzip = true;
  // The trailing "/" makes the output a folder, where a gzip MGF name ends in ".mgf.gz".
  request.strOutput = dir / "mgf/";
  EXPECT_EQ(PlanConversions(request).at(1).strOutput, dir / "mgf/b.mgf.gz");
}

TEST(ConvertCommandLine, OneInputGoesToTheFileNamedOrIntoAFolder) {
  CTempDir dir;
  SConvertRequest request;
  request.vecInputs = {"/data/run.d"};
  // With one input, a file name is used as given, even when its extension names no format.
  request.strOutput = dir / "exactly.this";
  EXPECT_EQ(PlanConversions(request).at(0).strOutput, dir / "exactly.this");
  // An existing folder given without a trailing separator still receives "<name>.mzML".
  request.strOutput = dir.Path().string();  // an existing folder
  EXPECT_EQ(PlanConversions(request).at(0).strOutput, dir / "run.mzML");
  // The working directory given as "." is named after what it is.
  request.vecInputs = {"."};
  request.strOutput = dir / "cwd/";
  EXPECT_EQ(PlanConversions(request).at(0).strOutput,
            dir / "cwd/" + std::filesystem::current_path().filename().string() + ".mzML");
}

TEST(ConvertCommandLine, RefusesInputsThatWouldShareAFile) {
  CTempDir dir;
  SConvertRequest request;
  request.strOutput = dir / "out/";
  for (const auto& vecInputs : std::vector<std::vector<std::string>>{
           {"a/run.d", "b/run.d"}, {"a/run.d", "a/run.d/"}, {"a/RUN.D", "b/run"}, {"/"}}) {
    request.vecInputs = vecInputs;
    EXPECT_THROW(PlanConversions(request), CConvertUsageError) << vecInputs.front();
  }
  // All names are checked before the output folder is made.
  EXPECT_FALSE(std::filesystem::exists(dir / "out")) << "nothing is made for a refused command";
}

}  // namespace
}  // namespace ZENIT::EXPORT
