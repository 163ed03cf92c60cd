golden <- function(name) system.file("extdata", "golden", name, package = "pelidor", mustWork = TRUE)
goldenNames <- c("modern.d", "legacy", "zerorun.d", "nomethod.d")
expected <- function(name) {
    jsonlite::fromJSON(golden(paste0(name, ".expected.json")), simplifyVector = FALSE)
}
# An analysis of our own to damage: a copy of a golden one in a fresh folder.
copyGolden <- function(name = "modern.d") {
    dir <- tempfile("pelidor-")
    dir.create(dir)
    file.copy(golden(name), dir, recursive = TRUE)
    file.path(dir, name)
}
