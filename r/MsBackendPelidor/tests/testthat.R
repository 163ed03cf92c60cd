library(testthat)
library(MsBackendPelidor)

golden <- function(name) system.file("extdata", "golden", name, package = "pelidor", mustWork = TRUE)
files <- golden(c("modern.d", "legacy", "zerorun.d", "nomethod.d"))

# Spectra's own compliance suite, as its authors wrote it, on backends over several golden
# analyses: line spectra of all four, their profile spectra, and one analysis alone. Its isEmpty
# test holds only for a backend without empty spectra (it compares isEmpty(be) with
# lengths(isEmpty(be)) == 0, which is FALSE everywhere), so the spectra without data of the kind
# read are left out; test-backend.R reads those.
suite <- system.file("test_backends", "test_MsBackend", package = "Spectra")
withData <- function(be) be[!isEmpty(be)]
for (be in list(withData(backendInitialize(MsBackendPelidor(), files = files)),
                withData(backendInitialize(MsBackendPelidor(), files = files[1:3], profile = TRUE)),
                withData(backendInitialize(MsBackendPelidor(), files = files[2L]))))
    test_dir(suite, stop_on_failure = TRUE)

test_check("MsBackendPelidor")
