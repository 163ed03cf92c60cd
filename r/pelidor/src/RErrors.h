#pragma once

#include <Rcpp.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "access/RIXOExceptions.h"
#include "query/QueryError.h"

namespace ZENIT::RPKG {

// A path that holds no analysis, said in the words the command line uses for it.
class CRefusedPathError : public std::runtime_error {
public:
  CRefusedPathError(const std::string& strReason, std::string strPath)
      : std::runtime_error(strReason), m_strPath(std::move(strPath)) {}
  const std::string& GetPath() const noexcept { return m_strPath; }

private:
  std::string m_strPath;
};

// An analysis used after close().
class CClosedError : public std::runtime_error {
public:
  CClosedError() : std::runtime_error("the analysis is closed") {}
};

// Raises the R condition of the given class (a subclass of pelidor_error) through the package's
// own R function, so the condition carries the path and the access layer's kind. The call
// unwinds the C++ frames before R's error jumps past them (Rcpp's unwind protection).
[[noreturn]] void SignalError(const char* pszClass, const std::string& strMessage, const std::string& strPath, int nKind);

// Runs fn and turns what the layers below throw into classed R conditions: the access layer's
// three kinds, a refused path, a wrong argument of the query library, a closed analysis. The
// strings are copied out of the exception before it is signalled, so nothing of C++ is left
// to be unwound by R.
template <class TFunction>
auto Guarded(TFunction&& fn) -> decltype(fn()) {
  using namespace CORVANEACCESS;
  const char* pszClass = "pelidor_error";
  std::string strMessage, strPath;
  int nKind = NA_INTEGER;
  try {
    return fn();
  } catch (const RIXONoAnalysisException& e) {
    pszClass = "pelidor_not_found";
    strMessage = e.GetErrorMessage();
    strPath = e.GetAnalysisPath();
    nKind = e.GetErrorKind();
  } catch (const RIXOAnalysisCorruptException& e) {
    pszClass = "pelidor_corrupt";
    strMessage = e.GetErrorMessage();
    strPath = e.GetAnalysisPath();
    nKind = e.GetErrorKind();
  } catch (const RIXOBaseException& e) {
    pszClass = "pelidor_unexpected";
    strMessage = e.GetErrorMessage();
    strPath = e.GetAnalysisPath();
    nKind = e.GetErrorKind();
  } catch (const CRefusedPathError& e) {
    pszClass = "pelidor_not_found";
    strMessage = e.what();
    strPath = e.GetPath();
    nKind = 0;
  } catch (const CClosedError& e) {
    pszClass = "pelidor_closed";
    strMessage = e.what();
  } catch (const QUERY::CQueryError& e) {
    pszClass = "pelidor_invalid_argument";
    strMessage = e.what();
  } catch (const std::out_of_range& e) {
    pszClass = "pelidor_invalid_argument";
    strMessage = e.what();
  } catch (const Rcpp::LongjumpException&) {
    throw;  // an R error raised inside: Rcpp resumes it
  } catch (const Rcpp::exception&) {
    throw;
  } catch (const std::exception& e) {
    strMessage = e.what();
  }
  SignalError(pszClass, strMessage, strPath, nKind);
}

}  // namespace ZENIT::RPKG
