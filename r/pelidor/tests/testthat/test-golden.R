# Every golden analysis read through R equals the dump the command line must print: every array
# bit for bit, every field R gives.
num <- function(v) vapply(v, as.numeric, numeric(1L))

test_that("every golden analysis equals its expected dump", {
    skip_if_not_installed("jsonlite")
    for (name in goldenNames) {
        exp <- expected(name)
        a <- openAnalysis(golden(name))
        # A record the file lacks leaves its field NA, said in a warning.
        if (is.null(exp$analysis$method)) expect_warning(h <- analysisHeader(a), "method", class = "pelidor_warning")
        else expect_no_warning(h <- analysisHeader(a))
        expect_identical(h$name, exp$analysis$name, label = name)
        expect_identical(h$operator, exp$analysis$operator, label = name)
        expect_identical(h$sample, exp$analysis$sample, label = name)
        expect_identical(h$method, if (is.null(exp$analysis$method)) NA_character_ else exp$analysis$method,
                         label = name)
        # The access layer's time is the stored seconds shifted by the stored zone.
        expect_equal(as.numeric(h$acquired) + h$zone * 60, exp$analysis$acquisition_time, label = name)
        expect_identical(length(a), as.integer(exp$spectrum_count), label = name)
        expect_identical(h$msLevels, sort(unique(vapply(exp$spectra, function(s) s$msms_level + 1L, integer(1L)))))

        idx <- spectraIndex(a)
        line <- readPeaks(a)
        profile <- readPeaks(a, profile = TRUE)
        prec <- precursorList(a)
        for (k in seq_along(exp$spectra)) {
            s <- exp$spectra[[k]]
            what <- paste(name, "spectrum", k)
            expect_identical(idx$index[k], as.integer(s$index), label = what)
            expect_identical(idx$msLevel[k], as.integer(s$msms_level + 1L), label = what)
            expect_equal(idx$rtime[k], s$retention_time, tolerance = 1e-12, label = what)
            expect_identical(prec[[k]], num(s$precursors), label = what)
            expect_identical(idx$precursorMz[k],
                             if (length(s$precursors)) num(s$precursors)[length(s$precursors)] else NA_real_)
            expect_identical(idx$hasLine[k], !is.null(s$line), label = what)
            expect_identical(idx$hasProfile[k], !is.null(s$profile), label = what)
            for (kind in c("line", "profile")) {
                got <- if (kind == "line") line[[k]] else profile[[k]]
                want <- s[[kind]]
                expect_identical(colnames(got), c("mz", "intensity"))
                expect_identical(got[, "mz"], if (is.null(want)) numeric() else num(want$mz), label = paste(what, kind))
                expect_identical(got[, "intensity"], if (is.null(want)) numeric() else num(want$intensity),
                                 label = paste(what, kind))
            }
            # One spectrum read alone (through the open analysis) equals the same read in a batch.
            expect_identical(readPeaks(a, k), line[[k]], label = what)
        }
        closeAnalysis(a)
    }
})

test_that("the index sums each spectrum's arrays of the kind asked", {
    a <- openAnalysis(golden("modern.d"))
    for (profile in c(FALSE, TRUE)) {
        idx <- spectraIndex(a, profile = profile)
        pk <- readPeaks(a, profile = profile)
        expect_identical(idx$tic, vapply(pk, function(p) sum(p[, 2L]), numeric(1L)))
        empty <- vapply(pk, nrow, integer(1L)) == 0L
        expect_true(all(is.na(idx$basePeakMz[empty])))
        top <- vapply(pk[!empty], function(p) p[which.max(p[, 2L]), 1L], numeric(1L))
        expect_identical(idx$basePeakMz[!empty], top)
    }
})

test_that("peaks takes one spectrum, many, in any order, and refuses an index it lacks", {
    a <- openAnalysis(golden("modern.d"))
    all <- readPeaks(a)
    expect_true(is.matrix(readPeaks(a, 2)))
    expect_identical(readPeaks(a, c(6, 1, 6)), all[c(6, 1, 6)])
    expect_identical(readPeaks(a, integer()), list())
    for (bad in list(0, 7, -1)) expect_error(readPeaks(a, bad), class = "pelidor_invalid_argument")
    expect_error(readPeaks(a, NA), "whole spectrum indices")
    closeAnalysis(a)
    expect_error(readPeaks(a, 1), class = "pelidor_closed")
    expect_output(print(a), "closed")
})
