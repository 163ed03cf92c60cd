#' @noRd
.analysisOf <- function(x) {
    if (inherits(x, "pelidor_analysis")) return(x)
    if (is.character(x) && length(x) == 1L && !is.na(x)) return(openAnalysis(x))
    stop("x is an analysis from openAnalysis() or the path of one", call. = FALSE)
}

.pathOf <- function(x) {
    if (inherits(x, "pelidor_analysis")) return(x$path)
    if (is.character(x) && length(x) == 1L && !is.na(x)) return(path.expand(x))
    stop("x is an analysis from openAnalysis() or the path of one", call. = FALSE)
}

openAnalysis <- function(path) {
    if (!is.character(path) || length(path) != 1L || is.na(path))
        stop("path is one character string", call. = FALSE)
    path <- path.expand(path)
    ptr <- .open(path)
    structure(list(path = path, ptr = ptr), class = "pelidor_analysis")
}

closeAnalysis <- function(x) {
    if (!inherits(x, "pelidor_analysis"))
        stop("x is an analysis from openAnalysis()", call. = FALSE)
    .close(x$ptr)
    invisible(NULL)
}

length.pelidor_analysis <- function(x) .count(x$ptr)

print.pelidor_analysis <- function(x, ...) {
    if (!.isOpen(x$ptr)) {
        cat("<closed Pelidor analysis ", x$path, ">\n", sep = "")
        return(invisible(x))
    }
    h <- suppressWarnings(analysisHeader(x))
    cat("<Pelidor analysis ", h$name, ">\n", sep = "")
    cat("  sample:   ", h$sample, "\n", sep = "")
    cat("  method:   ", h$method, "\n", sep = "")
    cat("  acquired: ", format(h$acquired, tz = "UTC", usetz = TRUE), "\n", sep = "")
    cat("  spectra:  ", h$spectra, " (MS levels ", paste(h$msLevels, collapse = ", "),
        "), ", h$state, "\n", sep = "")
    invisible(x)
}

analysisHeader <- function(x) {
    a <- .analysisOf(x)
    h <- .header(a$ptr)
    for (w in h$warnings)
        warning(structure(class = c("pelidor_warning", "warning", "condition"),
                          list(message = w, call = NULL, path = h$path)))
    h$warnings <- NULL
    h$acquired <- as.POSIXct(h$acquired, origin = "1970-01-01", tz = "UTC")
    h
}

.modeArg <- function(profile) {
    if (!is.logical(profile) || length(profile) != 1L || is.na(profile))
        stop("profile is TRUE or FALSE", call. = FALSE)
    if (profile) "profile" else "line"
}

spectraIndex <- function(x, profile = FALSE) {
    a <- .analysisOf(x)
    t <- .spectraTable(a$ptr, .modeArg(profile))
    n <- length(t$msLevel)
    data.frame(index = seq_len(n), scan = seq_len(n), msLevel = t$msLevel,
               rtime = t$rtime, precursorMz = t$precursorMz,
               precursorCharge = rep(NA_integer_, n), tic = t$tic,
               basePeakMz = t$basePeakMz, basePeakIntensity = t$basePeakIntensity,
               hasLine = t$hasLine, hasProfile = t$hasProfile)
}

readPeaks <- function(x, i = NULL, profile = FALSE, threads = 0L) {
    a <- .analysisOf(x)
    n <- length(a)
    one <- !is.null(i) && length(i) == 1L
    if (is.null(i)) i <- seq_len(n)
    if (!is.numeric(i) || anyNA(i) || any(i != trunc(i)))
        stop("i holds whole spectrum indices from 1", call. = FALSE)
    res <- .peaks(a$ptr, as.integer(i), .modeArg(profile), as.integer(threads))
    if (one) res[[1L]] else res
}

spectraInfo <- function(x, polarity = TRUE) {
    if (!is.logical(polarity) || length(polarity) != 1L || is.na(polarity))
        stop("polarity is TRUE or FALSE", call. = FALSE)
    a <- .analysisOf(x)
    i <- .spectraInfo(a$ptr, polarity)
    n <- length(i$msLevel)
    res <- data.frame(index = seq_len(n), msLevel = i$msLevel, rtime = i$rtime,
                      precursorMz = i$precursorMz)
    if (polarity) res$polarity <- i$polarity
    res
}

# Polarity is kept in each spectrum's parameters, not in the index: reading it reads the
# spectra's line payloads, so it is read only for the spectra asked.
readPolarity <- function(x, i = NULL) {
    a <- .analysisOf(x)
    if (is.null(i)) i <- seq_len(length(a))
    if (!is.numeric(i) || anyNA(i) || any(i != trunc(i)))
        stop("i holds whole spectrum indices from 1", call. = FALSE)
    .polarities(a$ptr, as.integer(i))
}

precursorList <- function(x, i = NULL) {
    a <- .analysisOf(x)
    if (is.null(i)) i <- seq_len(length(a))
    .precursors(a$ptr, as.integer(i))
}
