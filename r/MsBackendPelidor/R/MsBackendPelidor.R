# A read-only backend: the spectrum index of every analysis in spectraData, the peaks read from
# the files on demand by the pelidor package through dataStorage (the analysis) and scanIndex
# (the spectrum in it), the only columns it needs. Which kind of data the peaks are, line or
# profile, is chosen at backendInitialize for the whole backend.
# Polarity is read from the files on demand too: the files keep it in each spectrum's
# parameters, whose reading costs a read of every peak list, several times what the rest of the
# index costs. filePolarity says that spectraData has no polarity column because it is read from
# the files; once a user sets it (or drops it, as any backend can) the column, or its absence,
# rules as on any MsBackendDataFrame.
setClass("MsBackendPelidor",
         contains = "MsBackendDataFrame",
         slots = c(profile = "logical", filePolarity = "logical"),
         prototype = prototype(version = "0.1", readonly = TRUE, profile = FALSE,
                               filePolarity = TRUE))

setValidity("MsBackendPelidor", function(object) {
    if (length(object@profile) != 1L || is.na(object@profile))
        return("the slot profile is TRUE or FALSE")
    if (length(object@filePolarity) != 1L || is.na(object@filePolarity))
        return("the slot filePolarity is TRUE or FALSE")
    cn <- colnames(object@spectraData)
    missing <- setdiff(c("dataStorage", "scanIndex"), cn)
    if (nrow(object@spectraData) && length(missing))
        return(paste0("spectraData lacks the column(s) ", paste(missing, collapse = ", ")))
    TRUE
})

MsBackendPelidor <- function() new("MsBackendPelidor")

# The index of one analysis: what the file records without reading any array.
.pelidorHeader <- function(file, profile) {
    a <- openAnalysis(file)
    on.exit(closeAnalysis(a))
    info <- spectraInfo(a, polarity = FALSE)
    n <- nrow(info)
    DataFrame(msLevel = info$msLevel, rtime = info$rtime,
              acquisitionNum = info$index, scanIndex = info$index,
              dataStorage = rep(file, n), dataOrigin = rep(file, n),
              centroided = rep(!profile, n),
              precursorMz = info$precursorMz)
}

setMethod("backendInitialize", "MsBackendPelidor",
          function(object, files, profile = FALSE, ..., BPPARAM = SerialParam()) {
    if (missing(files) || !length(files))
        stop("files names the analyses (directories) to read", call. = FALSE)
    if (!is.character(files) || anyNA(files))
        stop("files is a character vector of analysis paths", call. = FALSE)
    if (!is.logical(profile) || length(profile) != 1L || is.na(profile))
        stop("profile is TRUE or FALSE", call. = FALSE)
    files <- normalizePath(files, mustWork = FALSE)
    # In series the index is read here, so a bad file is pelidor's own classed condition; in
    # parallel BiocParallel wraps it into its bperror, naming the file all the same.
    parts <- if (is(BPPARAM, "SerialParam")) lapply(files, .pelidorHeader, profile = profile)
             else bplapply(files, .pelidorHeader, profile = profile, BPPARAM = BPPARAM)
    object@spectraData <- do.call(rbind, parts)
    object@profile <- profile
    object@filePolarity <- TRUE
    validObject(object)
    object
})

setMethod("show", "MsBackendPelidor", function(object) {
    callNextMethod()
    fls <- unique(object@spectraData$dataStorage)
    if (length(fls)) {
        cat("\nanalyses:\n", paste(basename(fls[seq_len(min(3L, length(fls)))]), collapse = "\n"),
            "\n", sep = "")
        if (length(fls) > 3L) cat(" ...", length(fls) - 3L, "more\n")
    }
})

# The analyses peaksData has opened, by path, kept open for the next call: opening reads the
# file's directories, which costs as much as reading a few hundred peak lists. One opened
# before its acquisition added the spectra asked for is opened again. R closes them when the
# session ends.
.opened <- new.env(parent = emptyenv())

.analysis <- function(file, last) {
    a <- .opened[[file]]
    if (is.null(a) || length(a) < last) {
        if (!is.null(a)) closeAnalysis(a)
        a <- openAnalysis(file)
        assign(file, a, envir = .opened)
        if (exists(file, envir = .polarityMemo, inherits = FALSE)) rm(list = file, envir = .polarityMemo)
    }
    a
}

# The peaks of the spectra of one analysis, in the order asked. Profiles are decoded on every
# core; peak lists on R's thread through the open analysis: one decodes in a few microseconds,
# less than handing it from a worker to R's thread costs (5,000 of zelgen's: 0.050 s in one
# thread, 0.068 s in two, the access layer's own loop 0.059 s).
.readPeaks <- function(file, index, profile) {
    a <- .analysis(file, max(index))
    res <- readPeaks(a, index, profile = profile, threads = if (profile) 0L else 1L)
    if (length(index) == 1L) list(res) else res
}

# The polarities read of each analysis, by path, as long as .opened keeps the same analysis
# open: a spectrum's parameters do not change once written, and Spectra asks for polarity
# again on each filterPolarity or spectraData. NA for the spectra not read yet.
.polarityMemo <- new.env(parent = emptyenv())

.filePolarity <- function(file, index) {
    a <- .analysis(file, max(index))
    known <- .polarityMemo[[file]]
    if (is.null(known)) known <- integer()
    if (length(known) < max(index)) known <- c(known, rep(NA_integer_, max(index) - length(known)))
    todo <- unique(index[is.na(known[index])])
    if (length(todo)) {
        known[todo] <- readPolarity(a, todo)
        assign(file, known, envir = .polarityMemo)
    }
    known[index]
}

# The polarity of every spectrum: the column once set, else read from the files, one read per
# analysis as peaksData does.
.polarityOf <- function(object) {
    sd <- object@spectraData
    if (any(colnames(sd) == "polarity") || !object@filePolarity || !nrow(sd))
        return(.columnPolarity(object))
    files <- sd[["dataStorage"]]
    index <- sd[["scanIndex"]]
    analyses <- unique(files)
    if (length(analyses) == 1L) return(.filePolarity(analyses, index))
    res <- integer(length(files))
    for (g in split(seq_along(files), factor(files, levels = analyses)))
        res[g] <- .filePolarity(files[g[1L]], index[g])
    res
}

# What MsBackendDataFrame gives: the column, or NA for every spectrum when it is absent.
.columnPolarity <- function(object) {
    sd <- object@spectraData
    if (any(colnames(sd) == "polarity")) sd[["polarity"]] else rep(NA_integer_, nrow(sd))
}

# The polarity read from the files becomes a column before the merge wherever another backend
# has the column or has dropped it: the merge fills absent columns with NA.
.withPolarity <- function(object) {
    if (is(object, "MsBackendPelidor") && object@filePolarity &&
        !any(colnames(object@spectraData) == "polarity") && length(object))
        object@spectraData$polarity <- .polarityOf(object)
    object
}

setMethod("polarity", "MsBackendPelidor", function(object) .polarityOf(object))

setMethod("selectSpectraVariables", "MsBackendPelidor",
          function(object, spectraVariables = spectraVariables(object)) {
    object <- callNextMethod()
    if (!any(spectraVariables == "polarity")) object@filePolarity <- FALSE
    object
})

# Backends of one kind of data merge as any MsBackendDataFrame does; line and profile spectra
# would need a kind per spectrum, which they do not keep.
setMethod("backendMerge", "MsBackendPelidor", function(object, ...) {
    # Spectra's c() hands the other backends over as one list.
    all <- unname(c(object, ...))
    kinds <- unique(vapply(all, function(b) if (is(b, "MsBackendPelidor")) b@profile else NA, logical(1L)))
    if (length(kinds) > 1L)
        stop("MsBackendPelidor merges backends of line spectra or of profile spectra, not both",
             call. = FALSE)
    lazy <- vapply(all, function(b) is(b, "MsBackendPelidor") && b@filePolarity &&
                                        !any(colnames(b@spectraData) == "polarity"), logical(1L))
    if (all(lazy)) return(callNextMethod())
    do.call(getMethod("backendMerge", "MsBackendDataFrame"), lapply(all, .withPolarity))
})

setMethod("peaksData", "MsBackendPelidor",
          function(object, columns = peaksVariables(object)) {
    if (!length(object)) return(list())
    if (!all(columns %in% c("mz", "intensity")))
        stop("peaksData of MsBackendPelidor has the columns \"mz\" and \"intensity\"",
             call. = FALSE)
    files <- object@spectraData[["dataStorage"]]
    index <- object@spectraData[["scanIndex"]]
    # One read per analysis: the spectra of a file are decoded together, on every core, then
    # put back in the backend's order. The spectra of one analysis, the common case, need no
    # splitting and putting back.
    analyses <- unique(files)
    if (length(analyses) == 1L) {
        res <- .readPeaks(analyses, index, object@profile)
    } else {
        res <- vector("list", length(files))
        for (g in split(seq_along(files), factor(files, levels = analyses)))
            res[g] <- .readPeaks(files[g[1L]], index[g], object@profile)
    }
    if (!identical(columns, c("mz", "intensity")))
        res <- lapply(res, function(p) p[, columns, drop = FALSE])
    res
})

setMethod("mz", "MsBackendPelidor", function(object) {
    NumericList(lapply(peaksData(object, "mz"), function(p) p[, 1L]), compress = FALSE)
})

setMethod("intensity", "MsBackendPelidor", function(object) {
    NumericList(lapply(peaksData(object, "intensity"), function(p) p[, 1L]), compress = FALSE)
})

setMethod("lengths", "MsBackendPelidor", function(x, use.names = FALSE) {
    vapply(peaksData(x), nrow, integer(1L))
})

setMethod("isEmpty", "MsBackendPelidor", function(x) lengths(x) == 0L)

setMethod("ionCount", "MsBackendPelidor", function(object) {
    vapply(peaksData(object), function(p) sum(p[, 2L], na.rm = TRUE), numeric(1L))
})

setReplaceMethod("mz", "MsBackendPelidor", function(object, value) {
    stop("MsBackendPelidor is read-only: m/z values cannot be replaced", call. = FALSE)
})

setReplaceMethod("intensity", "MsBackendPelidor", function(object, value) {
    stop("MsBackendPelidor is read-only: intensities cannot be replaced", call. = FALSE)
})

setMethod("spectraData", "MsBackendPelidor",
          function(object, columns = spectraVariables(object)) {
    peakCols <- intersect(columns, c("mz", "intensity"))
    other <- setdiff(columns, peakCols)
    res <- if (length(other)) callNextMethod(object, columns = other)
           else make_zero_col_DFrame(length(object))
    if (any(other == "polarity") && object@filePolarity &&
        !any(colnames(object@spectraData) == "polarity"))
        res$polarity <- .polarityOf(object)
    if (length(peakCols)) {
        pks <- peaksData(object)
        if ("mz" %in% peakCols)
            res$mz <- NumericList(lapply(pks, function(p) p[, 1L]), compress = FALSE)
        if ("intensity" %in% peakCols)
            res$intensity <- NumericList(lapply(pks, function(p) p[, 2L]), compress = FALSE)
    }
    res[, columns, drop = FALSE]
})

setReplaceMethod("spectraData", "MsBackendPelidor", function(object, value) {
    if (any(colnames(value) %in% c("mz", "intensity"))) {
        warning("MsBackendPelidor is read-only: the columns \"mz\" and \"intensity\" are ignored")
        value <- value[, !colnames(value) %in% c("mz", "intensity"), drop = FALSE]
    }
    object@spectraData <- value
    # The DataFrame given replaces every column: one without polarity leaves it NA.
    object@filePolarity <- FALSE
    validObject(object)
    object
})

setReplaceMethod("$", "MsBackendPelidor", function(x, name, value) {
    if (name %in% c("mz", "intensity", "dataStorage", "scanIndex"))
        stop("MsBackendPelidor is read-only: '", name, "' cannot be replaced", call. = FALSE)
    if (length(value) != 1L && length(value) != length(x))
        stop("value has length 1 or ", length(x), call. = FALSE)
    x@spectraData[[name]] <- value
    validObject(x)
    x
})
