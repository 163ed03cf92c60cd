# Called from the C++ side with the class the failure maps to; every condition is also a
# pelidor_error, so one handler can take them all.
.signalError <- function(class, message, path, kind) {
    if (!is.na(path) && !grepl(path, message, fixed = TRUE))
        message <- paste0(message, ": ", path)
    cond <- structure(
        class = unique(c(class, "pelidor_error", "error", "condition")),
        list(message = message, call = NULL, path = path, kind = kind))
    stop(cond)
}
