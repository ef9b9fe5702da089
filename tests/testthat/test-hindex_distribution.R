test_that("d and p agree with the definition, sum to 1 and accumulate", {
  for (n in c(0, 1, 7, 40)) for (shape in c(0.4, 2)) for (scale in c(1, 25)) {
    d <- dhindex(0:n, n, shape, scale)
    p <- phindex(0:n, n, shape, scale)
    expect_equal(sum(d), 1, tolerance = 1e-12)
    expect_equal(p, cumsum(d), tolerance = 1e-12)
    ref <- ifelse(0:n >= n, 1, pbinom(0:n, n, (scale / (scale + 0:n + 1))^shape))
    expect_equal(p, ref, tolerance = 1e-12)
    expect_equal(phindex(0:n, n, shape, scale, lower.tail = FALSE), 1 - ref,
                 tolerance = 1e-12)
  }
})

test_that("log scales and the upper tail behave as in R's distribution functions", {
  n <- 30; k <- 1.3; s <- 5
  h <- 0:n
  expect_equal(dhindex(h, n, k, s, log = TRUE), log(dhindex(h, n, k, s)))
  expect_equal(phindex(h, n, k, s, log.p = TRUE), log(phindex(h, n, k, s)))
  up <- phindex(h, n, k, s, lower.tail = FALSE)
  expect_equal(phindex(h, n, k, s, lower.tail = FALSE, log.p = TRUE), log(up))
  # far in the upper tail the probability keeps its relative accuracy
  tiny <- phindex(25, 30, 3, 1, lower.tail = FALSE)
  ref <- sum(dbinom(26:30, 30, (1 / 27)^3))
  expect_equal(tiny, ref, tolerance = 1e-10)
  expect_gt(tiny, 0)
})

test_that("q inverts p on both tails and on the log scale", {
  n <- 25; k <- 0.9; s <- 3
  cdf <- phindex(0:n, n, k, s)
  # where P(H <= h) is 1 in double precision short of n, q(1) is still n,
  # the top of the support, as for R's own discrete quantile functions
  h <- which(cdf < 1 - 1e-10) - 1
  expect_identical(qhindex(cdf[h + 1], n, k, s), as.double(h))
  expect_identical(qhindex(1, n, k, s), n)
  pr <- c(0, 0.01, 0.2, 0.5, 0.77, 0.99)
  q <- qhindex(pr, n, k, s)
  # the smallest h with P(H <= h) >= p
  want <- vapply(pr, function(u) as.double(min(which(cdf >= u)) - 1), double(1))
  expect_identical(q, want)
  expect_identical(qhindex(1 - pr, n, k, s, lower.tail = FALSE), q)
  expect_identical(qhindex(log(pr), n, k, s, log.p = TRUE), q)
})

test_that("arguments recycle and each parameter set is evaluated on its own", {
  got <- dhindex(c(0, 1, 2, 3), n = c(3, 5), shape = c(1, 1, 2, 2), scale = 2)
  want <- c(dhindex(0, 3, 1, 2), dhindex(1, 5, 1, 2), dhindex(2, 3, 2, 2),
            dhindex(3, 5, 2, 2))
  expect_identical(got, want)
  expect_identical(phindex(numeric(0), 3, 1, 1), numeric(0))
  expect_identical(dhindex(1, numeric(0), 1, 1), numeric(0))
})

test_that("invalid parameters give NaN with one warning; NA gives NA", {
  bad <- list(c(n = -1), c(n = 2.5), c(shape = 0), c(shape = -2),
              c(scale = 0), c(scale = Inf), c(shape = Inf))
  for (b in bad) {
    args <- list(n = 3, shape = 1, scale = 1)
    args[names(b)] <- b
    for (f in list(dhindex, phindex, qhindex)) {
      expect_warning(res <- do.call(f, c(list(c(0, 1)), args)), "NaNs produced")
      expect_true(all(is.nan(res)))
    }
  }
  expect_warning(expect_identical(qhindex(c(0.5, 1.5), 3, 1, 1)[2], NaN),
                 "NaNs produced")
  expect_identical(dhindex(NA, 3, 1, 1), NA_real_)
  expect_identical(phindex(1, NA, 1, 1), NA_real_)
  expect_identical(qhindex(0.5, 3, NA, 1), NA_real_)
  expect_true(is.na(dhindex(1, 3, 1, NA_real_)))
  expect_warning(expect_identical(dhindex(1.5, 3, 1, 1), 0), "non-integer x")
  expect_identical(dhindex(c(-1, 4), 3, 1, 1), c(0, 0))
  expect_error(dhindex("1", 3, 1, 1), "x must be numeric", fixed = TRUE)
  expect_error(phindex(1, "3", 1, 1), "n must be numeric", fixed = TRUE)
  expect_error(dhindex(1, 3, 1, 1, log = NA), "log must be TRUE or FALSE", fixed = TRUE)
  expect_error(rhindex(-1, 3, 1, 1), "nn must be a number of values to draw", fixed = TRUE)
})

test_that("random h-indices follow the masses", {
  set.seed(7)
  n <- 15; k <- 1.1; s <- 4
  draws <- rhindex(20000, n, k, s)
  expect_true(all(draws == round(draws) & draws >= 0 & draws <= n))
  mass <- dhindex(0:n, n, k, s)
  keep <- mass * 20000 >= 5
  obs <- tabulate(draws + 1, n + 1)
  chi <- suppressWarnings(chisq.test(c(obs[keep], sum(obs[!keep])),
                                     p = c(mass[keep], sum(mass[!keep]))))
  expect_gt(chi$p.value, 1e-4)
  expect_length(rhindex(1:4, n, k, s), 4)
  expect_identical(rhindex(0, n, k, s), numeric(0))
})

# Reference for the far tails from the definition: H > h exactly when at
# least h + 1 of the n counts reach h + 1, each with probability
# q = (s / (s + h + 1))^k, so log P(H > h) is a binomial upper tail, which
# R's pbinom() gives in log space; log P(H <= h) likewise.
ref_log_upper <- function(h, n, k, s)
  stats::pbinom(h, n, (s / (s + h + 1))^k, lower.tail = FALSE, log.p = TRUE)
ref_log_lower <- function(h, n, k, s)
  stats::pbinom(h, n, (s / (s + h + 1))^k, log.p = TRUE)

test_that("far tails keep their logarithms", {
  # hand-derived: P(H <= 0) = F(1)^n = (1 - (5/6)^3)^5000
  expect_equal(phindex(0, 5000, 3, 5, log.p = TRUE), 5000 * log(1 - (5 / 6)^3),
               tolerance = 1e-13)
  cases <- expand.grid(n = c(200, 5000), k = c(1.5, 3), s = c(5, 40))
  for (r in seq_len(nrow(cases))) {
    n <- cases$n[r]; k <- cases$k[r]; s <- cases$s[r]
    h <- unique(round(seq(0, n - 1, length.out = 25)))
    lab <- sprintf("n = %g, k = %g, s = %g", n, k, s)
    up <- phindex(h, n, k, s, lower.tail = FALSE, log.p = TRUE)
    lo <- phindex(h, n, k, s, log.p = TRUE)
    expect_true(all(is.finite(up)) && all(is.finite(lo)), label = lab)
    expect_equal(up, ref_log_upper(h, n, k, s), tolerance = 1e-10, label = lab)
    expect_equal(lo, ref_log_lower(h, n, k, s), tolerance = 1e-10, label = lab)
    # log masses: log(P(H > h - 1) - P(H > h)), both from the reference
    hh <- h[h >= 1]
    a <- ref_log_upper(hh - 1, n, k, s); b <- ref_log_upper(hh, n, k, s)
    lower_half <- ref_log_lower(hh, n, k, s) < log(0.5)
    a[lower_half] <- ref_log_lower(hh, n, k, s)[lower_half]
    b[lower_half] <- ref_log_lower(hh - 1, n, k, s)[lower_half]
    expect_equal(dhindex(hh, n, k, s, log = TRUE), a + log1p(-exp(b - a)), tolerance = 1e-8,
                 label = lab)
  }
  expect_true(is.finite(dhindex(301, 5000, 3, 5, log = TRUE)))
})

test_that("quantiles invert both tails on both scales, far into the tails", {
  # the cases of the report: the smallest h with P(H > h) <= p
  expect_identical(qhindex(1e-20, 200, 3, 5, lower.tail = FALSE), 22)
  expect_identical(qhindex(-40, 200, 3, 5, lower.tail = FALSE, log.p = TRUE), 20)
  for (par in list(c(200, 3, 5), c(60, 1.5, 4), c(5000, 3, 5))) {
    n <- par[1]; k <- par[2]; s <- par[3]
    for (lp in c(-1e-8, -0.5, -5, -40, -300)) {
      q <- qhindex(lp, n, k, s, lower.tail = FALSE, log.p = TRUE)
      expect_lte(ref_log_upper(q, n, k, s), lp + 1e-12)
      if (q > 0) expect_gt(ref_log_upper(q - 1, n, k, s), lp)
      q <- qhindex(lp, n, k, s, log.p = TRUE)
      if (q < n) expect_gte(ref_log_lower(q, n, k, s), lp - 1e-12)
      if (q > 0) expect_lt(ref_log_lower(q - 1, n, k, s), lp)
      # the linear scale, where p is representable
      if (lp > -300) {
        expect_identical(qhindex(exp(lp), n, k, s, lower.tail = FALSE),
                         qhindex(lp, n, k, s, lower.tail = FALSE, log.p = TRUE))
      }
    }
  }
  expect_identical(qhindex(c(0, 1), 10, 1, 1, lower.tail = FALSE), c(10, 0))
  expect_identical(qhindex(c(-Inf, 0), 10, 1, 1, log.p = TRUE), c(0, 10))
  expect_warning(expect_true(is.nan(qhindex(0.1, 10, 1, 1, log.p = TRUE))), "NaNs produced")
})

test_that("far lower tails beyond the beta series keep their logarithms", {
  # P(H <= h) = P(Bin(n, 1 - F(h + 1)) <= h), summed term by term in log space
  n <- 397159; k <- 1.5; s <- 4
  for (h in c(33, 60)) {
    l <- stats::dbinom(0:h, n, (s / (s + h + 1))^k, log = TRUE)
    ref <- max(l) + log(sum(exp(l - max(l))))
    expect_silent(got <- phindex(h, n, k, s, log.p = TRUE))
    expect_equal(got, ref, tolerance = 1e-10)
  }
  expect_silent(d <- dhindex(33, n, k, s, log = TRUE))
  expect_true(is.finite(d) && d < -13000)
})

test_that("parameter sets of their own give what a shared set gives", {
  # points alone in their parameter set are evaluated together in vector
  # arithmetic; points that share a set go through one native call, and
  # quantiles through a table of the distribution function
  set.seed(11)
  m <- 300
  n <- sample(c(0:3, 10, 57, 400, 5000), m, TRUE)
  k <- sample(c(0.4, 1.5, 30, 1e8), m, TRUE)
  s <- sample(c(0.5, 4, 1e3, 1e8), m, TRUE)
  x <- floor(runif(m) * (n + 1))
  p <- c(runif(m - 4), 0, 1, 1e-300, 1 - 1e-15)
  shared <- function(f, v, i) f(rep(v[i], 20), n[i], k[i], s[i])[1L]
  expect_identical(dhindex(x, n, k, s), vapply(seq_len(m), function(i) shared(dhindex, x, i), 0))
  expect_identical(phindex(x, n, k, s), vapply(seq_len(m), function(i) shared(phindex, x, i), 0))
  q <- qhindex(p, n, k, s)
  expect_identical(q, vapply(seq_len(m), function(i) shared(qhindex, p, i), 0))
  # and the quantile is the smallest h with P(H <= h) >= p
  ok <- q > 0 & p > 0 & p < 1
  expect_true(all(phindex(q, n, k, s) >= p * (1 - 64 * .Machine$double.eps)))
  expect_true(all(phindex(q[ok] - 1, n[ok], k[ok], s[ok]) < p[ok]))
  # a shared set with points far apart still gets each quantile right
  pp <- c(1e-12, 0.5, 1 - 1e-12, runif(30))
  qq <- qhindex(pp, 1e6, 0.2, 1)
  expect_identical(qq, vapply(pp, function(v) qhindex(v, 1e6, 0.2, 1), 0))
  # many points of a shared set, few distinct: each is evaluated once and
  # handed to all its copies, in their places
  v <- c(rep(c(7, 0, 59, 3.5, -1, 60, 61), 40), 12)
  for (f in list(phindex, dhindex)) {
    each <- suppressWarnings(vapply(v, function(x) f(x, 60, 1.5, 4), 0))
    expect_identical(suppressWarnings(f(v, 60, 1.5, 4)), each)
  }
})

# log P(Bin(n, p) <= j), summed from j down to 0 in log space with
# dbinom(log = TRUE): a reference that does not go through pbeta
ref_binom_lower_log <- function(j, n, p) {
  vapply(seq_along(j), function(i) {
    l <- stats::dbinom(0:j[i], n, p[i], log = TRUE)
    max(l) + log(sum(exp(l - max(l))))
  }, 0)
}

test_that("far lower tails of large records: no NaN, monotone, log equal to log of linear", {
  # the cases of the report, then a grid of large records
  expect_equal(phindex(34, 1e6, 2, 1, log.p = TRUE), -634.3649, tolerance = 1e-6)
  cases <- expand.grid(n = c(1e4, 1e5, 1e6), k = c(0.5, 2, 5), s = c(1, 10))
  for (r in seq_len(nrow(cases))) {
    n <- cases$n[r]; k <- cases$k[r]; s <- cases$s[r]
    lab <- sprintf("n = %g, k = %g, s = %g", n, k, s)
    top <- qhindex(1e-15, n, k, s, lower.tail = FALSE)
    h <- 0:top
    expect_silent(lp <- phindex(h, n, k, s, log.p = TRUE))
    p <- phindex(h, n, k, s)
    ld <- dhindex(h, n, k, s, log = TRUE)
    d <- dhindex(h, n, k, s)
    expect_false(anyNA(c(lp, p, ld, d)), label = lab)
    expect_true(all(diff(lp) > 0) && all(diff(p) >= 0), label = lab)
    # the linear scale carries about 1e-12 of pbeta's error close to 1,
    # so the two scales are compared as probabilities
    normal <- p >= .Machine$double.xmin
    expect_equal(exp(lp[normal]), p[normal], tolerance = 1e-11, label = lab)
    normal <- d >= .Machine$double.xmin
    expect_equal(exp(ld[normal]), d[normal], tolerance = 1e-9, label = lab)
    # far below the double range, against the binomial sum
    deep <- h[lp < -700]
    if (length(deep)) {
      ref <- ref_binom_lower_log(deep, n, (s / (s + deep + 1))^k)
      expect_equal(lp[h %in% deep], ref, tolerance = 1e-11, label = lab)
    }
  }
  expect_false(is.nan(hindex_model(c(rep(28, 28), rep(0, 9972)),
                                   reference = c(shape = 2, scale = 10))$percentile))
})
