/*
 * Carries out the convert command: parses the arguments, hands Parquet to a separate writer, and
 * handles mzML and MGF itself. For those it plans one job per analysis and runs them with an
 * optional progress bar. It then reports each outcome and folds them into one exit status. A usage
 * error thrown while parsing or planning leaves RunConvert before any conversion starts. The help
 * text is a single literal that describes the naming, option, selection, filter and exit-status
 * rules applied by the parser, the planner and the writers.
 */
#include "export/ConvertCommand.h"

#include <optional>

#include "export/ConvertCommandLine.h"
#include "export/ParquetConversion.h"
#include "export/ProgressBar.h"

namespace ZENIT::EXPORT {

namespace {
// Starts every failure and warning line written to err, which keeps them apart from the lines
// about converted files on out.
constexpr const char* ERROR_PREFIX = "pelidor convert: ";
}  // namespace

// Shown beside the command's name in the tool's overview of commands.
const char* const CONVERT_SUMMARY = "write analyses as mzML, MGF or Parquet files";

// Adjacent literals joined into one text; each line ends in a newline so the help prints exactly
// as laid out here.
const char* const CONVERT_HELP =
    "Usage: pelidor convert <analysis directory>... -o <output> [options]\n"
    "\n"
    "Writes each analysis as an indexed mzML 1.1.0 file, an MGF peak list or Parquet tables.\n"
    "With one analysis the output is the file to write, and its name gives the format:\n"
    "run.mzML, run.mgf, either with .gz (gzip-compressed), run.parquet (a folder). A name\n"
    "of another format than --format, or of none without --format, is refused. With several\n"
    "analyses, or when the output ends in a separator or is a folder, each analysis becomes\n"
    "<folder>/<directory name without .d>.mzML (or .mgf, .parquet, as --format says); a\n"
    "new folder named like a file (runs.mgf) is refused. Missing folders are made. A file\n"
    "appears only when it is complete; a failed conversion leaves nothing behind.\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH    file, or folder for several analyses\n"
    "      --format F       mzml, mgf or parquet (default: from the file name; mzml for a\n"
    "                       folder)\n"
    "      --no-index       plain mzML without the index of spectrum offsets and the file's\n"
    "                       SHA-1 (--indexed, the default, is accepted too)\n"
    "      --zlib           zlib-compress the arrays (default: not compressed, which every\n"
    "                       search engine reads; Debian's X!Tandem refuses zlib)\n"
    "      --no-zlib        arrays not compressed (the default)\n"
    "      --numpress LIST  MS-Numpress compression (followed by zlib with --zlib):\n"
    "                       linear for m/z, slof or pic for intensities, joined by commas\n"
    "                       (linear keeps about 9 significant digits of m/z, slof about 4\n"
    "                       of intensities, pic rounds intensities to whole counts); an\n"
    "                       array with a value the codec cannot store (slof and pic: a\n"
    "                       negative one) is written without numpress, and counted\n"
    "      --parameters     every acquisition parameter of each spectrum (its variable\n"
    "                       table, as pelidor dump --variables lists it) as a userParam;\n"
    "                       units that are ontology terms are stated, others left out\n"
    "      --line           line spectra only (a spectrum without one is written empty)\n"
    "      --profile        profile spectra only (likewise)\n"
    "                       default: the line spectrum where there is one, else the profile\n"
    "      --gzip           gzip-compress the output (a file named here must end in .gz,\n"
    "                       which alone asks for it; names made here get .gz)\n"
    "  -j, --jobs N         convert up to N analyses at once (default 1)\n"
    "      --threads N      threads reading and encoding the spectra of each analysis; the\n"
    "                       output is the same for any N (default: the cores, shared among\n"
    "                       the analyses converted at once)\n"
    "  -h, --help           show this text\n"
    "\n"
    "Selections choose the spectra written (every one given must hold):\n"
    "      --ms-level SET   MS levels, 1 for full scans: 1, 2-, 1,3\n"
    "      --scans SET      scan numbers, counting from 1 as scan=N: 1-5,20,30-\n"
    "      --rt RANGE       retention time in seconds, or minutes with min: 600-1200,\n"
    "                       10-20min, 600- (to the end), -20min (from the start)\n"
    "      --precursor-mz MZ  spectra with a precursor within the tolerance of MZ\n"
    "      --precursor-tol TOL  that tolerance: 10ppm (the default) or 0.5da\n"
    "\n"
    "Intensity filters leave points out of the written mzML and MGF arrays. The spectrum stays;\n"
    "its total ion current, base peak and m/z range, like the file's chromatograms, come from\n"
    "the points written. The filters apply in this order, whatever order they are given in:\n"
    "      --drop-zeros     drop zero-intensity points, but keep a zero beside a non-zero\n"
    "                       point: the ends of each profile peak stay\n"
    "      --min-intensity X\n"
    "                       drop points of intensity below X\n"
    "      --min-fraction F drop points below F (0 < F <= 1) times the spectrum's highest\n"
    "                       intensity as read\n"
    "      --most-intense N keep the N most intense points (of equal intensities, those\n"
    "                       first in the spectrum), in their order\n"
    "\n"
    "mzML spectra are identified \"scan=N\", N counting the analysis' spectra from 1; after the\n"
    "spectra come the total ion current (id TIC) and base peak (id BPC) chromatograms of the\n"
    "spectra written, a point per spectrum; a precursor names the spectrum it was selected\n"
    "from (spectrumRef), the nearest full scan (or scan of the level above) before it. MGF\n"
    "holds one block per MS/MS spectrum: TITLE, SCANS (N of scan=N), RTINSECONDS and the last\n"
    "precursor as PEPMASS (no CHARGE: analyses record none); full scans are skipped. Values\n"
    "the analysis stores as 32-bit floats are written in the shortest form that reads back\n"
    "as the same float.\n"
    "On a terminal a progress bar shows on standard error.\n"
    "\n"
    "Parquet output is a folder per analysis holding spectra.parquet (a row per spectrum) and\n"
    "peaks.parquet (a row per point), written by the pelidor Python package (with pyarrow)\n"
    "in the interpreter PELIDOR_PYTHON names, else Python 3 on PATH. The output names the\n"
    "folder for a single analysis (an earlier Parquet output there is replaced), and a folder\n"
    "to receive <directory name without .d>.parquet per analysis as above; --line (default)\n"
    "or --profile and a single --ms-level apply; the other options do not.\n"
    "\n"
    "Exit status: 0 when every analysis was converted, 2 when an analysis could not be opened\n"
    "(and nothing else failed), 1 for any other failure, 64 for a bad command line. For\n"
    "Parquet: 1 when any analysis failed (one that cannot be opened too), 2 when no Python\n"
    "with the pelidor package can be run.\n";

// Parses, converts, then reports. Outcomes come back in job order, so vecOutcomes[i] always
// belongs to vecJobs[i].
EConvertStatus RunConvert(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err,
                          bool bProgressBar) {
  // A bad command line throws CConvertUsageError here, before any folder is made or any file is
  // written.
  const SConvertRequest request = ParseConvertArguments(vecArgs);
  // Each of the four Parquet statuses maps to a status of its own and returns, so only mzML and
  // MGF reach the planning below.
  if (request.options.eFormat == EFormat::Parquet) {
    // The writer names and plans the outputs itself, by the rules of the other formats.
    switch (RunParquetConversion(request, err)) {
      case EParquetStatus::Ok: return EConvertStatus::Ok;
      case EParquetStatus::Failed: return EConvertStatus::Failed;
      case EParquetStatus::BadRequest: return EConvertStatus::RefusedByWriter;
      case EParquetStatus::Unavailable: return EConvertStatus::WriterUnavailable;
    }
  }
  // Planning makes the output folder and throws when two inputs would be written to the same file
  // name.
  const std::vector<SConversionJob> vecJobs = PlanConversions(request);

  std::optional<CProgressBar> progressBar;
  // The bar is given the number of planned jobs as its total.
  if (bProgressBar) progressBar.emplace(err, static_cast<int64_t>(vecJobs.size()));
  const std::vector<SJobOutcome> vecOutcomes =
      RunConversions(vecJobs, request.options, request.nJobs, progressBar ? &*progressBar : nullptr);
  // The bar is closed after every job has ended and before any per-file line is printed.
  if (progressBar) progressBar->Close();

  bool bFailed = false, bCannotOpen = false;
  for (size_t i = 0; i < vecJobs.size(); ++i) {
    const SJobOutcome& outcome = vecOutcomes[i];
    const std::string& strInput = vecJobs[i].strInput;
    if (!outcome.bOk) {
      (outcome.bCannotOpen ? bCannotOpen : bFailed) = true;
      err << ERROR_PREFIX << strInput << ": " << outcome.strError << '\n';
      // The reason line appears only when the open failure said what the path is instead of an
      // analysis.
      if (!outcome.strReason.empty()) err << ERROR_PREFIX << strInput << ": " << outcome.strReason << '\n';
      continue;
    }
    // Exactly one line on out per converted file, e.g. "run.d -> out/run.mzML: 1200 spectra".
    out << strInput << " -> " << vecJobs[i].strOutput << ": " << outcome.result.nSpectraWritten << " spectra\n";
    // Spectra without data and arrays written without numpress are reported as warnings only and
    // do not change the exit status.
    if (outcome.result.nSpectraWithoutData > 0)
      err << ERROR_PREFIX << strInput << ": " << outcome.result.nSpectraWithoutData
          << " spectra had none of the data asked for and were written without points\n";
    if (outcome.result.nArraysWithoutNumpress > 0)
      err << ERROR_PREFIX << strInput << ": " << outcome.result.nArraysWithoutNumpress
          << " arrays held values numpress cannot store (negative or out of range) and were written without it\n";
  }
  // Any other failure outranks analyses that could not be opened: one of each gives Failed, and
  // only open failures give CannotOpen.
  if (bFailed) return EConvertStatus::Failed;
  return bCannotOpen ? EConvertStatus::CannotOpen : EConvertStatus::Ok;
}

}  // namespace ZENIT::EXPORT
