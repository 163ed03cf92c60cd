# Chromatograms and XICs equal what `pelidor chromatogram` / `pelidor xic` write for the same
# question; the command is found through PELIDOR_CLI (the test command sets it).
cli <- function(...) {
    exe <- Sys.getenv("PELIDOR_CLI")
    out <- system2(exe, c(...), stdout = TRUE)
    jsonlite::fromJSON(paste(out, collapse = "\n"), simplifyVector = TRUE)
}

test_that("chromatograms equal pelidor chromatogram", {
    skip_if(Sys.getenv("PELIDOR_CLI") == "", "PELIDOR_CLI names no pelidor program")
    cases <- list(
        list(args = character(), r = list()),
        list(args = c("--profile"), r = list(profile = TRUE)),
        list(args = c("--ms-level", "2-"), r = list(msLevel = 2:4)),
        list(args = c("--scans", "2-4"), r = list(scans = 2:4)),
        list(args = c("--rt", "101-274890"), r = list(rt = c(101, 274890))))
    for (name in goldenNames) for (case in cases) {
        got <- do.call(readChromatogram, c(list(golden(name)), case$r))
        for (kind in c("tic", "bpc")) {
            want <- cli("chromatogram", golden(name), paste0("--", kind), "--format", "json", case$args)
            what <- paste(name, kind, paste(case$args, collapse = " "))
            expect_identical(got$scan, as.integer(want$scan), label = what)
            expect_equal(got$rtime, as.numeric(want$retention_time), tolerance = 1e-12, label = what)
            expect_identical(got[[kind]], as.numeric(want$intensity), label = what)
        }
    }
})

test_that("XICs of many targets equal pelidor xic", {
    skip_if(Sys.getenv("PELIDOR_CLI") == "", "PELIDOR_CLI names no pelidor program")
    mz <- c(300, 341.37, 424.11, 622.03, 100.2)
    cases <- list(
        list(args = c("--tol", "10ppm"), r = list(tol = "10ppm")),
        list(args = c("--tol", "0.5da", "--max"), r = list(tol = "0.5da", aggregate = "max")),
        list(args = c("--tol", "0.02da", "--profile"), r = list(tol = "0.02da", profile = TRUE)),
        list(args = c("--tol", "1da", "--ms-level", "2"), r = list(tol = "1da", msLevel = 2)))
    for (name in goldenNames) for (case in cases) {
        got <- do.call(xic, c(list(golden(name), mz = mz), case$r))
        want <- cli("xic", golden(name), as.vector(rbind("--mz", format(mz))), "--format", "json", case$args)$traces
        what <- paste(name, paste(case$args, collapse = " "))
        # A trace without spectra has no rows in the long table.
        expect_identical(unique(got$name), want$target[lengths(want$scan) > 0L], label = what)
        for (t in seq_along(want$target)) {
            g <- got[got$name == want$target[t], ]
            expect_identical(g$scan, as.integer(want$scan[[t]]), label = what)
            expect_identical(g$intensity, as.numeric(want$intensity[[t]]), label = what)
        }
    }
})

test_that("a targets data.frame gives each target its own tolerance, window and level", {
    a <- golden("modern.d")
    t <- data.frame(mz = c(341.37, 341.37, 622.03), tol = c("10ppm", "1da", NA),
                    rt_start = c(NA, 0, NA), rt_end = c(NA, 200, NA), ms_level = c(NA, 2L, 2L),
                    name = c("narrow", "wide", "precursor"))
    x <- xic(a, targets = t, tol = "0.1da")
    expect_identical(unique(x$name), c("narrow", "wide", "precursor"))
    expect_true(all(x$rtime[x$name == "wide"] <= 200))
    idx <- spectraIndex(a)
    expect_identical(x$scan[x$name == "wide"], idx$scan[idx$msLevel == 2 & idx$rtime <= 200])
})

test_that("wrong query arguments are classed errors naming the value", {
    a <- golden("modern.d")
    expect_error(xic(a, mz = 300, tol = "10 parsecs"), class = "pelidor_invalid_argument")
    expect_error(xic(a, mz = 300, tol = NULL), "no tolerance", class = "pelidor_invalid_argument")
    expect_error(readChromatogram(a, msLevel = 0), class = "pelidor_invalid_argument")
    expect_error(xic(a, mz = "300"), "mz holds")
    expect_identical(nrow(readChromatogram(a, scans = 100)), 0L)
})

test_that("verify gives the verdict and the problems", {
    expect_identical(verifyAnalysis(golden("modern.d"))[c("verdict", "problems", "ok")],
                     list(verdict = "clean", problems = character(), ok = TRUE))
    bad <- copyGolden()
    f <- file.path(bad, "analysis.zel")
    bytes <- readBin(f, "raw", file.size(f))
    bytes[length(bytes) %/% 2L] <- xor(bytes[length(bytes) %/% 2L], as.raw(0xff))
    writeBin(bytes, f)
    v <- verifyAnalysis(bad)
    expect_false(v$ok)
    expect_true(v$verdict %in% c("damaged", "unreadable"))
    expect_gt(length(v$problems), 0L)
})

test_that("readPolarity gives the index's polarity of the spectra asked, in their order", {
    # zelgen's analyses alternate polarity (the golden ones record none), so order shows.
    zelgen <- Sys.getenv("PELIDOR_ZELGEN")
    skip_if(zelgen == "", "PELIDOR_ZELGEN names no program")
    path <- file.path(tempfile("pelidor-"), "polarity.d")
    dir.create(dirname(path))
    expect_identical(system2(zelgen, c("--quiet", "-n", "7", "--points", "10", path)), 0L)
    info <- spectraInfo(path)
    expect_true(all(c(0L, 1L) %in% info$polarity))
    expect_identical(spectraInfo(path, polarity = FALSE), info[, names(info) != "polarity"])
    a <- openAnalysis(path)
    on.exit(closeAnalysis(a))
    expect_identical(readPolarity(a), info$polarity)
    i <- c(7L, 2L, 2L, 1L)
    expect_identical(readPolarity(a, i), info$polarity[i])
    expect_identical(readPolarity(a, integer()), integer())
    expect_identical(readPolarity(golden("modern.d"), 1:2), c(-1L, -1L))
    expect_error(readPolarity(a, 8L), "out of range")
    expect_error(readPolarity(a, NA_integer_), "whole spectrum indices")
    expect_error(spectraInfo(a, polarity = NA), "TRUE or FALSE")
})
