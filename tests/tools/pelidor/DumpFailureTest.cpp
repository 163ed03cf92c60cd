/*
 * Tests how the dump command reports failures injected into a fake analysis: a field whose read
 * fails, a spectrum whose read fails midway, and a spectrum count that fails. The fixture fills
 * every field, adds two spectra and points a fake format at the analysis. Each test then changes
 * one return code, runs the tool on the format's path and checks the exit status and the parsed
 * output.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "tests/access/FakeFormat.h"
#include "tests/access/FakeVuda.h"
#include "tests/tools/pelidor/JsonValue.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

using namespace CORVANEACCESS::TEST;

// Failures a real analysis file cannot produce on demand, through an analysis of two spectra
// whose answers the test sets.
class DumpFailureTest : public ::testing::Test {
protected:
  // Every field gets a value, so a test sees only the one failure it injects; the spectra at 10
  // and 11 s give spectrum_count 2 and the retention_time 10.0 that the second test finds.
  DumpFailureTest() {
    m_spAnalysis->analysisName.value = "fake.d";
    m_spAnalysis->operatorName.value = "Dr. Smith";
    m_spAnalysis->methodName.value = "MSn";
    m_spAnalysis->acquired.value = ZRL::GENERIC::CDateTimeTZI(ZRL::GENERIC::CDateTime(1970, 1, 1, 0, 0, 10));
    auto spSample = std::make_shared<CFakeSample>();
    spSample->name.value = "BSA";
    m_spAnalysis->sample.value = spSample;
    m_spAnalysis->collection.value = m_spCollection;
    m_spCollection->AddSpectrum()->retentionTime.value = 10.0;
    m_spCollection->AddSpectrum()->retentionTime.value = 11.0;
    m_format.spAnalysis = m_spAnalysis;
  }

  CFakeFormat m_format;
  std::shared_ptr<CFakeAnalysisWithMethod> m_spAnalysis = std::make_shared<CFakeAnalysisWithMethod>();
  std::shared_ptr<CFakeCollection> m_spCollection = std::make_shared<CFakeCollection>();
};

TEST_F(DumpFailureTest, FieldThatRaisesIsNullWithOneWarningAndTheOthersStand) {
  // Only the return code is set and the value stays, yet the expected document holds null: a
  // failing read yields null, never the stored text.
  m_spAnalysis->operatorName.retCode = Failure(VUDA::VUDAERR_INTEGRITY);
  m_spAnalysis->methodName.value = "";  // an empty text is a value, not a failure
  m_spAnalysis->sample.value = nullptr;  // no sample, no mapped code: an empty name
  m_spAnalysis->sample.retCode = Failure(VUDA::VUDAERR_ZRL_READ);
  const SRun run = RunTool({"dump", m_format.Path(), "--no-arrays"});
  EXPECT_EQ(run.nStatus, 0);
  EXPECT_EQ(run.strErr, "");
  const SJsonValue expected = ParseJson(R"({"name": "fake.d", "operator": null, "sample": "", "method": "",
                                            "acquisition_time": 10})");
  const SJsonValue dump = ParseJson(run.strOut);
  EXPECT_EQ(CompareJson(dump["analysis"], expected, {}, 0.0), std::vector<std::string>{});
  // The sample's failure and the empty method add no warning; only the operator field yields one.
  ASSERT_EQ(dump["warnings"].vecElements.size(), 1u);
  EXPECT_EQ(dump["warnings"][0]["field"].strValue, "operator");
  EXPECT_EQ(dump["warnings"][0]["kind"].dValue, 1.0);
  EXPECT_EQ(dump["warnings"][0]["message"].strValue,
            "The analysis file " + m_format.Path() + "\\analysis.zel is corrupt.");
  EXPECT_EQ(dump["spectrum_count"].dValue, 2.0);
}

TEST_F(DumpFailureTest, SpectrumThatRaisesStopsTheDocumentWithAnErrorLine) {
  // The first spectrum is written before the second one fails, so the output stops mid-document
  // and exit status is 1.
  m_spCollection->vecSpectra[1].retCode = Failure(VUDA::VUDAERR_METHOD_NOT_FOUND);
  const SRun run = RunTool({"dump", m_format.Path()});
  EXPECT_EQ(run.nStatus, 1);
  EXPECT_EQ(run.strErr, "pelidor dump: The analysis file " + m_format.Path() + "\\analysis.zel seems to be corrupt.\n");
  // What was written stays written, but it is no complete document.
  EXPECT_NE(run.strOut.find("\"retention_time\": 10.0"), std::string::npos);
  EXPECT_THROW(ParseJson(run.strOut), std::runtime_error);
}

TEST_F(DumpFailureTest, CountThatRaisesIsAnOpenFailure) {
  // The count fails before any spectrum is written, giving exit status 2 and output that still
  // parses, with an error object in place of spectra.
  m_spCollection->count.retCode = Failure(VUDA::VUDAERR_FILE_OPEN);
  const SRun run = RunTool({"dump", m_format.Path()});
  EXPECT_EQ(run.nStatus, 2);
  const SJsonValue dump = ParseJson(run.strOut);
  EXPECT_EQ(dump["error"]["kind"].dValue, 1.0);
  EXPECT_FALSE(dump.Has("spectra"));
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
