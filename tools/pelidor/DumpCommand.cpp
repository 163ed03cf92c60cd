// pelidor dump: the whole analysis as one JSON document, written spectrum by spectrum.

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "VUDA/VUDAGeneric/Parameter.h"
#include "access/AccessConstants.h"
#include "batch/OrderedWork.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "tools/pelidor/JsonWriter.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/OutputText.h"
#include "tools/pelidor/PelidorConstants.h"
#include "inspect/VariableTables.h"

namespace ZENIT::PELIDOR {

namespace {

using namespace CORVANEACCESS;

const char* const DUMP_NAME = "dump";
// A spectrum is an element of the "spectra" array of the document's object.
constexpr size_t SPECTRUM_DEPTH = 2;

// One descriptive field as its getter delivered it, or the failure that took its place.
struct SField {
  const char* pszName;
  std::optional<std::string> oText;   // texts
  std::optional<int32_t> oSeconds;    // the acquisition time
  // Set in place of a value when the getter threw, because the assignment in the reader then never
  // runs. After ReadField, a field holds exactly one of a text, seconds or a failure.
  std::optional<RIXOBaseException> oFailure;
};

// Only RIXOBaseException is kept, as a copy; any other exception leaves this function and the
// dump.
SField ReadField(const char* pszName, const std::function<void(SField&)>& fnRead) {
  SField field{pszName, {}, {}, {}};
  try {
    fnRead(field);
  } catch (const RIXOBaseException& e) {
    field.oFailure = e;
  }
  return field;
}

// Each field is read on its own, so one failing getter does not stop the others. The order here is
// the order of the JSON members and of the warnings.
std::vector<SField> ReadFields(IAnalysis& analysis) {
  // The analysis name comes from the path, the other texts from the analysis file.
  return {
      ReadField("name", [&](SField& f) { f.oText = TextFromPath(analysis.GetAnalysisName()); }),
      ReadField("operator", [&](SField& f) { f.oText = TextFromAnalysis(analysis.GetOperatorName()); }),
      ReadField("sample", [&](SField& f) { f.oText = TextFromAnalysis(analysis.GetSampleName()); }),
      ReadField("method", [&](SField& f) { f.oText = TextFromAnalysis(analysis.GetMethodName()); }),
      ReadField("acquisition_time", [&](SField& f) { f.oSeconds = analysis.GetAnalysisDateTime(); }),
  };
}

// Every field is written as a member, a failed one as null. Then each failure gets one warning
// object in the same order, so an analysis whose fields all read gives an empty warnings array.
void WriteFields(CJsonWriter& json, const std::vector<SField>& vecFields) {
  json.Key("analysis");
  json.BeginObject();
  for (const SField& field : vecFields) {
    json.Key(field.pszName);
    if (field.oText) json.String(*field.oText);
    else if (field.oSeconds) json.Integer(*field.oSeconds);
    else json.Null();
  }
  json.EndObject();
  json.Key("warnings");
  json.BeginArray();
  for (const SField& field : vecFields) {
    if (!field.oFailure) continue;
    json.BeginObject();
    json.Member("field", field.pszName);
    json.Member("kind", field.oFailure->GetErrorKind());
    json.Member("message", TextFromPath(field.oFailure->GetErrorMessage()));
    json.EndObject();
  }
  json.EndArray();
}

void WriteXY(CJsonWriter& json, const char* pszKey, ISpectra& spectra, int nMode, int nIndex) {
  std::vector<double> vecMz, vecIntensity;
  // The key goes out before the read, so a read that fails still leaves the member, as null, and
  // the object stays well formed.
  json.Key(pszKey);
  if (!spectra.GetXYValuesForSpectrum(nMode, nIndex, &vecMz, &vecIntensity)) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("mz");
  json.NumberArray(vecMz);
  json.Key("intensity");
  json.NumberArray(vecIntensity);
  json.EndObject();
}

void WriteParameters(CJsonWriter& json, ISpectra& spectra, int nIndex) {
  std::vector<std::unique_ptr<ISingleParameter>> vecParameters;
  // Wrapping each pointer in unique_ptr deletes them all when this function returns, also when a
  // JSON write throws.
  for (ISingleParameter* p : spectra.GetSpectrumParameters(nIndex)) vecParameters.emplace_back(p);
  json.Key("parameters");
  json.BeginArray();
  for (const auto& pParameter : vecParameters) {
    json.BeginObject();
    json.Member("group", TextFromAnalysis(pParameter->GetGroupName()));
    json.Member("name", TextFromAnalysis(pParameter->GetName()));
    json.Key("value");
    double dValue = 0.0;
    std::string strValue;
    // A double is tried first, then a string, so a parameter that gives both is written as a
    // number; one that gives neither is null.
    if (pParameter->GetDoubleValue(dValue)) json.Number(dValue);
    else if (pParameter->GetStringValue(strValue)) json.String(TextFromAnalysis(strValue));
    else json.Null();
    json.EndObject();
  }
  json.EndArray();
}

void WriteVariableValue(CJsonWriter& json, const VUDA::CParameter& entry) {
  // An unset entry is null. A set entry is tried as float, then long, then string, and any other
  // type is null.
  if (!entry.IsSet()) json.Null();
  else if (const float* pFloat = entry.Get<float>()) json.Number(static_cast<double>(*pFloat));
  else if (const long* pInteger = entry.Get<long>()) json.Integer(*pInteger);
  else if (const std::string* pText = entry.Get<std::string>()) json.String(TextFromAnalysis(*pText));
  else json.Null();
}

void WriteVariables(CJsonWriter& json, const std::vector<VUDA::CParameter>& vecEntries) {
  json.BeginArray();
  for (const VUDA::CParameter& entry : vecEntries) {
    json.BeginObject();
    // The variable ID travels as the decimal text of an attribute.
    const std::string strId = entry.GetAttribute("simplindex");
    char* pEnd = nullptr;
    // The id is written only when the whole attribute parsed: "12" gives 12, while "12a" leaves
    // pEnd on the "a" and an empty attribute is null. strtoll also accepts leading whitespace and
    // a sign.
    const long long nId = std::strtoll(strId.c_str(), &pEnd, 10);
    json.Key("id");
    if (!strId.empty() && *pEnd == '\0') json.Integer(nId);
    else json.Null();
    for (const char* pszAttribute : {"group", "displayname", "internalname", "unit", "description"})
      json.Member(pszAttribute, TextFromAnalysis(entry.GetAttribute(pszAttribute)));
    json.Key("value");
    WriteVariableValue(json, entry);
    // "value" is the typed value above; "text" is the value attribute as displayed, even when it
    // is empty.
    json.Member("text", TextFromAnalysis(entry.GetAttribute("value")));
    json.EndObject();
  }
  json.EndArray();
}

// Arrays are on and variables off unless the command line says otherwise.
struct SDumpOptions {
  bool bArrays = true;
  bool bVariables = false;
};

// Returns false when the spectrum's variables could not be read (reported on err).
bool WriteSpectrum(CJsonWriter& json, ISpectra& spectra, int nIndex, const SDumpOptions& options,
                   CVariableTables* pVariables, std::ostream& err) {
  // Only a failure to read the variables clears this. Any other failure propagates and leaves the
  // document unfinished.
  bool bComplete = true;
  json.BeginObject();
  // Widened to 64 bits before adding 1, so the index written, which starts at 1, cannot overflow
  // for the largest int32 index.
  json.Member("index", int64_t{nIndex} + 1);
  json.Member("retention_time", spectra.GetRetentionTime(nIndex));
  json.Member("msms_level", spectra.GetMSMSLevel(nIndex));
  json.Key("precursors");
  json.NumberArray(spectra.GetParents(nIndex));
  WriteParameters(json, spectra, nIndex);
  if (options.bArrays) {
    // Both modes are read for every spectrum; a mode whose read fails is null on its own.
    WriteXY(json, "line", spectra, SPECTRUM_MODE_LINE, nIndex);
    WriteXY(json, "profile", spectra, SPECTRUM_MODE_PROFILE, nIndex);
  }
  if (pVariables != nullptr) {
    json.Key("variables");
    // The "variables" key is already written, so null fills it and the JSON stays valid. The error
    // line goes to err, which in a worker is the slot's own stream.
    try {
      WriteVariables(json, pVariables->Read(nIndex));
    } catch (const std::exception& e) {
      json.Null();
      err << ErrorLine(DUMP_NAME, e.what()) << '\n';
      bComplete = false;
    }
  }
  json.EndObject();
  return bComplete;
}

int RunDump(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err) {
  const SArguments arguments =
      ParseArguments(vecArgs, {OPTION_NO_ARRAYS, OPTION_VARIABLES}, {OPTION_THREADS}, {"analysis directory"});
  const std::string& strPath = arguments.vecOperands.front();
  // Without --threads, BATCH::DefaultThreadCount() decides; a value that is not a positive number
  // is a usage error.
  const int nThreads = arguments.PositiveNumber(OPTION_THREADS, BATCH::DefaultThreadCount());
  SDumpOptions options;
  options.bArrays = !arguments.Has(OPTION_NO_ARRAYS);
  options.bVariables = arguments.Has(OPTION_VARIABLES);

  CJsonWriter json(out);
  // Held by pointer so the first worker can take over this analysis instead of opening another.
  std::unique_ptr<COpenAnalysis> pAnalysis;
  try {
    pAnalysis = std::make_unique<COpenAnalysis>(strPath);
  } catch (const CAnalysisOpenError& e) {
    json.BeginObject();
    json.Member("path", TextFromPath(strPath));
    json.Key("error");
    json.BeginObject();
    json.Member("kind", e.GetKind());
    json.Member("message", TextFromPath(e.what()));
    json.EndObject();
    json.EndObject();
    json.Finish();
    return EXIT_CANNOT_OPEN;
  }
  // Fields are read before the document starts. A failing field becomes a warning, not an error.
  const std::vector<SField> vecFields = ReadFields(pAnalysis->Analysis());
  std::optional<CVariableTables> oVariables;
  if (options.bVariables) oVariables.emplace(strPath);

  // The count comes from this first analysis, and each worker reads spectra 0 to nCount - 1
  // through its own.
  const int32_t nCount = pAnalysis->Count();
  json.BeginObject();
  json.Member("path", TextFromPath(strPath));
  WriteFields(json, vecFields);
  json.Member("spectrum_count", nCount);
  json.Key("spectra");
  json.BeginArray();
  // Spectra are read and written as JSON on the workers, each with its own analysis (and
  // variable tables), and put into the document in index order with their error lines. The
  // first worker takes over the objects opened here; the others open their own.
  struct SWorker {
    std::unique_ptr<COpenAnalysis> pAnalysis;
    std::optional<CVariableTables> oVariables;
  };
  std::mutex mutexSpare;
  struct SSlot {
    std::string json;
    std::ostringstream err;
    bool bComplete = true;
  };
  bool bComplete = true;
  // RunInOrder gets the item count, the thread count, a maker of per-worker state, the work for
  // one item into a slot, and a consumer of finished slots. The last argument chooses
  // ORDERED_WORK_WINDOW_SMALL_ITEMS when arrays are left out.
  BATCH::RunInOrder<SSlot>(
      nCount, nThreads,
      [&] {
        SWorker worker;
        {
          // The mutex serialises the hand-over: the first worker to lock gets the objects opened
          // above, and later ones find them gone and open their own.
          std::lock_guard guard(mutexSpare);
          worker.pAnalysis = std::move(pAnalysis);
          worker.oVariables = std::move(oVariables);
          // A moved-from optional stays engaged, so without reset a later worker would take an
          // emptied CVariableTables instead of opening its own.
          oVariables.reset();
        }
        if (!worker.pAnalysis) worker.pAnalysis = std::make_unique<COpenAnalysis>(strPath);
        if (options.bVariables && !worker.oVariables) worker.oVariables.emplace(strPath);
        return worker;
      },
      [&](SWorker& worker, int64_t nItem, SSlot& slot) {
        // Both buffers are emptied first, so nothing left in the slot is written with this
        // spectrum.
        slot.json.clear();
        slot.err.str({});
        // Started at SPECTRUM_DEPTH, the depth at which RawValue inserts the text into the spectra
        // array.
        CJsonWriter element(slot.json, SPECTRUM_DEPTH);
        // nItem is below nCount, an int32_t, so the narrowing cast keeps its value.
        slot.bComplete = WriteSpectrum(element, worker.pAnalysis->Spectra(), static_cast<int32_t>(nItem), options,
                                       worker.oVariables ? &*worker.oVariables : nullptr, slot.err);
      },
      [&](int64_t, const SSlot& slot) {
        // Per the comment above, slots arrive in index order, so both the spectra and their error
        // lines appear in spectrum order.
        json.RawValue(slot.json);
        err << slot.err.str();
        // One incomplete spectrum makes the exit status EXIT_FAILED, but the document is still
        // closed and finished below.
        bComplete = slot.bComplete && bComplete;
      },
      options.bArrays ? BATCH::ORDERED_WORK_WINDOW : BATCH::ORDERED_WORK_WINDOW_SMALL_ITEMS);
  json.EndArray();
  json.EndObject();
  json.Finish();
  return bComplete ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

// extern gives this const entry external linkage, so the declaration in Command.h refers to it.
extern const SCommand DUMP_COMMAND = {
    DUMP_NAME, "the whole analysis as JSON, written spectrum by spectrum",
    "Usage: pelidor dump <analysis directory> [--no-arrays] [--variables] [--threads N]\n"
    "\n"
    "Writes the analysis as one JSON document to standard output, one spectrum after the other,\n"
    "so that an analysis of any size needs little memory:\n"
    "  {\"path\": P, \"analysis\": {\"name\", \"operator\", \"sample\", \"method\", \"acquisition_time\"},\n"
    "   \"warnings\": [{\"field\", \"kind\", \"message\"}...], \"spectrum_count\": N,\n"
    "   \"spectra\": [{\"index\" (from 1), \"retention_time\" (s), \"msms_level\", \"precursors\",\n"
    "                \"parameters\": [{\"group\", \"name\", \"value\"}...],\n"
    "                \"line\": {\"mz\", \"intensity\"} or null, \"profile\": {...} or null}...]}\n"
    "A descriptive field that cannot be read is null and has a warning; its kind is the error\n"
    "kind below. Texts are UTF-8; numbers that are not finite are null.\n"
    "\n"
    "Options:\n"
    "  --no-arrays   leave out \"line\" and \"profile\" (and do not read them)\n"
    "  --variables   add \"variables\" to every spectrum: each entry of its variable table as\n"
    "                {\"id\", \"group\", \"displayname\", \"internalname\", \"unit\", \"description\",\n"
    "                 \"value\" (number, integer or enumerated text), \"text\" (as displayed)}\n"
    "  --threads N   read and write spectra on N threads (default: one per core); the\n"
    "                output is the same for any N\n"
    "  -h, --help    show this text\n"
    "\n"
    "An analysis that cannot be opened gives {\"path\": P, \"error\": {\"kind\": K, \"message\": M}}\n"
    "with K 0 (no analysis), 1 (corrupt), 2 (seems to be corrupt) or 3 (unexpected).\n"
    "\n"
    "Exit status: 0 written; 1 a failure while writing (the document is incomplete, or a\n"
    "spectrum's variables are null; the reason is on standard error); 2 cannot be opened.\n",
    &RunDump};

}  // namespace ZENIT::PELIDOR
