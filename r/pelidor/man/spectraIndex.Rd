\name{spectraIndex}
\alias{spectraIndex}
\alias{spectraInfo}
\alias{readPolarity}
\alias{precursorList}
\title{The spectrum index as a data frame}
\description{
  One row per spectrum. \code{spectraIndex} also sums each spectrum's arrays
  (total ion current, base peak), so it reads every spectrum; \code{spectraInfo}
  gives what the file records without reading any array, which is what
  \code{MsBackendPelidor} keeps in memory.
}
\usage{
spectraIndex(x, profile = FALSE)
spectraInfo(x, polarity = TRUE)
readPolarity(x, i = NULL)
precursorList(x, i = NULL)
}
\arguments{
  \item{x}{an analysis from \code{\link{openAnalysis}} or the path of one.}
  \item{profile}{\code{FALSE} for the figures of the line spectra (peak lists),
    \code{TRUE} for those of the profile spectra.}
  \item{polarity}{\code{TRUE} to add the column \code{polarity}. The files
    keep it in each spectrum's parameters, so it costs a read of every
    spectrum's peak list; \code{FALSE} leaves it out (\code{readPolarity}
    reads it for the spectra asked).}
  \item{i}{spectrum indices (from 1); \code{NULL} for all.}
}
\value{
  \code{spectraIndex}: a data frame with columns \code{index} (from 1),
  \code{scan} (the scan number, mzML's \code{scan=N}, equal to the index),
  \code{msLevel} (1 for full scans), \code{rtime} (seconds),
  \code{precursorMz} (the last precursor, the one the spectrum's ions were
  isolated at; \code{NA} for full scans), \code{precursorCharge} (\code{NA}: the
  files record no charge), \code{tic}, \code{basePeakMz},
  \code{basePeakIntensity} (\code{NA} without points), \code{hasLine} and
  \code{hasProfile}.

  \code{spectraInfo}: \code{index}, \code{msLevel}, \code{rtime},
  \code{precursorMz} and \code{polarity} (1 positive, 0 negative, -1 not
  recorded; only with \code{polarity = TRUE}).

  \code{readPolarity}: an integer vector, the polarity of each spectrum of
  \code{i} in that order (1, 0 or -1 as above).

  \code{precursorList}: a list of numeric vectors, every precursor of each
  spectrum in stored order (an MS3 spectrum has two).
}
\examples{
path <- system.file("extdata", "golden", "modern.d", package = "pelidor")
spectraIndex(path)
spectraInfo(path)
readPolarity(path, 1:3)
precursorList(path, 3)
}
