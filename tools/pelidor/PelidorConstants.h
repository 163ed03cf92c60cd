#pragma once
// Exit statuses, option names and fixed texts of the pelidor command line.

namespace ZENIT::PELIDOR {

inline constexpr const char* PROGRAM_NAME = "pelidor";

// Exit statuses. Verify distinguishes a clean analysis, a damaged one that can still be read and
// one that cannot be opened; the other commands use success, failure and cannot-open alike.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;      // also: verify found damage but the analysis reads
inline constexpr int EXIT_CANNOT_OPEN = 2;
inline constexpr int EXIT_USAGE = 64;      // the command line could not be understood

inline constexpr const char* OPTION_HELP = "--help";
inline constexpr const char* OPTION_HELP_SHORT = "-h";
inline constexpr const char* OPTION_VERSION = "--version";
inline constexpr const char* OPTION_NO_ARRAYS = "--no-arrays";
inline constexpr const char* OPTION_VARIABLES = "--variables";
inline constexpr const char* OPTION_THREADS = "--threads";
inline constexpr const char* OPTION_PROFILE = "--profile";

}  // namespace ZENIT::PELIDOR
