library(testthat)
library(ZARVO)

test_check("ZARVO")
