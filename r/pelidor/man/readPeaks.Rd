\name{readPeaks}
\alias{readPeaks}
\title{Peak matrices of spectra}
\description{
  The m/z and intensity arrays of one or many spectra as matrices with the
  columns \code{mz} and \code{intensity}, as stored (ascending m/z). Many
  spectra are decoded on every core and come back in the order asked.
}
\usage{
readPeaks(x, i = NULL, profile = FALSE, threads = 0L)
}
\arguments{
  \item{x}{an analysis from \code{\link{openAnalysis}} or the path of one.}
  \item{i}{spectrum indices (from 1, any order, repeats allowed); \code{NULL}
    for every spectrum.}
  \item{profile}{\code{FALSE} for the line spectra (peak lists), \code{TRUE}
    for the profile spectra.}
  \item{threads}{decoding threads for many spectra, 0 for one per core.}
}
\value{
  For a single index a numeric matrix; otherwise a list of them. A spectrum
  without data of the kind asked gives a matrix of no rows. An index the
  analysis lacks is a \code{pelidor_invalid_argument} error.
}
\examples{
path <- system.file("extdata", "golden", "modern.d", package = "pelidor")
a <- openAnalysis(path)
readPeaks(a, 1)
lengths(readPeaks(a, profile = TRUE)) / 2
closeAnalysis(a)
}
