test_that("the ten routines are registered in order with their argument counts", {
  reg <- getDLLRegisteredRoutines("ZARVO")
  routines <- reg$.C
  expect_identical(
    names(routines),
    c("index_h", "index_h_log", "index_g", "Sstat2", "index_rp_finite",
      "index_lp_finite", "index_rp_infinite", "index_lp_infinite",
      "pareto2_phirsch", "pareto2_dhirsch")
  )
  expect_identical(
    unname(vapply(routines, function(r) r$numParameters, integer(1))),
    c(3L, 3L, 3L, 3L, 4L, 5L, 3L, 3L, 5L, 5L)
  )
  expect_length(reg$.Call, 0)
  expect_length(reg$.Fortran, 0)
  expect_length(reg$.External, 0)
})

test_that("registered names stay callable by string", {
  out <- .C("index_h", c(5, 4, 3, 2, 1), 5L, out = double(1), PACKAGE = "ZARVO")
  expect_identical(out$out, 3)
  expect_identical(out[[1]], c(5, 4, 3, 2, 1)) # inputs come back unchanged
})

test_that("exported helpers cannot be found from R: dynamic lookup is off", {
  for (helper in c("__index_h_log", "__index_lp_finite_getAB",
                   "__index_lp_finite_testContains")) {
    expect_error(getNativeSymbolInfo(helper, "ZARVO"), "no such symbol")
  }
  dll <- getLoadedDLLs()[["ZARVO"]]
  expect_false(unclass(dll)[["dynamicLookup"]])
})

test_that("the shared library exports exactly the routines, the entry and the helpers", {
  nm <- Sys.which("nm")
  skip_if(!nzchar(nm), "nm is not available")
  so <- getLoadedDLLs()[["ZARVO"]][["path"]]
  syms <- system2(nm, c("-D", "--defined-only", shQuote(so)), stdout = TRUE)
  syms <- sort(sub("^.* ", "", syms))
  expect_identical(syms, sort(c(
    "R_init_ZARVO", "index_h", "index_h_log", "index_g", "Sstat2",
    "index_rp_finite", "index_lp_finite", "index_rp_infinite",
    "index_lp_infinite", "pareto2_phirsch", "pareto2_dhirsch",
    "__index_h_log", "__index_lp_finite_getAB",
    "__index_lp_finite_testContains")))
})
