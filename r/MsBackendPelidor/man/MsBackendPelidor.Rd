\name{MsBackendPelidor}
\alias{MsBackendPelidor}
\alias{MsBackendPelidor-class}
\alias{backendInitialize,MsBackendPelidor-method}
\alias{backendMerge,MsBackendPelidor-method}
\alias{peaksData,MsBackendPelidor-method}
\alias{polarity,MsBackendPelidor-method}
\alias{selectSpectraVariables,MsBackendPelidor-method}
\alias{mz,MsBackendPelidor-method}
\alias{intensity,MsBackendPelidor-method}
\alias{mz<-,MsBackendPelidor-method}
\alias{intensity<-,MsBackendPelidor-method}
\alias{lengths,MsBackendPelidor-method}
\alias{isEmpty,MsBackendPelidor-method}
\alias{ionCount,MsBackendPelidor-method}
\alias{spectraData,MsBackendPelidor-method}
\alias{spectraData<-,MsBackendPelidor-method}
\alias{$<-,MsBackendPelidor-method}
\alias{show,MsBackendPelidor-method}
\title{A Spectra backend over ion trap analyses}
\description{
  \code{MsBackendPelidor} is a read-only \code{\link[Spectra]{MsBackend}} over
  one or many analyses (directories holding \file{analysis.zel}), read by the
  \pkg{pelidor} package. Only the spectrum index is kept in memory; the peaks
  are read from the files whenever they are asked for, the spectra of one
  analysis decoded together on every core, as \code{MsBackendMzR} does for
  mzML files.
}
\usage{
MsBackendPelidor()

\S4method{backendInitialize}{MsBackendPelidor}(object, files, profile = FALSE, ...,
    BPPARAM = SerialParam())
}
\arguments{
  \item{object}{a \code{MsBackendPelidor}.}
  \item{files}{the paths of the analyses.}
  \item{profile}{\code{FALSE} (the default) for the line spectra (peak lists),
    \code{TRUE} for the profile spectra.}
  \item{...}{ignored.}
  \item{BPPARAM}{how the analyses' indices are read in parallel (one analysis
    per task), see \code{\link[BiocParallel]{bplapply}}.}
}
\details{
  The spectra variables: \code{msLevel}, \code{rtime} (seconds),
  \code{acquisitionNum} and \code{scanIndex} (the spectrum's number in its
  analysis, from 1), \code{dataStorage} and \code{dataOrigin} (the analysis'
  path), \code{precursorMz} (the last precursor, the one the ions were
  isolated at), \code{polarity} (1, 0, or -1 when not recorded) and
  \code{centroided} (\code{TRUE} for line spectra). The files record no
  precursor charge, precursor intensity, collision energy or isolation window:
  those variables are \code{NA}. Spectra variables may be added with \code{$<-};
  the peaks, \code{dataStorage} and \code{scanIndex} cannot be replaced.
  Backends of line spectra and of profile spectra do not merge.

  Like the peaks, \code{polarity} is read from the files when asked for
  (\code{polarity()}, \code{$polarity}, \code{spectraData()}, filters): the
  files keep it in each spectrum's parameters, which take as long to read as
  the peak lists, so making the backend does not read it. Once set with
  \code{polarity<-} or \code{$<-} the values set are kept instead.

  Failures are the \pkg{pelidor} package's classed conditions
  (\code{pelidor_not_found}, \code{pelidor_corrupt}, ...), which name the file.
}
\value{
  \code{MsBackendPelidor()}: an empty backend; \code{backendInitialize}: the
  backend over the files.
}
\examples{
library(Spectra)
files <- system.file("extdata", "golden", c("modern.d", "zerorun.d"), package = "pelidor")
sps <- Spectra(files, source = MsBackendPelidor())
sps
msLevel(sps)
peaksData(filterMsLevel(sps, 2L))[[1L]]
be <- backendInitialize(MsBackendPelidor(), files = files[1L], profile = TRUE)
lengths(be)
}
