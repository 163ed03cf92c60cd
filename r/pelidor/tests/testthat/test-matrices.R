# Peak matrices large enough to be made from the blocks the workers fill (profiles of 300 points:
# a block from malloc; of 5,000: pages mapped at once, or blocks an earlier read's matrices held,
# kept once R freed them), read on one thread and on two, against
# what `pelidor dump` writes of the same analysis. The test command names both programs
# (PELIDOR_CLI, PELIDOR_ZELGEN).
num <- function(v) vapply(v, as.numeric, numeric(1L))

test_that("matrices of large spectra equal pelidor dump, on any thread count, and behave as R values", {
    cli <- Sys.getenv("PELIDOR_CLI")
    zelgen <- Sys.getenv("PELIDOR_ZELGEN")
    skip_if(cli == "" || zelgen == "", "PELIDOR_CLI or PELIDOR_ZELGEN names no program")
    for (points in c(300L, 5000L)) {
        path <- file.path(tempfile("pelidor-"), "large.d")
        dir.create(dirname(path))
        expect_identical(system2(zelgen, c("--quiet", "-n", "8", "--points", points, path)), 0L)
        dump <- jsonlite::fromJSON(paste(system2(cli, c("dump", path), stdout = TRUE), collapse = "\n"),
                                   simplifyVector = FALSE)
        a <- openAnalysis(path)
        for (kind in c("line", "profile")) {
            want <- lapply(dump$spectra, function(s) {
                d <- s[[kind]]
                if (is.null(d)) numeric() else c(num(d$mz), num(d$intensity))
            })
            for (threads in c(1L, 2L)) {
                what <- sprintf("%d points, %s, %d thread(s)", points, kind, threads)
                got <- readPeaks(a, profile = kind == "profile", threads = threads)
                expect_identical(lapply(got, as.vector), want, label = what)
                expect_identical(unname(vapply(got, ncol, integer(1L))), rep(2L, 8L), label = what)
                expect_identical(colnames(got[[8L]]), c("mz", "intensity"), label = what)
                # A spectrum asked for twice is one value; changing one copy leaves the other.
                twice <- readPeaks(a, c(3, 3, 1), profile = kind == "profile", threads = threads)
                expect_identical(twice, got[c(3, 3, 1)], label = what)
                twice[[1L]][1L, 2L] <- -1
                expect_identical(twice[[2L]], got[[3L]], label = what)
                # The values survive the collector freeing their neighbours, and a round trip
                # through serialization.
                keep <- got[[5L]]
                rm(got, twice)
                gc()
                expect_identical(as.vector(keep), want[[5L]], label = what)
                expect_identical(unserialize(serialize(keep, NULL)), keep, label = what)
                # Read again, partly into the blocks the collector has just given back: every
                # value is this read's, none left from the matrices that held them before.
                again <- readPeaks(a, profile = kind == "profile", threads = threads)
                expect_identical(lapply(again, as.vector), want, label = what)
                expect_identical(again[[5L]], keep, label = what)
            }
        }
        closeAnalysis(a)
    }
})
