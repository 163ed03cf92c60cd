\name{verifyAnalysis}
\alias{verifyAnalysis}
\title{Check an analysis file}
\description{
  Checks every checksum of the analysis file (header, sessions, directories,
  every block), then whether the reader still opens it, as
  \command{pelidor verify} does.
}
\usage{
verifyAnalysis(path)
}
\arguments{
  \item{path}{the analysis directory.}
}
\value{
  A list: \code{path}, \code{file}, \code{verdict} (\code{"clean"},
  \code{"damaged"} when the reader gets past the damage, or
  \code{"unreadable"}), \code{problems} (one line per damaged part, empty when
  clean), \code{sessions}, \code{blocks}, \code{spectra} (\code{NA} when it
  cannot be opened) and \code{ok} (\code{TRUE} when clean).
}
\examples{
path <- system.file("extdata", "golden", "modern.d", package = "pelidor")
verifyAnalysis(path)$verdict
}
