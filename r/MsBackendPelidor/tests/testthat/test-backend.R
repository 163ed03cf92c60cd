golden <- function(name) system.file("extdata", "golden", name, package = "pelidor", mustWork = TRUE)
files <- normalizePath(golden(c("modern.d", "legacy", "zerorun.d")))

test_that("the backend reads every spectrum of every analysis as pelidor does", {
    for (profile in c(FALSE, TRUE)) {
        be <- backendInitialize(MsBackendPelidor(), files = files, profile = profile)
        want <- unlist(lapply(files, function(f) pelidor::readPeaks(f, profile = profile)), recursive = FALSE)
        expect_identical(peaksData(be), want)
        expect_identical(as.list(mz(be)), lapply(want, function(p) p[, "mz"]))
        expect_identical(lengths(be), vapply(want, nrow, integer(1L)))
        info <- do.call(rbind, lapply(files, pelidor::spectraInfo))
        expect_identical(msLevel(be), info$msLevel)
        expect_identical(rtime(be), info$rtime)
        expect_identical(precursorMz(be), info$precursorMz)
        expect_identical(scanIndex(be), info$index)
        expect_identical(dataStorage(be), rep(files, vapply(files, function(f) length(pelidor::openAnalysis(f)), 1L)))
        expect_identical(centroided(be), rep(!profile, length(be)))
        # Subsets read only their own spectra, in their order, across files.
        i <- c(length(be), 1L, 7L, 7L)
        expect_identical(peaksData(be[i]), want[i])
    }
})

test_that("Spectra works over the backend: construction, filters, peaks on demand", {
    sps <- Spectra::Spectra(files, source = MsBackendPelidor())
    expect_s4_class(sps@backend, "MsBackendPelidor")
    ms2 <- Spectra::filterMsLevel(sps, 2L)
    expect_true(all(Spectra::msLevel(ms2) == 2L))
    expect_identical(Spectra::peaksData(ms2)[[1L]], pelidor::readPeaks(files[1L], 2L))
    early <- Spectra::filterRt(sps, c(0, 105))
    expect_true(all(Spectra::rtime(early) <= 105))
    expect_identical(length(Spectra::filterDataOrigin(sps, files[2L])), 3L)
    tic <- Spectra::ionCount(sps)
    expect_identical(tic[1:6], pelidor::spectraIndex(files[1L])$tic)
})

test_that("the backend is read-only and keeps no peaks in memory", {
    be <- backendInitialize(MsBackendPelidor(), files = files[1L])
    expect_true(isReadOnly(be))
    expect_error(mz(be) <- mz(be), "read-only")
    expect_error(be$dataStorage <- "elsewhere", "read-only")
    expect_false(any(c("mz", "intensity") %in% colnames(be@spectraData)))
    be$note <- "kept"
    expect_identical(be$note, rep("kept", length(be)))
})

test_that("bad files are pelidor's classed errors naming the file", {
    missing <- file.path(tempdir(), "absent.d")
    expect_error(backendInitialize(MsBackendPelidor(), files = c(files[1L], missing)),
                 "absent.d", class = "pelidor_not_found")
    expect_error(backendInitialize(MsBackendPelidor()), "files names")
    expect_error(backendInitialize(MsBackendPelidor(), files = files, profile = NA), "profile")
})

test_that("polarity is what pelidor dump says each spectrum's parameters record", {
    # The golden analyses record no polarity; zelgen's analyses alternate it. The test command
    # names both programs (PELIDOR_CLI, PELIDOR_ZELGEN).
    cli <- Sys.getenv("PELIDOR_CLI")
    zelgen <- Sys.getenv("PELIDOR_ZELGEN")
    skip_if(cli == "" || zelgen == "", "PELIDOR_CLI or PELIDOR_ZELGEN names no program")
    path <- file.path(tempfile("pelidor-"), "polarity.d")
    dir.create(dirname(path))
    expect_identical(system2(zelgen, c("--quiet", "-n", "12", "--points", "50", path)), 0L)
    dump <- jsonlite::fromJSON(paste(system2(cli, c("dump", path), stdout = TRUE), collapse = "\n"),
                               simplifyVector = FALSE)
    want <- vapply(dump$spectra, function(s) {
        p <- Filter(function(p) p$name == "Ion Polarity", s$parameters)
        if (!length(p)) -1L else c(Positive = 1L, Negative = 0L)[[p[[1L]]$value]]
    }, integer(1L))
    expect_true(all(c(0L, 1L) %in% want))
    be <- backendInitialize(MsBackendPelidor(), files = path)
    expect_identical(polarity(be), want)
    expect_identical(polarity(filterPolarity(Spectra::Spectra(be), 0L)), rep(0L, sum(want == 0L)))
})

test_that("polarity read on demand is the eager index's, after subsetting, until a user sets it", {
    # zelgen's analysis alternates polarity, the golden ones record none (-1): the backend
    # mixes both, so a value put back in the wrong file or order shows.
    zelgen <- Sys.getenv("PELIDOR_ZELGEN")
    skip_if(zelgen == "", "PELIDOR_ZELGEN names no program")
    path <- file.path(tempfile("pelidor-"), "polarity.d")
    dir.create(dirname(path))
    expect_identical(system2(zelgen, c("--quiet", "-n", "9", "--points", "20", path)), 0L)
    fls <- c(files[1L], normalizePath(path), files[2L])
    eager <- unlist(lapply(fls, function(f) pelidor::spectraInfo(f, polarity = TRUE)$polarity))
    expect_true(all(c(-1L, 0L, 1L) %in% eager))
    be <- backendInitialize(MsBackendPelidor(), files = fls)
    # Not read when the backend is made.
    expect_false("polarity" %in% colnames(be@spectraData))
    expect_true("polarity" %in% spectraVariables(be))
    expect_identical(polarity(be), eager)
    expect_identical(be$polarity, eager)
    expect_identical(spectraData(be, c("rtime", "polarity"))$polarity, eager)
    expect_identical(spectraData(be)$polarity, eager)
    i <- c(length(be), 8L, 1L, 8L, 10L)
    expect_identical(polarity(be[i]), eager[i])
    expect_identical(polarity(be[i][2:4]), eager[i][2:4])
    sps <- Spectra::Spectra(be)
    expect_identical(Spectra::polarity(sps[rev(seq_along(sps))]), rev(eager))
    expect_identical(Spectra::scanIndex(Spectra::filterPolarity(sps, 1L)),
                     scanIndex(be)[eager == 1L])
    # A polarity set by the user wins, for the whole backend and for its subsets.
    set <- be
    polarity(set) <- rep(1L, length(set))
    expect_identical(polarity(set[i]), rep(1L, length(i)))
    set$polarity <- 0L
    expect_identical(polarity(set), rep(0L, length(set)))
    expect_identical(spectraData(set[i], "polarity")$polarity, rep(0L, length(i)))
    # Merged with a backend that keeps reading it, each part keeps its values; dropped, it is NA
    # as on any backend.
    merged <- backendMerge(set[1:3], be[i])
    expect_identical(polarity(merged), c(0L, 0L, 0L, eager[i]))
    expect_identical(polarity(backendMerge(be[i], be[1:2])), c(eager[i], eager[1:2]))
    expect_identical(polarity(c(Spectra::Spectra(be[i]), Spectra::Spectra(set[1:2]))), c(eager[i], 0L, 0L))
    kept <- selectSpectraVariables(be, setdiff(spectraVariables(be), "polarity"))
    expect_true(all(is.na(polarity(kept))))
    expect_identical(polarity(selectSpectraVariables(be, spectraVariables(be))[i]), eager[i])
})

test_that("no pelidor function is masked by a generic of the packages Spectra attaches", {
    # A user of the backend has pelidor and Spectra (with ProtGenerics) attached at once; a
    # function of pelidor's named like one of their generics would stop with "unable to find an
    # inherited method" in exactly that session.
    attached <- unlist(lapply(c("Spectra", "ProtGenerics", "BiocGenerics", "S4Vectors"), getNamespaceExports))
    expect_identical(intersect(getNamespaceExports("pelidor"), attached), character(0))
})
