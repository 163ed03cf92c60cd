# Bad input gives a classed R error naming the file, never a crash: each case runs in a child R,
# so a crash shows as that child's exit status instead of ending the tests.
childOpen <- function(path) {
    code <- sprintf(paste0(
        'library(pelidor); r <- tryCatch({a <- openAnalysis(%s); invisible(spectraIndex(a)); ',
        'invisible(readPeaks(a)); invisible(readPeaks(a, profile = TRUE)); "opened"}, ',
        'pelidor_error = function(e) paste(c(class(e)[1L], conditionMessage(e)), collapse = "\\t")); ',
        'cat(r, "\\n", sep = "")'), deparse(path))
    out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)),
                                    stdout = TRUE, stderr = TRUE))
    list(status = attr(out, "status"), out = paste(out, collapse = "\n"))
}

damage <- function(kind) {
    path <- copyGolden()
    f <- file.path(path, "analysis.zel")
    bytes <- readBin(f, "raw", file.size(f))
    n <- length(bytes)
    if (kind == "empty folder") {
        unlink(f)
    } else if (kind == "truncated file") {
        writeBin(bytes[seq_len(n %/% 3L)], f)
    } else if (kind == "damaged file") {
        at <- seq(16L, n, by = 97L)  # every block and directory gets some
        bytes[at] <- xor(bytes[at], as.raw(0x5a))
        writeBin(bytes, f)
    } else if (kind == "empty file") {
        writeBin(raw(), f)
    }
    path
}

test_that("bad input gives a classed error naming the file, in a child R that survives", {
    cases <- list(
        list(kind = "missing path", path = file.path(tempdir(), "no-such-analysis.d"), class = "pelidor_not_found"),
        list(kind = "empty folder", class = "pelidor_not_found"),
        list(kind = "empty file", class = "pelidor_corrupt"),
        list(kind = "truncated file", class = "pelidor_corrupt"),
        list(kind = "damaged file", class = "pelidor_corrupt"))
    for (case in cases) {
        path <- if (is.null(case$path)) damage(case$kind) else case$path
        res <- childOpen(path)
        expect_null(res$status, label = paste(case$kind, "exit status"))
        fields <- strsplit(res$out, "\t", fixed = TRUE)[[1L]]
        expect_identical(fields[1L], case$class, label = paste(case$kind, ":", res$out))
        expect_true(grepl(basename(path), res$out, fixed = TRUE), label = paste(case$kind, "names", path))
    }
})

test_that("the condition carries the path and one handler takes every class", {
    missing <- file.path(tempdir(), "gone.d")
    e <- tryCatch(openAnalysis(missing), pelidor_error = function(e) e)
    expect_s3_class(e, "pelidor_not_found")
    expect_identical(e$path, missing)
    expect_error(openAnalysis(c("a", "b")), "one character string")
})
