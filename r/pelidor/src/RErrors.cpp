/*
 * Raises a classed R condition by calling .signalError from the pelidor namespace, with the
 * message and path passed as UTF-8 strings.
 */
#include "RErrors.h"

namespace ZENIT::RPKG {

void SignalError(const char* pszClass, const std::string& strMessage, const std::string& strPath, int nKind) {
  Rcpp::Environment ns = Rcpp::Environment::namespace_env("pelidor");
  Rcpp::Function signal = ns[".signalError"];
  Rcpp::String message(strMessage, CE_UTF8);
  // An empty path is passed as a character NA.
  Rcpp::RObject path = strPath.empty() ? Rcpp::RObject(Rcpp::CharacterVector::create(NA_STRING))
                                       : Rcpp::RObject(Rcpp::CharacterVector::create(Rcpp::String(strPath, CE_UTF8)));
  signal(pszClass, message, path, nKind);
  // .signalError always stops; reaching here means R did not raise.
  throw std::logic_error("pelidor: the error could not be signalled");
}

}  // namespace ZENIT::RPKG
