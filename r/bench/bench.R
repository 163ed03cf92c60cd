# Benchmarks of MsBackendPelidor beside their floors, measured in the same run:
#  1. peaksData() of every spectrum of a Spectra object over the backend, as users call it (Spectra
#     asks the backend for the list and wraps it in a SimpleList), vs the C++ access layer reading
#     the same arrays spectrum by spectrum (in-process, no R objects made), line and profile, on
#     zelgen's 5,000 x 20,000-point analysis; goal: within 1.25x. A line read lasts some 0.07 s,
#     which a shared machine's load easily doubles: each of its timings covers 10 reads. A second row puts it beside a floor that
#     also keeps what it read (a vector pair per spectrum, all alive at the end, as peaksData's
#     matrices are): the cost of 1.6 GB of new memory, which the first floor never pays.
#  2. Spectra(file, source = MsBackendPelidor()) of a 100,000-spectrum analysis vs `pelidor info`
#     of it; goal: within 1.5x.
#  3. The memory of that backend object (the index only, no peaks).
# Each figure is the median of --repeat runs, the forms alternating so that the load of a shared
# machine falls on both alike. Needs the packages installed (scripts/r-test puts them in
# build/r/lib) and the release build's pelidor and zelgen.
# Usage: R_LIBS=build/r/lib Rscript r/bench/bench.R [--repeat N] [--dir build/r/bench]
suppressPackageStartupMessages({
    library(pelidor)
    library(MsBackendPelidor)
})
args <- commandArgs(trailingOnly = TRUE)
opt <- function(name, default) {
    i <- match(name, args)
    if (is.na(i)) default else args[i + 1L]
}
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE))), "..", ".."))
reps <- as.integer(opt("--repeat", "5"))
dir <- opt("--dir", file.path(root, "build", "r", "bench"))
cli <- opt("--pelidor", file.path(root, "build", "release", "tools", "pelidor", "pelidor"))
zelgen <- opt("--zelgen", file.path(root, "build", "release", "tools", "zelgen", "zelgen"))
dir.create(dir, showWarnings = FALSE, recursive = TRUE)

analysis <- function(name, n, points) {
    path <- file.path(dir, name)
    if (!file.exists(file.path(path, "analysis.zel"))) {
        cat("writing", path, "(", n, "x", points, "points) ...\n")
        stopifnot(system2(zelgen, c("--quiet", "-n", n, "--points", points, path)) == 0L)
    }
    normalizePath(path)
}

seconds <- function(f, calls) {
    gc(FALSE)
    unname(system.time(for (i in seq_len(calls)) f())["elapsed"]) / calls
}

# Median seconds of each form, run alternately, each timing the mean of `calls` runs.
compare <- function(forms, calls = 1L) {
    times <- matrix(NA_real_, reps, length(forms), dimnames = list(NULL, names(forms)))
    for (r in seq_len(reps)) for (k in seq_along(forms)) times[r, k] <- seconds(forms[[k]], calls)
    apply(times, 2L, median)
}

report <- function(title, med, goal) {
    ratio <- med[[1L]] / med[[2L]]
    cat(sprintf("%-58s %8.3f s   floor %8.3f s   ratio %.2f (goal %.2f) %s\n", title, med[[1L]],
                med[[2L]], ratio, goal, if (ratio <= goal) "met" else "NOT MET"))
}

cat("R", as.character(getRversion()), "-", parallel::detectCores(), "cores; median of", reps, "runs\n")

big <- analysis("big.d", 5000L, 20000L)
for (profile in c(FALSE, TRUE)) {
    mode <- if (profile) "profile" else "line"
    sps <- Spectra::Spectra(backendInitialize(MsBackendPelidor(), files = big, profile = profile))
    points <- 0
    med <- compare(list(
        backend = function() points <<- sum(lengths(as.list(peaksData(sps)))) / 2,
        access = function() pelidor:::.readAllThroughAccess(big, mode),
        kept = function() pelidor:::.readAllMaterialised(big, mode)), calls = if (profile) 1L else 10L)
    stopifnot(points == pelidor:::.readAllThroughAccess(big, mode))
    report(sprintf("peaksData, 5,000 spectra, %s (%.0f points)", mode, points), med[1:2], 1.25)
    report("  the same, floor keeping every spectrum's arrays", med[c(1L, 3L)], 1.25)
}

many <- analysis("many.d", 100000L, 200L)
med <- compare(list(
    backend = function() Spectra::Spectra(many, source = MsBackendPelidor()),
    info = function() stopifnot(system2(cli, c("info", many), stdout = FALSE) == 0L)))
report("open 100,000 spectra: Spectra() vs pelidor info", med, 1.5)

sps <- Spectra::Spectra(many, source = MsBackendPelidor())
size <- as.numeric(object.size(sps@backend))
cat(sprintf("memory of the backend for %d spectra: %.1f MB (%.0f bytes per spectrum; %s)\n",
            length(sps), size / 2^20, size / length(sps),
            paste(colnames(sps@backend@spectraData), collapse = ", ")))
