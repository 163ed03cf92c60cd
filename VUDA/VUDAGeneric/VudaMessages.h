#pragma once
// The standard message texts of the analysis data interface. Clients compare against them, so
// the texts are fixed. Constant-initialised arrays, so they are usable during static
// initialisation of any other unit.

namespace ZENIT::VUDA {

inline constexpr char MSG_UNKNOWN_ERROR[] = "unknown error";
inline constexpr char MSG_VUDA_BASE_EXCEPTION[] = "vuda base exception";
inline constexpr char MSG_VUDA_BASE_ERROR[] = "vuda base error";
inline constexpr char MSG_VUDA_FATAL_ERROR[] = "vuda fatal error";
inline constexpr char MSG_VUDA_BASE_WARNING[] = "vuda base warning";
inline constexpr char MSG_NOT_FOUND[] = "not found";
inline constexpr char MSG_NOT_AVAILABLE[] = "not available";
// The message of the variable table's parameter position error.
inline constexpr char MSG_INDEX_INVALID[] = "index is invalid";
// The message of every CVUDAFactoryException.
inline constexpr char MSG_FACTORY_ERROR[] = "factory error";
inline constexpr char MSG_CONTAINER_ERROR[] = "container error";
// The message of every CVUDAFileException.
inline constexpr char MSG_FILE_BASE_EXCEPTION[] = "file base exception";
inline constexpr char MSG_FILE_OPEN_EXCEPTION[] = "file open exception";
inline constexpr char MSG_FILE_READ_EXCEPTION[] = "file read exception";
inline constexpr char MSG_FILE_WRITE_EXCEPTION[] = "file write exception";
inline constexpr char MSG_INVALID_STREAM_BUFFER[] = "invalid stream buffer";
inline constexpr char MSG_CALIBRATION_EXCEPTION[] = "calibration exception";
inline constexpr char MSG_XML_XERCES_SAX_PARSER[] = "xml xerces sax parser";

}  // namespace ZENIT::VUDA
