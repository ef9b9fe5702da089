# The share of fitted laws whose intervals cover the true p_upper and
# percentile of a record of n items with h-index h.
interval_coverage <- function(reps, N, k, s, n, h) {
  truth <- phindex(h - 1, n, k, s, lower.tail = FALSE)
  pc <- 100 * (phindex(h - 1, n, k, s) + dhindex(h, n, k, s) / 2)
  hit <- replicate(reps, {
    fit <- fit_pareto2(floor(rpareto_ii(N, k, s)))
    ci <- ZARVO:::model_intervals(n, h, list(fit = fit), 0.95)
    c(ci$p_upper_low <= truth && truth <= ci$p_upper_high,
      ci$percentile_low <= pc && pc <= ci$percentile_high)
  })
  rowMeans(hit)
}

test_that("the intervals of p_upper and the percentile cover at their level", {
  set.seed(2503)
  reps <- 200
  margin <- 3 * sqrt(0.95 * 0.05 / reps)
  # a field of 400 items as in biblio and its top record, and a larger one
  for (case in list(c(400, 1.2, 4, 22, 10), c(2000, 2, 10, 30, 8))) {
    cov <- interval_coverage(reps, case[1], case[2], case[3], case[4], case[5])
    expect_true(all(cov >= 0.95 - margin & cov <= 0.95 + margin),
                label = paste(case, collapse = ", "))
  }
})

test_that("the intervals appear in the print, the summary and the table", {
  fit <- fit_pareto2(biblio$TC)
  tab <- hindex_model(biblio, by = "AU", reference = fit)
  expect_true(all(c("p_upper_low", "p_upper_high", "percentile_low", "percentile_high") %in%
                    names(tab)))
  ok <- !is.na(tab$h)
  expect_true(all(tab$p_upper_low[ok] <= tab$p_upper[ok] & tab$p_upper[ok] <= tab$p_upper_high[ok]))
  expect_true(all(tab$percentile_low[ok] <= tab$percentile[ok] &
                    tab$percentile[ok] <= tab$percentile_high[ok]))
  expect_true(all(tab$p_upper_high[ok] <= 1 & tab$percentile_high[ok] <= 100))
  top <- which.min(tab$p_upper)
  m <- hindex_model(biblio$TC[grepl(tab$AU[top], biblio$AU, fixed = TRUE)], reference = fit)
  # one record equals its row of the table
  expect_equal(m$p_upper_interval, c(tab$p_upper_low[top], tab$p_upper_high[top]))
  expect_equal(as.data.frame(m)$percentile_low, tab$percentile_low[top])
  out <- capture.output(print(m))
  expect_true(any(grepl("P(H >= observed)  0.018  (0.0066 to 0.048)", out, fixed = TRUE)))
  expect_true(any(grepl("uncertainty of the", out, fixed = TRUE)))
  expect_true(any(grepl("(0.0066 to 0.048)", capture.output(print(summary(m))), fixed = TRUE)))
  # a law given as numbers has no uncertainty of its own
  g <- hindex_model(c(10, 5, 3), reference = c(shape = 2, scale = 3))
  expect_true(all(is.na(c(g$p_upper_interval, g$percentile_interval))))
  expect_false(any(grepl("uncertainty", capture.output(print(g)))))
  # h = 0: p_upper is 1 exactly, and so is its interval
  z <- hindex_model(c(0, 0, 0), reference = fit)
  expect_identical(z$p_upper_interval, c(1, 1))
})
