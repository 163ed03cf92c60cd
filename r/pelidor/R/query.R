# The selection texts the query library reads ("1-5,20"): whole numbers from 1, NA for none.
.setText <- function(v, what) {
    if (is.null(v)) return(NA_character_)
    if (is.character(v) && length(v) == 1L) return(v)
    if (!is.numeric(v) || length(v) == 0L || anyNA(v) || any(v != trunc(v)))
        stop(what, " holds whole numbers from 1", call. = FALSE)
    paste(format(as.integer(v), scientific = FALSE, trim = TRUE), collapse = ",")
}

.rtBounds <- function(rt) {
    if (is.null(rt)) return(c(NA_real_, NA_real_))
    if (!is.numeric(rt) || length(rt) != 2L)
        stop("rt is c(start, end) in seconds (NA for an open end)", call. = FALSE)
    as.numeric(rt)
}

.traceFrame <- function(trace, name = trace$name, mz = NULL) {
    df <- data.frame(name = rep(name, length(trace$index)), index = trace$index,
                     scan = trace$index, rtime = trace$rtime, intensity = trace$intensity,
                     stringsAsFactors = FALSE)
    if (!is.null(mz)) df <- cbind(df[1L], mz = rep(mz, nrow(df)), df[-1L])
    df
}

# Not "chromatogram": ProtGenerics, which Spectra attaches, has a generic of that name, and a
# function of ours would be masked in the very sessions that use the Spectra backend.
readChromatogram <- function(x, msLevel = NULL, scans = NULL, rt = NULL, profile = FALSE,
                             threads = 0L) {
    rt <- .rtBounds(rt)
    tr <- .chromatograms(.pathOf(x), .setText(msLevel, "msLevel"), .setText(scans, "scans"),
                         rt[1L], rt[2L], .modeArg(profile), as.integer(threads))
    data.frame(index = tr[[1L]]$index, scan = tr[[1L]]$index, rtime = tr[[1L]]$rtime,
               tic = tr[[1L]]$intensity, bpc = tr[[2L]]$intensity)
}

xic <- function(x, mz = NULL, tol = "10ppm", rt = NULL, msLevel = NULL, name = NULL,
                targets = NULL, aggregate = c("sum", "max"), scans = NULL,
                profile = FALSE, threads = 0L) {
    aggregate <- match.arg(aggregate)
    path <- .pathOf(x)
    if (is.data.frame(targets)) {
        t <- targets
        if (is.null(t$mz)) stop("targets has a column mz", call. = FALSE)
        col <- function(k, na) if (is.null(t[[k]])) rep(na, nrow(t)) else t[[k]]
        traces <- .xic(path, as.numeric(t$mz), as.character(col("tol", NA_character_)),
                       as.numeric(col("rt_start", NA_real_)), as.numeric(col("rt_end", NA_real_)),
                       as.integer(col("ms_level", NA_integer_)), as.character(col("name", NA_character_)),
                       NA_character_, if (is.null(tol)) NA_character_ else tol, aggregate,
                       .setText(msLevel, "msLevel"), .setText(scans, "scans"), NA_real_, NA_real_,
                       .modeArg(profile), as.integer(threads))
    } else if (is.character(targets) && length(targets) == 1L) {
        traces <- .xic(path, numeric(), character(), numeric(), numeric(), integer(), character(),
                       path.expand(targets), if (is.null(tol)) NA_character_ else tol, aggregate,
                       .setText(msLevel, "msLevel"), .setText(scans, "scans"), NA_real_, NA_real_,
                       .modeArg(profile), as.integer(threads))
    } else {
        if (!is.numeric(mz) || length(mz) == 0L || anyNA(mz))
            stop("mz holds the target m/z values (or give targets)", call. = FALSE)
        n <- length(mz)
        r <- .rtBounds(rt)
        tol <- if (is.null(tol)) rep(NA_character_, n) else rep_len(as.character(tol), n)
        nm <- if (is.null(name)) rep(NA_character_, n) else rep_len(as.character(name), n)
        traces <- .xic(path, as.numeric(mz), tol, rep(r[1L], n), rep(r[2L], n),
                       rep(NA_integer_, n), nm, NA_character_, NA_character_, aggregate,
                       .setText(msLevel, "msLevel"), .setText(scans, "scans"), NA_real_, NA_real_,
                       .modeArg(profile), as.integer(threads))
    }
    frames <- lapply(traces, function(tr) .traceFrame(tr, mz = tr$mz))
    if (length(frames) == 0L)
        return(data.frame(name = character(), mz = numeric(), index = integer(),
                          scan = integer(), rtime = numeric(), intensity = numeric()))
    do.call(rbind, frames)
}

verifyAnalysis <- function(path) {
    if (!is.character(path) || length(path) != 1L || is.na(path))
        stop("path is one character string", call. = FALSE)
    v <- .verify(path.expand(path))
    v$ok <- identical(v$verdict, "clean")
    v
}
