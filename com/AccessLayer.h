#pragma once
// The access layer as the automation objects see it. The access objects are shared: every
// automation object that reads through one holds a share, so an object a client still holds
// keeps reading correct data after the objects that made it are gone. The shares only point
// down (analysis <- spectra), never back up to an automation object, so there is no cycle.

#include <memory>
#include <string>

#include "access/AccessInterfaces.h"

using AnalysisAccessPtr = std::shared_ptr<ZENIT::CORVANEACCESS::IAnalysis>;
using SpectraAccessPtr = std::shared_ptr<ZENIT::CORVANEACCESS::ISpectra>;

// Opens the analysis at the given path; throws the access layer's exceptions. Null when the
// access layer delivered no object.
AnalysisAccessPtr OpenAnalysisAccess(const std::string& strPath);

// A new spectra object of the analysis; it keeps the analysis alive until it is released.
// Null when the access layer delivered none; throws the access layer's exceptions.
SpectraAccessPtr OpenSpectraAccess(const AnalysisAccessPtr& pAnalysis);
