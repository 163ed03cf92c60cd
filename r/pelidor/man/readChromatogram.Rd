\name{readChromatogram}
\alias{readChromatogram}
\alias{xic}
\title{Chromatograms and extracted-ion chromatograms}
\description{
  \code{readChromatogram} gives the total ion current and base peak chromatograms
  of the selected spectra; \code{xic} the extracted-ion chromatograms of many
  targets in one pass over the analysis. Both are the query library's, the same
  as \command{pelidor chromatogram} and \command{pelidor xic}.
}
\usage{
readChromatogram(x, msLevel = NULL, scans = NULL, rt = NULL, profile = FALSE,
                 threads = 0L)
xic(x, mz = NULL, tol = "10ppm", rt = NULL, msLevel = NULL, name = NULL,
    targets = NULL, aggregate = c("sum", "max"), scans = NULL,
    profile = FALSE, threads = 0L)
}
\arguments{
  \item{x}{an analysis from \code{\link{openAnalysis}} or the path of one.}
  \item{msLevel}{MS levels of the spectra to read (1 for full scans); for
    \code{xic}, without it each target reads the full scans.}
  \item{scans}{scan numbers (from 1) of the spectra to read.}
  \item{rt}{for \code{readChromatogram}, \code{c(start, end)} in seconds of the
    spectra to read; for \code{xic}, the time window of every target given by
    \code{mz}. \code{NA} leaves an end open.}
  \item{profile}{\code{TRUE} to read the profile spectra instead of the line
    spectra.}
  \item{threads}{decoding threads, 0 for one per core; results are the same
    for any number.}
  \item{mz}{target m/z values.}
  \item{tol}{the tolerance as text, \code{"10ppm"} or \code{"0.02da"}: of every
    target given by \code{mz}, or the default of \code{targets}.}
  \item{name}{names of the targets given by \code{mz}; by default the m/z.}
  \item{targets}{instead of \code{mz}, a data frame with the column \code{mz}
    and any of \code{tol}, \code{rt_start}, \code{rt_end}, \code{ms_level},
    \code{name} (\code{NA}: the default), or the path of a targets file (TSV or
    JSON) as \command{pelidor xic --targets} reads it.}
  \item{aggregate}{\code{"sum"} of the intensities within the tolerance, or
    their \code{"max"}.}
}
\value{
  \code{readChromatogram}: a data frame with a row per selected spectrum:
  \code{index}, \code{scan}, \code{rtime} (seconds), \code{tic}, \code{bpc}. A
  spectrum without data of the kind read counts 0.

  \code{xic}: a long data frame with a row per target and spectrum:
  \code{name}, \code{mz}, \code{index}, \code{scan}, \code{rtime},
  \code{intensity}; the targets in the order given.
}
\examples{
path <- system.file("extdata", "golden", "modern.d", package = "pelidor")
readChromatogram(path)
readChromatogram(path, msLevel = 2)
xic(path, mz = c(300, 341.37), tol = "10ppm")
xic(path, targets = data.frame(mz = 341.37, tol = "0.5da", ms_level = 2L))
}
