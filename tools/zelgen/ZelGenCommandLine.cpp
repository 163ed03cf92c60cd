/*
 * Turns zelgen's argument list into an SZelGenOptions and supplies the help text. Small parsers
 * convert and range-check single values and throw CUsageError quoting the option. ParseCommandLine
 * maps each long option to a lambda that calls them and writes into the options or their nested
 * settings. After every argument is read, it checks the combinations that no single lambda can
 * see.
 */
#include "tools/zelgen/ZelGenCommandLine.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>

#include "zelwriter/SpectrumSummary.h"
#include "zelwriter/SyntheticAcquisition.h"

namespace ZENIT::ZELGEN {

using ZELWRITER::EItemBlocks;
using ZELWRITER::EPrecursorForm;
using ZELWRITER::EProfileCoding;
using ZELWRITER::ESummaryBlocks;

namespace {

// Accepts only decimal digits filling the whole string. from_chars takes no sign for an unsigned
// type and no spaces, so "-1", " 5" and "12x" (which stops at x) all fail, as does a number past
// 64 bits, which reports an out-of-range error. Both bounds are inclusive: with nMin 1 and nMax 3,
// "3" passes and "0" throws.
uint64_t ParseUnsigned(const std::string& strOption, const std::string& strValue, uint64_t nMin,
                       uint64_t nMax) {
  uint64_t nValue = 0;
  const char* pEnd = strValue.data() + strValue.size();
  const auto result = std::from_chars(strValue.data(), pEnd, nValue);
  if (strValue.empty() || result.ec != std::errc() || result.ptr != pEnd || nValue < nMin ||
      nValue > nMax)
    throw CUsageError(strOption + " needs a whole number from " + std::to_string(nMin) + " to " +
                      std::to_string(nMax) + ", not \"" + strValue + "\"");
  return nValue;
}

// Same whole-string rule for a decimal or scientific number such as "1.5e3". The test is written
// as !(dValue >= 0.0) so that a parsed "nan" fails it too, while "inf" is caught by the 1e9 bound
// and negative values by the first comparison.
double ParseSeconds(const std::string& strOption, const std::string& strValue) {
  double dValue = 0.0;
  const char* pEnd = strValue.data() + strValue.size();
  const auto result = std::from_chars(strValue.data(), pEnd, dValue);
  // 64-bit ticks of 64 microseconds reach far beyond this; it keeps times meaningful.
  if (strValue.empty() || result.ec != std::errc() || result.ptr != pEnd || !(dValue >= 0.0) ||
      dValue > 1.0e9)
    throw CUsageError(strOption + " needs seconds from 0 to 1e9, not \"" + strValue + "\"");
  return dValue;
}

// Looks the value up by exact, case-sensitive key. On a miss the error lists the keys in the map's
// sorted order, not the order they were written in: for --summary-format that is "0, 1, 2, 3, 4".
template <typename T>
T ParseChoice(const std::string& strOption, const std::string& strValue,
              const std::map<std::string, T>& mapChoices) {
  const auto it = mapChoices.find(strValue);
  if (it != mapChoices.end()) return it->second;
  std::string strAllowed;
  for (const auto& [strName, value] : mapChoices) strAllowed += (strAllowed.empty() ? "" : ", ") + strName;
  throw CUsageError(strOption + " takes one of " + strAllowed + ", not \"" + strValue + "\"");
}

// Takes "YYYY-MM-DD HH:MM:SS" or the same with T between date and time. %n stores how many
// characters sscanf consumed, and comparing that with the length rejects trailing text such as a
// final "Z". The expected count of 7 leaves out %n, which assigns nothing that scanf counts.
ZRL::GENERIC::CDateTime ParseDateTime(const std::string& strOption, const std::string& strValue) {
  int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
  char chSeparator = 0;
  int nUsed = 0;
  if (std::sscanf(strValue.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &nYear, &nMonth, &nDay,
                  &chSeparator, &nHour, &nMinute, &nSecond, &nUsed) != 7 ||
      static_cast<size_t>(nUsed) != strValue.size() || (chSeparator != ' ' && chSeparator != 'T'))
    throw CUsageError(strOption + " needs \"YYYY-MM-DD HH:MM:SS\", not \"" + strValue + "\"");
  // The stored form accepts any day up to 31; the variables derived from the date need a real one.
  const bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
  // Gregorian leap years: 2024 and 2000 are leap years and 1900 is not, so "1900-02-29 00:00:00"
  // is refused here.
  const int arnDays[12] = {31, bLeap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Only the day is checked, and only for months 1 to 12, so the table index stays in range. A
  // month of 13, an hour of 25 and the like are left to the CDateTime constructor, and any
  // exception it throws becomes the same usage error below.
  if (nMonth >= 1 && nMonth <= 12 && nDay > arnDays[nMonth - 1])
    throw CUsageError(strOption + ": \"" + strValue + "\" is no valid date and time");
  try {
    return ZRL::GENERIC::CDateTime(nYear, nMonth, nDay, nHour, nMinute, nSecond);
  } catch (const std::exception&) {
    throw CUsageError(strOption + ": \"" + strValue + "\" is no valid date and time");
  }
}

}  // namespace

// Makes a single pass over the arguments. A repeated option runs its lambda again, so the last
// value wins; only the directory refuses a second occurrence. The combination checks come after
// the loop because options may come in any order.
SZelGenOptions ParseCommandLine(const std::vector<std::string>& vecArgs) {
  SZelGenOptions options;
  ZELWRITER::SAnalysisSettings& s = options.settings;
  bool bDirectorySeen = false;
  // Tracks whether --spectra was given at all, even as the default 30, because --peptides refuses
  // it by presence, not by value.
  bool bSpectraGiven = false;

  using FValue = std::function<void(const std::string& strOption, const std::string& strValue)>;
  // The lambdas capture options and s by reference and receive the option's name so that range
  // errors can quote it. The ones that store free text ignore the name and accept any string,
  // including an empty one.
  const std::map<std::string, FValue> mapValued = {
      {"--spectra", [&](auto& o, auto& v) {
         options.nSpectra = static_cast<uint32_t>(ParseUnsigned(o, v, 0, 10000000));
         bSpectraGiven = true;
       }},
      {"--points", [&](auto& o, auto& v) { s.content.nPointsPerProfile = static_cast<uint32_t>(ParseUnsigned(o, v, 1, ZELWRITER::PROFILE_MAX_POINTS)); }},
      {"--points-per-unit", [&](auto& o, auto& v) { s.content.nPointsPerUnit = static_cast<int32_t>(ParseUnsigned(o, v, 1, 1000)); }},
      {"--ms-levels", [&](auto& o, auto& v) { s.content.nMaxMsLevel = static_cast<int>(ParseUnsigned(o, v, 1, 3)); }},
      {"--seed", [&](auto& o, auto& v) { s.content.nSeed = ParseUnsigned(o, v, 0, std::numeric_limits<uint64_t>::max()); }},
      {"--start-time", [&](auto& o, auto& v) { s.content.dStartSeconds = ParseSeconds(o, v); }},
      {"--summary-format", [&](auto& o, auto& v) {
         s.nSummaryFormat = ParseChoice<uint32_t>(o, v, {{"1", ZELWRITER::SUMMARY_FORMAT_1}, {"2", ZELWRITER::SUMMARY_FORMAT_2},
                                                         {"3", ZELWRITER::SUMMARY_FORMAT_3}, {"4", ZELWRITER::SUMMARY_FORMAT_4},
                                                         {"0", ZELWRITER::SUMMARY_FORMAT_0}});
       }},
      {"--profile", [&](auto& o, auto& v) {
         s.eProfile = ParseChoice<EProfileCoding>(o, v, {{"plain", EProfileCoding::Plain}, {"zerorun", EProfileCoding::ZeroRun},
                                                         {"mixed", EProfileCoding::Mixed}, {"none", EProfileCoding::None}});
       }},
      {"--precursors", [&](auto& o, auto& v) {
         s.ePrecursorForm = ParseChoice<EPrecursorForm>(o, v, {{"short", EPrecursorForm::Short}, {"long", EPrecursorForm::Long},
                                                               {"mixed", EPrecursorForm::Mixed}});
       }},
      {"--items", [&](auto& o, auto& v) {
         s.eItems = ParseChoice<EItemBlocks>(o, v, {{"modern", EItemBlocks::Modern}, {"fallback", EItemBlocks::Fallback}});
       }},
      {"--summaries", [&](auto& o, auto& v) {
         s.eSummaryBlocks = ParseChoice<ESummaryBlocks>(o, v, {{"modern", ESummaryBlocks::Modern}, {"old", ESummaryBlocks::Old}});
       }},
      {"--directory-version", [&](auto& o, auto& v) {
         // The braces build CVersionNumber values from a major and a minor number, but the match
         // is on text: "3.0" is accepted, "3" and "3.00" are refused.
         s.directoryVersion = ParseChoice<ZRL::GENERIC::CVersionNumber>(o, v, {{"2.1", {2, 1}}, {"3.0", {3, 0}}});
       }},
      {"--vartab-version", [&](auto& o, auto& v) {
         s.varTabVersion = ParseChoice<ZRL::GENERIC::CVersionNumber>(o, v, {{"1.0", {1, 0}}, {"1.1", {1, 1}}});
       }},
      {"--module-kind", [&](auto& o, auto& v) {
         s.nModuleKind = ParseChoice<uint32_t>(o, v, {{"1000", 1000}, {"5000", 5000}, {"none", 0}});
         // Choosing none also sets the module key to 0; 1000 and 5000 leave the key as it was.
         if (s.nModuleKind == 0) s.nModuleKey = 0;
       }},
      {"--compress", [&](auto& o, auto& v) { s.bCompress = ParseChoice<bool>(o, v, {{"on", true}, {"off", false}}); }},
      {"--records", [&](auto& o, auto& v) { s.bOldestRecords = ParseChoice<bool>(o, v, {{"newest", false}, {"oldest", true}}); }},
      {"--sessions", [&](auto& o, auto& v) { options.nSessions = static_cast<uint32_t>(ParseUnsigned(o, v, 1, 100000)); }},
      {"--peptides", [&](auto&, auto& v) { options.strPeptidesFasta = v; }},
      {"--truth", [&](auto&, auto& v) { options.strTruthFile = v; }},
      {"--operator", [&](auto&, auto& v) { s.strOperator = v; }},
      {"--sample", [&](auto&, auto& v) { s.strSample = v; }},
      {"--method", [&](auto&, auto& v) { s.strMethod = v; }},
      {"--acquired", [&](auto& o, auto& v) { s.acquired = ParseDateTime(o, v); }},
      {"--interval", [&](auto& o, auto& v) { options.nIntervalMs = static_cast<uint32_t>(ParseUnsigned(o, v, 0, 3600000)); }},
      {"--per-session", [&](auto& o, auto& v) { options.nPerSession = static_cast<uint32_t>(ParseUnsigned(o, v, 1, 1000000)); }},
      {"--pause-after", [&](auto& o, auto& v) { options.nPauseAfter = static_cast<uint32_t>(ParseUnsigned(o, v, 1, 100000000)); }},
      {"--pause", [&](auto& o, auto& v) { options.nPauseMs = static_cast<uint32_t>(ParseUnsigned(o, v, 0, 3600000)); }},
      {"--crash-after", [&](auto& o, auto& v) {
         // Every choice sets the optional, "none" included. "none" stores 0 and still asks for an
         // interrupted acquisition that stops right after the whole spectra. The values 1 to 3
         // count how many blocks of the extra scan are written, in the order summary, line,
         // profile.
         options.oCrashAfterBlocks =
             ParseChoice<uint32_t>(o, v, {{"none", 0}, {"summary", 1}, {"line", 2}, {"profile", 3}});
       }},
  };
  // A flag only switches a field on. None can be switched off again, and giving one twice changes
  // nothing.
  const std::map<std::string, std::function<void()>> mapFlags = {
      {"--summary-collection", [&] { s.bSummaryCollection = true; }},
      {"--threshold-profiles", [&] { s.content.bThresholdProfiles = true; }},
      {"--live", [&] { options.bLive = true; }},
      {"--force", [&] { options.bReplace = true; }},
      {"--quiet", [&] { options.bQuiet = true; }},
      {"--help", [&] { options.bHelp = true; }},
      {"--version", [&] { options.bVersion = true; }},
  };
  // Only these three have short forms. Only arguments starting with "--" are split at '=', so
  // "-n=5" is an unknown option while "-n 5" works.
  const std::map<std::string, std::string> mapShort = {{"-n", "--spectra"}, {"-q", "--quiet"}, {"-h", "--help"}};

  // After "--" every argument is positional, so a directory whose name starts with '-' can be
  // given. A second "--" then counts as a directory name too.
  bool bOptionsEnded = false;
  for (size_t i = 0; i < vecArgs.size(); ++i) {
    std::string strArg = vecArgs[i];
    if (!bOptionsEnded && strArg == "--") {
      bOptionsEnded = true;
      continue;
    }
    // A lone "-" and an empty string are positional as well, so either becomes the directory name.
    if (bOptionsEnded || strArg.empty() || strArg[0] != '-' || strArg == "-") {
      if (bDirectorySeen) throw CUsageError("only one analysis directory, please: \"" + strArg + "\"");
      options.strDirectory = strArg;
      bDirectorySeen = true;
      continue;
    }
    std::string strValue;
    bool bInlineValue = false;
    // Splits at the first '=': "--operator=a=b" gives the value "a=b", and "--operator=" gives an
    // empty value that is used as is.
    if (const size_t nEq = strArg.find('='); strArg.rfind("--", 0) == 0 && nEq != std::string::npos) {
      strValue = strArg.substr(nEq + 1);
      strArg.resize(nEq);
      bInlineValue = true;
    }
    if (const auto it = mapShort.find(strArg); it != mapShort.end()) strArg = it->second;
    if (const auto it = mapFlags.find(strArg); it != mapFlags.end()) {
      // Even an empty inline value is refused: "--live=" throws.
      if (bInlineValue) throw CUsageError(strArg + " takes no value");
      it->second();
    } else if (const auto jt = mapValued.find(strArg); jt != mapValued.end()) {
      // Without '=', the next argument is the value whatever it looks like. In "--sample -q" the
      // sample is named "-q" and -q is not read as an option; ++i keeps the loop from visiting it
      // again.
      if (!bInlineValue) {
        if (i + 1 >= vecArgs.size()) throw CUsageError(strArg + " needs a value");
        strValue = vecArgs[++i];
      }
      jt->second(strArg, strValue);
    } else {
      throw CUsageError("unknown option " + strArg + " (see --help)");
    }
  }
  // --help and --version excuse only the missing directory. Every check below still runs, so
  // "--help --pause 5" is refused.
  if (!options.bHelp && !options.bVersion && !bDirectorySeen) throw CUsageError("no analysis directory given (see --help)");
  if ((options.nPauseAfter != 0 || options.nPauseMs != 0) && !options.bLive)
    throw CUsageError("--pause-after and --pause stall a live acquisition: they need --live");
  if (options.bLive && s.bOldestRecords)
    throw CUsageError("--live needs the analysis status, which --records oldest does not store");
  // The optional converts to true whenever it is set, so --crash-after none is also caught here.
  if (options.oCrashAfterBlocks && (options.bLive || s.bOldestRecords))
    throw CUsageError("--crash-after writes a running acquisition of its own: not with --live or --records oldest");
  if (!options.strTruthFile.empty() && options.strPeptidesFasta.empty()) throw CUsageError("--truth goes with --peptides");
  // This block also overrides any --profile choice, because eProfile is set to None after the loop
  // whatever was given.
  if (!options.strPeptidesFasta.empty()) {
    if (options.bLive || options.oCrashAfterBlocks || options.nSessions != 1)
      throw CUsageError("--peptides writes a finished analysis in one session: not with --live, --crash-after or --sessions");
    if (bSpectraGiven) throw CUsageError("--peptides writes two spectra per peptide: not with --spectra");
    // Line spectra only: the peptides' scans have no profile.
    s.eProfile = EProfileCoding::None;
  }
  // Formats before 4 hold 32-bit ticks only; refuse before anything is written.
  const double dLastSeconds = s.content.dStartSeconds +
                              options.nSpectra * ZELWRITER::CSyntheticAcquisition::MAX_SCAN_SECONDS;
  // dLastSeconds bounds the last retention time by assuming that every spectrum takes the longest
  // scan time. With ticks of 64 microseconds, as stated above ParseSeconds, 4294967296 ticks make
  // about 274877.9 s, the limit in the message.
  if (!ZELWRITER::SummaryFormatAtLeast(s.nSummaryFormat, ZELWRITER::SUMMARY_FORMAT_4) &&
      dLastSeconds / ZELWRITER::SECONDS_PER_TICK >= 4294967296.0)
    throw CUsageError("summary formats 1 to 3 cannot hold retention times beyond 274877 s");
  return options;
}

// A raw string literal, so the text prints exactly as laid out. Its defaults and ranges are
// written out by hand, not read from SZelGenOptions or the parsers above. A changed default or
// bound must therefore be edited here as well.
std::string HelpText() {
  return R"(Usage: zelgen [options] <analysis directory>

Writes a synthetic ion trap analysis: the directory and its analysis.zel, holding the analysis
record, users, method, sample, acquisition module, variable descriptions and spectra (summary,
line payload and profile payload each). The content is a deterministic LC-MS^n run: analytes
with isotope patterns eluting over a noisy baseline, MS1 scans followed by MS2 (and MS3) scans
of the strongest ions, with rising retention time. The same options give the same file.

Content:
  -n, --spectra N            number of spectra (default 30)
      --points N             data points per profile (default 1000, at most 1048576)
      --points-per-unit N    profile points per mass unit (default 10)
      --threshold-profiles   profile points below the noise threshold are 0 (no negative
                             noise), as instruments that threshold their profiles store them
      --ms-levels N          highest MS level: 1 (full scans only), 2 (MS1, MS2, MS2) or
                             3 (MS1, MS2, MS3) (default 3)
      --seed N               seed of the synthetic content (default 1)
      --start-time SECONDS   retention time of the first spectrum (default 30)
      --acquired "YYYY-MM-DD HH:MM:SS"
                             acquisition date and time, UTC (default "2024-03-15 09:30:00")
      --operator NAME        operator's user name (default "Dr. Smith")
      --sample NAME          sample name (default "BSA 100 fmol")
      --method NAME          method name (default "Tryptic digest MSn")
      --peptides FASTA       instead: a run of the tryptic peptides (no missed cleavage,
                             7 to 25 residues, each once) of the FASTA file's proteins, a full
                             scan with the precursor's isotope envelope (2+, 3+ above 16
                             residues) and an MS/MS scan of its b and y ions (1+, monoisotopic,
                             a few missing) for each, among noise peaks; line spectra only.
                             (not with --spectra: the peptides set the count)
      --truth FILE           where --peptides lists the peptide of each MS/MS scan, as TSV
                             (scan, peptide, protein, charge, precursor_mz)
                             (default: peptides.tsv in the analysis directory)

Layout:
      --summary-format F     spectrum summary format: 1, 2, 3, 4 (tags 0xBFA00001 to
                             0xBFA00004) or 0 (the newest) (default 4). Formats 1 to 3
                             hold 32-bit retention time ticks only (up to 274877 s).
      --profile MODE         profile payloads: plain, zerorun (zero-run coded), mixed
                             (alternating) or none (default plain)
      --precursors FORM      precursor sub-record: short (up to four masses), long, or mixed
                             (alternating; more than four masses always use long) (default mixed)
      --items KIND           modern: spectrum items in 0x13B blocks; fallback: the older block
                             types 0x016, 0x017, 0x010 and 0x011 (default modern)
      --summaries KIND       modern: summary blocks of type 0x13C; old: type 0x020 keyed by
                             module only (default modern)
      --summary-collection   also store all summaries in one collection block (0x13D, or 0x022
                             with old summaries) when the acquisition is finished
      --directory-version V  session directories in version 2.1 or 3.0 (default 3.0)
      --vartab-version V     variable descriptions in version 1.0 (no internal names) or 1.1
                             (default 1.1)
      --module-kind K        acquisition module block of kind 1000 or 5000, or none (then the
                             module key is 0) (default 1000)
      --compress on|off      deflate block payloads where that makes them smaller (default on)
      --records VERSIONS     newest (analysis 2.1, method 3.1, sample 2.1) or oldest (1.0, 3.0,
                             2.0; the analysis record then stores no status) (default newest)
      --sessions N           spread the spectra over N sessions (default 1); a session is
                             also closed whenever it holds 2000 blocks

Live acquisition:
      --live                 write the records first with status 2 (running), then append
                             spectra in sessions of their own over time, and end with status 3
                             (finished); every finished session leaves a complete file
      --interval MS          pause before each live session, milliseconds (default 1000)
      --per-session N        spectra per live session (default 5)
      --pause-after N        stall once, as an instrument whose spray fails, after the live
                             session that brings the count to N or beyond (default: never)
      --pause MS             how long that stall lasts, milliseconds, on top of --interval
                             (default 0)

Interrupted acquisition:
      --crash-after BLOCK    write a running acquisition (status 2) that stops as a crashed
                             writer does: after the spectra, the blocks of one more scan up to
                             BLOCK (none, summary, line or profile), the last session left
                             without its directory; ends with "stopped: PATH with N whole spectra"

Progress (unless --quiet), one line per finished session, flushed at once so that a process
following the file knows what it can read: "running: records written, 0 spectra", then
"running: N spectra" after each live session, and at the end "finished: PATH with N spectra".

Other:
      --force                replace an existing analysis.zel
  -q, --quiet                print nothing but errors
  -h, --help                 show this text
      --version              print the version and exit

Exit status: 0 when the analysis was written, 1 when writing failed, 2 for a bad command line.
)";
}

}  // namespace ZENIT::ZELGEN
