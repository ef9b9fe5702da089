# The Pareto II law of citation counts and its whole-count form.

test_that("the law has its hand-derived values and its identities", {
  # k = 1, s = 1: F(x) = x / (1 + x), f(x) = 1 / (1 + x)^2
  expect_equal(ppareto_ii(c(0, 1, 3), 1, 1), c(0, 1 / 2, 3 / 4))
  expect_equal(dpareto_ii(c(0, 1, -1), 1, 1), c(1, 1 / 4, 0))
  expect_equal(qpareto_ii(c(0, 1 / 2, 3 / 4, 1), 1, 1), c(0, 1, 3, Inf))
  # the density integrates to the distribution function
  for (par in list(c(0.7, 2), c(3, 50))) {
    area <- integrate(dpareto_ii, 0, 10, shape = par[1], scale = par[2])$value
    expect_equal(area, ppareto_ii(10, par[1], par[2]), tolerance = 1e-8)
  }
  # q inverts p on both tails and both scales, far into the tails
  x <- c(1e-12, 0.3, 10, 1e6, 1e200)
  for (par in list(c(1.5, 4), c(1e-3, 1), c(1e8, 1e8))) {
    k <- par[1]; s <- par[2]
    for (lt in c(TRUE, FALSE)) for (lg in c(TRUE, FALSE)) {
      pr <- ppareto_ii(x, k, s, lower.tail = lt, log.p = lg)
      back <- qpareto_ii(pr, k, s, lower.tail = lt, log.p = lg)
      # on the linear scale, a probability within rounding of 1 fixes no
      # quantile: its tail is inverted from the other side
      usable <- is.finite(pr) & (if (lg) pr < 0 else pr > 0 & pr < 0.5)
      expect_equal(back[usable], x[usable], tolerance = 1e-9)
    }
  }
  # far tails keep their digits: log P(X > 1e300) = -k log(1 + 1e300 / s)
  expect_equal(ppareto_ii(1e300, 2, 1, lower.tail = FALSE, log.p = TRUE), -2 * log(1e300))
  expect_equal(ppareto_ii(1e-20, 1, 1), 1e-20)
  expect_equal(ppareto_ii(1e-20, 1, 1, log.p = TRUE), log(1e-20))
})

test_that("the law follows R's conventions for distribution functions", {
  expect_identical(ppareto_ii(c(1, NA), 1, 1)[2], NA_real_)
  expect_identical(dpareto_ii(1, NA, 1), NA_real_)
  for (f in list(dpareto_ii, ppareto_ii, dpareto_ii_count, ppareto_ii_count))
    expect_warning(expect_true(all(is.nan(f(1, c(0, -1, Inf), 1)))), "NaNs produced")
  expect_warning(expect_true(is.nan(qpareto_ii(1.5, 1, 1))), "NaNs produced")
  expect_length(ppareto_ii(1:6, c(1, 2), c(1, 2, 3)), 6)
  expect_identical(ppareto_ii(1:6, c(1, 2), 1)[3], ppareto_ii(3, 1, 1))
  expect_identical(qpareto_ii(numeric(0), 1, 1), numeric(0))
  expect_error(ppareto_ii(1, "1", 1), "shape must be numeric", fixed = TRUE)
  expect_warning(expect_identical(dpareto_ii_count(1.5, 1, 1), 0), "non-integer x")
})

test_that("the law agrees with actuar's Pareto distribution", {
  skip_if_not_installed("actuar")
  x <- c(0, 0.5, 3, 40, 1e4)
  for (par in list(c(1.5, 4), c(0.4, 0.2), c(12, 300))) {
    k <- par[1]; s <- par[2]
    expect_equal(dpareto_ii(x, k, s), actuar::dpareto(x, k, s), tolerance = 1e-12)
    expect_equal(ppareto_ii(x, k, s), actuar::ppareto(x, k, s), tolerance = 1e-12)
    expect_equal(ppareto_ii(x, k, s, lower.tail = FALSE, log.p = TRUE),
                 actuar::ppareto(x, k, s, lower.tail = FALSE, log.p = TRUE), tolerance = 1e-12)
    pr <- c(0.01, 0.5, 0.999)
    expect_equal(qpareto_ii(pr, k, s), actuar::qpareto(pr, k, s), tolerance = 1e-10)
  }
})

test_that("the whole-count law is the law of the floor and the fit's likelihood", {
  k <- 1.3; s <- 6
  cnt <- 0:400
  d <- dpareto_ii_count(cnt, k, s)
  expect_equal(d, ppareto_ii(cnt + 1, k, s) - ppareto_ii(cnt, k, s), tolerance = 1e-12)
  expect_equal(ppareto_ii_count(cnt, k, s), cumsum(d), tolerance = 1e-12)
  expect_equal(sum(d) + ppareto_ii_count(400, k, s, lower.tail = FALSE), 1)
  expect_identical(ppareto_ii_count(c(-1, 2.5), k, s), c(0, ppareto_ii_count(2, k, s)))
  # the mass stays accurate where the two tails it separates are tiny
  expect_equal(dpareto_ii_count(1e12, 1, 1), 1 / (1e12 + 1) - 1 / (1e12 + 2), tolerance = 1e-10)
  set.seed(5)
  x <- floor(rpareto_ii(300, k, s))
  fit <- fit_pareto2(x)
  e <- coef(fit)
  expect_equal(as.numeric(logLik(fit)), sum(dpareto_ii_count(x, e[1], e[2], log = TRUE)))
})

test_that("rpareto_ii follows the Pareto II distribution function", {
  set.seed(12)
  x <- rpareto_ii(5000, 1.7, 3)
  ks <- suppressWarnings(stats::ks.test(x, function(q) 1 - (3 / (3 + q))^1.7))
  expect_gt(ks$p.value, 1e-3)
  expect_warning(expect_true(is.nan(rpareto_ii(1, -1, 1))), "NaNs produced")
  expect_length(rpareto_ii(1:7, 1, 1), 7)
  # the rule of the other distribution functions: numbers only
  expect_error(rpareto_ii(3, "1", 1), "shape must be numeric", fixed = TRUE)
  expect_error(rpareto_ii(3, 1, factor(2)), "scale must be numeric", fixed = TRUE)
})

test_that("the distribution function keeps its logarithm where q / s underflows", {
  # F(q) = k q / s (1 + O(q / s)) for small q / s, so log F = log k + log q - log s
  cases <- data.frame(q = c(1e-300, 1e-300, 1e-300, 1e-5, 3),
                      k = c(1, 2, 1e-5, 3, 0.5),
                      s = c(1e100, 1e100, 1e100, 1e300, 1e250))
  for (r in seq_len(nrow(cases))) {
    q <- cases$q[r]; k <- cases$k[r]; s <- cases$s[r]
    want <- log(k) + log(q) - log(s)
    expect_equal(ppareto_ii(q, k, s, log.p = TRUE), want, tolerance = 1e-14)
    expect_equal(ppareto_ii(q, k, s), exp(want), tolerance = 1e-14)
  }
  # and the ordinary range is unchanged: log1p of the power
  expect_equal(ppareto_ii(1e-5, 3, 2, log.p = TRUE), log(1 - (2 / (2 + 1e-5))^3),
               tolerance = 1e-9)
  expect_identical(ppareto_ii(c(0, -1), 2, 1e100, log.p = TRUE), c(-Inf, -Inf))
})

test_that("the whole-count quantile is the smallest count that reaches p", {
  # k = 1, s = 1: P(C <= c) = F(c + 1) = (c + 1) / (c + 2), P(C > c) = 1 / (c + 2)
  lower <- data.frame(p = c(0, 0.5, 0.6, 2 / 3, 0.7, 3 / 4, 1),
                      c = c(0, 0, 1, 1, 2, 2, Inf))
  expect_identical(qpareto_ii_count(lower$p, 1, 1), lower$c)
  upper <- data.frame(p = c(1, 1 / 2, 0.4, 1 / 3, 0.3, 0),
                      c = c(0, 0, 1, 1, 2, Inf))
  expect_identical(qpareto_ii_count(upper$p, 1, 1, lower.tail = FALSE), upper$c)
  # it inverts the distribution function at every count, on both tails and
  # scales (a lower tail within 0.1 % of 1 keeps too few digits to tell far
  # counts apart), and a probability just above P(C <= c) needs one count more
  cnt <- c(0:30, 1e3, 1e6)
  for (par in list(c(1.5, 4), c(0.3, 0.02), c(40, 900))) {
    k <- par[1]; s <- par[2]
    for (lt in c(TRUE, FALSE)) for (lg in c(TRUE, FALSE)) {
      pr <- ppareto_ii_count(cnt, k, s, lower.tail = lt, log.p = lg)
      ok <- if (lg) pr < 0 else pr > 0 & (!lt | pr < 0.999)
      expect_identical(qpareto_ii_count(pr, k, s, lower.tail = lt, log.p = lg)[ok], cnt[ok])
    }
    pr <- ppareto_ii_count(0:30, k, s)
    ok <- pr < 0.999
    expect_identical(qpareto_ii_count(pr * (1 + 1e-9), k, s)[ok], as.double(1:31)[ok])
  }
  expect_identical(qpareto_ii_count(c(NA, 0.5), 1, 1), c(NA_real_, 0))
  expect_warning(expect_true(is.nan(qpareto_ii_count(0.5, -1, 1))), "NaNs produced")
})

test_that("random whole counts are the whole parts of Pareto II values", {
  set.seed(21)
  x <- rpareto_ii(50, c(0.8, 2), 3)
  set.seed(21)
  expect_identical(rpareto_ii_count(50, c(0.8, 2), 3), floor(x))
  expect_warning(expect_true(is.nan(rpareto_ii_count(1, 1, 0))), "NaNs produced")
})
