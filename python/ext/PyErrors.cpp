/*
 * Builds the module's exception classes and a nanobind translator that turns C++ exceptions into
 * them. RegisterErrors creates each class once and stores it in a global that the translator
 * reads; the globals start null, so registration must come first. Access-layer exceptions become
 * instances carrying kind and path attributes, and a refused path becomes a NoAnalysisError with
 * the same attributes. Closed analyses, convert usage errors and other runtime errors get a plain
 * message.
 */
#include "python/ext/PyErrors.h"

#include <stdexcept>
#include <string>

#include "access/AccessConstants.h"
#include "access/RIXOExceptions.h"
#include "python/ext/PyAnalysis.h"
#include "export/ConvertCommandLine.h"

namespace nb = nanobind;

namespace ZENIT::PYTHON {

using namespace CORVANEACCESS;

namespace {

// Created once with the module and kept for the life of the interpreter.
PyObject* g_pPelidorError = nullptr;
PyObject* g_pNoAnalysisError = nullptr;
PyObject* g_pAnalysisCorruptError = nullptr;
PyObject* g_pUnexpectedError = nullptr;
PyObject* g_pClosedAnalysisError = nullptr;

// The class is named pelidor.<name> and is also set as a module attribute. A failed creation
// raises the pending Python error.
PyObject* NewClass(nb::module_& m, const char* pszName, const char* pszDoc, PyObject* pBases) {
  const std::string strQualified = std::string("pelidor.") + pszName;
  PyObject* pClass = PyErr_NewExceptionWithDoc(strQualified.c_str(), pszDoc, pBases, nullptr);
  if (pClass == nullptr) throw nb::python_error();
  m.attr(pszName) = nb::handle(pClass);
  return pClass;
}

// Messages name the path as it was given: UTF-8 from Python, anything else shown replaced.
nb::object Text(const std::string& strText) {
  // Invalid bytes become replacement characters rather than raising a decode error inside the
  // translator.
  return nb::steal(PyUnicode_DecodeUTF8(strText.data(), static_cast<Py_ssize_t>(strText.size()), "replace"));
}

void Raise(PyObject* pClass, const RIXOBaseException& e) {
  // The instance is built first and then passed to PyErr_SetObject, so Python receives this object
  // with its attributes rather than a new one made from the message.
  nb::object exception = nb::handle(pClass)(Text(e.GetErrorMessage()));
  exception.attr("kind") = e.GetErrorKind();
  exception.attr("path") = e.GetAnalysisPath().empty() ? nb::none() : Text(e.GetAnalysisPath());
  PyErr_SetObject(pClass, exception.ptr());
}

}  // namespace

void RegisterErrors(nb::module_& m) {
  g_pPelidorError = NewClass(m, "PelidorError", "Base class of the errors Pelidor raises.", nullptr);
  g_pNoAnalysisError =
      NewClass(m, "NoAnalysisError", "The path holds no analysis that can be recognised.", g_pPelidorError);
  g_pAnalysisCorruptError = NewClass(
      m, "AnalysisCorruptError", "The analysis file is there but cannot be read as it should.", g_pPelidorError);
  g_pUnexpectedError = NewClass(m, "UnexpectedError", "Any other failure of the reader.", g_pPelidorError);
  // With two bases, both except PelidorError and except ValueError catch it.
  nb::tuple closedBases = nb::make_tuple(nb::handle(g_pPelidorError), nb::handle(PyExc_ValueError));
  g_pClosedAnalysisError =
      NewClass(m, "ClosedAnalysisError", "An analysis used after it was closed.", closedBases.ptr());

  nb::register_exception_translator([](const std::exception_ptr& p, void*) {
    try {
      // Clauses match top to bottom. The specific access-layer classes come before
      // RIXOBaseException, and CRefusedPathError, a runtime_error, comes before the runtime_error
      // catch-all. Anything matching none leaves this translator for nanobind's others.
      std::rethrow_exception(p);
    } catch (const RIXONoAnalysisException& e) {
      Raise(g_pNoAnalysisError, e);
    } catch (const CRefusedPathError& e) {
      nb::object exception = nb::handle(g_pNoAnalysisError)(Text(e.what()));
      exception.attr("kind") = ERROR_KIND_NO_ANALYSIS;
      exception.attr("path") = Text(e.GetPath());
      PyErr_SetObject(g_pNoAnalysisError, exception.ptr());
    } catch (const RIXOAnalysisCorruptException& e) {
      Raise(g_pAnalysisCorruptError, e);
    } catch (const RIXOBaseException& e) {
      Raise(g_pUnexpectedError, e);
    } catch (const CClosedError& e) {
      PyErr_SetString(g_pClosedAnalysisError, e.what());
    } catch (const EXPORT::CConvertUsageError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::runtime_error& e) {
      // The failures of the layers beside the access layer (variable tables, conversions).
      PyErr_SetString(g_pPelidorError, e.what());
    }
  });
}

}  // namespace ZENIT::PYTHON
