#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/TempDir.h"
#include "export/ConvertCommandLine.h"
#include "export/ParquetConversion.h"

namespace ZENIT::EXPORT {
namespace {

using ZENIT::TEST::CTempDir;

TEST(ConvertCommandLine, ReadsOptionsInAnyPositionAndBothValueForms) {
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

  EXPECT_FALSE(request.options.bParameters);

  const SConvertRequest defaults = ParseConvertArguments({"a.d", "--output=x.mzML", "--indexed", "--no-zlib", "--line"});
  EXPECT_EQ(defaults.options.eFormat, EFormat::Mzml);
  EXPECT_TRUE(defaults.options.bIndexed);
  EXPECT_FALSE(defaults.options.bZlib);
  EXPECT_EQ(defaults.options.eData, EDataChoice::Line);
  EXPECT_TRUE(defaults.options.selection.SelectsAll());
  EXPECT_FALSE(defaults.options.filters.Any());
  EXPECT_EQ(defaults.nJobs, 1);
  EXPECT_EQ(ParseConvertArguments({"a.d", "-o", "x"}).options.eData, EDataChoice::LineElseProfile);
  EXPECT_TRUE(ParseConvertArguments({"a.d", "-o", "x", "--parameters"}).options.bParameters);
}

TEST(ConvertCommandLine, RefusesWhatCannotBeCarriedOut) {
  const std::vector<std::vector<std::string>> cases = {
      {"-o", "x"},                                     // no analysis
      {"a.d"},                                         // no output
      {"a.d", "-o"},                                   // output without its value
      {"a.d", "-o", "x", "--line", "--profile"},
      {"a.d", "-o", "x", "--format", "mzxml"},
      {"a.d", "-o", "x", "--ms-level", "0"},
      {"a.d", "-o", "x", "--ms-level", "2x"},
      {"a.d", "-o", "x", "--jobs", "-1"},
      {"a.d", "-o", "x", "--jobs", "99999999999"},
      {"a.d", "-o", "x", "--threads", "0"},
      {"a.d", "-o", "x", "--indexed=yes"},
      {"a.d", "-o", "x", "--unknown"},
      {"a.d", "-o", "x", "--format", "mgf", "--indexed"},
      {"a.d", "-o", "x", "--format", "mgf", "--no-zlib"},
      {"a.d", "-o", "x", "--format", "mgf", "--parameters"},
      {"a.d", "-o", "x", "--parameters=all"},
      {"a.d", "-o", "x", "--format", "mgf", "--ms-level", "1"},
  };
  for (const auto& vecArgs : cases) {
    std::string strLine;
    for (const auto& strArg : vecArgs) strLine += strArg + " ";
    EXPECT_THROW(ParseConvertArguments(vecArgs), CConvertUsageError) << strLine;
  }
}

// Parquet is written by the Python writer, which has no use for the options of the files written
// here: each is refused rather than silently dropped.
TEST(ConvertCommandLine, ParquetRefusesTheOptionsOfTheOtherFormats) {
  const std::vector<std::string> vecBase = {"a.d", "-o", "x", "--format", "parquet"};
  const std::vector<std::vector<std::string>> cases = {
      {"--indexed"}, {"--no-zlib"}, {"--numpress", "linear"}, {"--parameters"}, {"--gzip"}, {"--threads", "2"},
      {"--jobs", "2"}, {"-j", "1"},  {"--line", "--profile"}, {"--ms-level", "0"},
  };
  for (const auto& vecExtra : cases) {
    std::vector<std::string> vecArgs = vecBase;
    vecArgs.insert(vecArgs.end(), vecExtra.begin(), vecExtra.end());
    EXPECT_THROW(ParseConvertArguments(vecArgs), CConvertUsageError) << vecExtra.front();
  }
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
  SConvertRequest request = ParseConvertArguments({"--format", "parquet", "-o", "-out", "--", "-a.d", "b.d"});
  std::vector<std::string> vecCommand = ParquetWriterCommand("/opt/py thon/bin/python3", request);
  ASSERT_GE(vecCommand.size(), 3u);
  EXPECT_EQ(vecCommand[0], "/opt/py thon/bin/python3");
  EXPECT_EQ(vecCommand[1], "-c");
  EXPECT_EQ(std::vector<std::string>(vecCommand.begin() + 3, vecCommand.end()),
            (std::vector<std::string>{"--output=-out", "--", "-a.d", "b.d"}));

  request = ParseConvertArguments({"--format", "parquet", "a.d", "-o", "o", "--profile", "--ms-level=3"});
  vecCommand = ParquetWriterCommand("python3", request);
  EXPECT_EQ(std::vector<std::string>(vecCommand.begin() + 3, vecCommand.end()),
            (std::vector<std::string>{"--profile", "--ms-level=3", "--output=o", "--", "a.d"}));
}

TEST(ConvertCommandLine, NamesFilesAfterTheInputDirectories) {
  CTempDir dir;
  SConvertRequest request;
  request.vecInputs = {"/data/Sample_01.D", "runs/second.d/", "plain", "x.d.d", "../" + dir.Path().filename().string()};
  request.strOutput = dir / "out";
  const auto vecJobs = PlanConversions(request);
  std::vector<std::string> vecOutputs;
  for (const SConversionJob& job : vecJobs) vecOutputs.push_back(job.strOutput);
  const std::string strOut = dir / "out" + static_cast<char>(std::filesystem::path::preferred_separator);
  EXPECT_EQ(vecOutputs, (std::vector<std::string>{strOut + "Sample_01.mzML", strOut + "second.mzML", strOut + "plain.mzML",
                                                  strOut + "x.d.mzML", strOut + dir.Path().filename().string() + ".mzML"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "out"));

  request.vecInputs = {"a.d", "b"};
  request.options.eFormat = EFormat::Mgf;
  request.options.bGzip = true;
  request.strOutput = dir / "mgf/";
  EXPECT_EQ(PlanConversions(request).at(1).strOutput, dir / "mgf/b.mgf.gz");
}

TEST(ConvertCommandLine, OneInputGoesToTheFileNamedOrIntoAFolder) {
  CTempDir dir;
  SConvertRequest request;
  request.vecInputs = {"/data/run.d"};
  request.strOutput = dir / "exactly.this";
  EXPECT_EQ(PlanConversions(request).at(0).strOutput, dir / "exactly.this");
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
  EXPECT_FALSE(std::filesystem::exists(dir / "out")) << "nothing is made for a refused command";
}

}  // namespace
}  // namespace ZENIT::EXPORT
