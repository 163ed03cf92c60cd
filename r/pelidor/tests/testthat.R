library(testthat)
library(pelidor)
test_check("pelidor")
