\name{openAnalysis}
\alias{openAnalysis}
\alias{closeAnalysis}
\alias{analysisHeader}
\alias{print.pelidor_analysis}
\alias{length.pelidor_analysis}
\title{Open an analysis and read its header}
\description{
  \code{openAnalysis} opens the analysis in a directory (the folder holding
  \file{analysis.zel}) read-only; \code{analysisHeader} gives its descriptive
  fields. \code{closeAnalysis} releases the file; an analysis that is no longer
  referenced is closed when R collects it.
}
\usage{
openAnalysis(path)
closeAnalysis(x)
analysisHeader(x)
\method{length}{pelidor_analysis}(x)
\method{print}{pelidor_analysis}(x, ...)
}
\arguments{
  \item{path}{the analysis directory, one character string.}
  \item{x}{an analysis from \code{openAnalysis}; \code{analysisHeader} also takes a path.}
  \item{...}{ignored.}
}
\value{
  \code{openAnalysis}: an object of class \code{pelidor_analysis}; \code{length}
  is its number of spectra. \code{analysisHeader}: a list with \code{path},
  \code{name}, \code{operator}, \code{sample}, \code{method}, \code{acquired}
  (the acquisition time as \code{POSIXct} in UTC), \code{zone} (the stored zone
  offset in minutes), \code{spectra} (the count), \code{msLevels} (the MS levels
  present, 1 for full scans) and \code{state} (\code{"running"} while an
  acquisition still writes the analysis, else \code{"finished"}). A field whose
  record the file lacks is \code{NA}, with a warning of class
  \code{pelidor_warning} saying why.
}
\section{Errors}{
  A path that holds no analysis (missing, an empty folder, a file) raises a
  condition of class \code{pelidor_not_found}; an analysis file that cannot be
  read \code{pelidor_corrupt}; any other failure of the reader
  \code{pelidor_unexpected}. Every one is also a \code{pelidor_error} and
  carries the \code{path} and the reader's \code{kind}; the message names the
  file. \code{pelidor_invalid_argument} is a value the functions cannot use
  and \code{pelidor_closed} an analysis used after \code{closeAnalysis}.
}
\examples{
path <- system.file("extdata", "golden", "modern.d", package = "pelidor")
a <- openAnalysis(path)
a
analysisHeader(a)$sample
length(a)
closeAnalysis(a)

tryCatch(openAnalysis(file.path(tempdir(), "missing.d")),
         pelidor_not_found = function(e) conditionMessage(e))
}
