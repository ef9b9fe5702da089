# The batch g of the engine against the single-record function.

test_that("records after a running sum beyond the double range keep their g", {
  big <- .Machine$double.xmax
  recs <- list(c(1e308, 1e308), c(5, 5), c(big, big, 1), c(3, 2, 1), 7, c(1e300, 1e300),
               c(4, 4, 4, 4), c(big / 2, big / 2, big / 2), c(2.5, 1.5), c(9, 0))
  by <- rep(seq_along(recs), lengths(recs))
  tab <- impact(unlist(recs), by = by, indices = c("g", "hg"))
  expect_identical(tab$g, vapply(recs, g_index, 0))
  expect_identical(tab$hg, vapply(recs, hg_index, 0))
  expect_identical(impact(c(1e308, 1e308, 5, 5), by = c(1, 1, 2, 2), indices = "g")$g, c(2, 2))
})
