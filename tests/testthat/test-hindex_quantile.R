# The quantile is defined through the distribution function: with R's fuzz
# t = p (1 - 64 eps), qhindex() is the smallest h in 0..n with
# P(H <= h) >= t; on the upper tail the smallest h with P(H > h) <= t.  So
# q is right exactly when the tail at q passes t and the tail at q - 1 does
# not; phindex() gives both, on the tail and the scale asked for.
check_inverse <- function(p, n, k, s, lower.tail = TRUE, log.p = FALSE, label = "") {
  q <- qhindex(p, n, k, s, lower.tail = lower.tail, log.p = log.p)
  len <- length(q)
  p <- rep_len(p, len); n <- rep_len(n, len); k <- rep_len(k, len); s <- rep_len(s, len)
  fuzz <- 64 * .Machine$double.eps
  t <- if (log.p) p + fuzz * pmax(1, abs(p)) * (if (lower.tail) -1 else 1)
       else p * (if (lower.tail) 1 - fuzz else 1 + fuzz)
  at <- phindex(q, n, k, s, lower.tail = lower.tail, log.p = log.p)
  before <- phindex(q - 1, n, k, s, lower.tail = lower.tail, log.p = log.p)
  # the ends of the probability scale are the ends of the support
  inner <- if (log.p) p < 0 & p > -Inf else p > 0 & p < 1
  inner[is.na(inner)] <- FALSE
  if (lower.tail) {
    ok_at <- at >= t | q == n
    ok_before <- before < t | q == 0
  } else {
    ok_at <- at <= t | q == n
    ok_before <- before > t | q == 0
  }
  expect_true(all(q == round(q) & q >= 0 & q <= n), label = label)
  bad <- which(inner & !(ok_at & ok_before))
  expect_identical(bad, integer(0), label = label)
  invisible(q)
}

# A random table of parameters: numbers of items from 0 to 2^31 (and 2^53),
# shapes and scales over eight orders of magnitude with some at the
# extremes, and probabilities everywhere on (0, 1), far into both tails.
random_table <- function(m, seed) {
  set.seed(seed)
  lu <- function(m, a, b) exp(stats::runif(m, log(a), log(b)))
  n <- round(c(sample(0:6, m / 8, TRUE), sample(7:300, 3 * m / 8, TRUE),
               lu(m / 4, 300, 1e6), lu(m / 8, 1e6, 2^31), rep(2^53, m / 8)))
  k <- c(lu(m * 0.9, 0.05, 30), sample(c(1e-3, 1e17, 1e300), m / 10, TRUE))
  s <- c(lu(m * 0.9, 0.05, 1e3), sample(c(1e-3, 1e17, 1e300), m / 10, TRUE))
  o <- sample(m)
  p <- c(stats::runif(m / 2), lu(m / 4, 1e-300, 1e-2), 1 - lu(m / 4, 1e-16, 1e-2))
  list(n = n, k = k[o], s = s[sample(m)], p = p[sample(m)],
       lp = -lu(m, 1e-15, 1e4))
}

test_that("quantiles invert the distribution function on a random table", {
  r <- random_table(4000, 11)
  check_inverse(r$p, r$n, r$k, r$s, label = "lower")
  check_inverse(r$p, r$n, r$k, r$s, lower.tail = FALSE, label = "upper")
  check_inverse(r$lp, r$n, r$k, r$s, log.p = TRUE, label = "lower, log")
  check_inverse(r$lp, r$n, r$k, r$s, lower.tail = FALSE, log.p = TRUE, label = "upper, log")
  # the same points in runs that share a parameter set, where one table of
  # the distribution function serves each run
  for (par in list(c(60, 1.5, 4), c(1e5, 0.8, 2), c(3, 2, 1))) {
    lab <- paste(par, collapse = "/")
    check_inverse(r$p, par[1], par[2], par[3], label = lab)
    check_inverse(r$p, par[1], par[2], par[3], lower.tail = FALSE, label = lab)
    check_inverse(r$lp, par[1], par[2], par[3], log.p = TRUE, label = lab)
    check_inverse(r$lp, par[1], par[2], par[3], lower.tail = FALSE, log.p = TRUE, label = lab)
  }
  mixed <- rep(c(10, 2000, 1e6), length.out = length(r$p))
  check_inverse(r$p, mixed, 1.5, 4, label = "three shared sets")
  # a long table in which one parameter set holds half of the points and
  # every other point has a set of its own
  m <- 3 * 4096
  half <- rep(c(TRUE, FALSE), m / 2)
  k <- ifelse(half, 1.5, stats::runif(m, 1, 3))
  s <- ifelse(half, 4, stats::runif(m, 1, 10))
  check_inverse(rep_len(r$p, m), 500, k, s, label = "one set among sets of their own")
})

test_that("probabilities at and next to the values of the distribution function", {
  # p equal to P(H <= h), or a few units of its last digits away, is where a
  # shortcut that trusted the bound on the jump too far would go wrong;
  # records up to 2^31 items, where pbeta() of a rounded argument keeps
  # only about nine digits
  for (n in c(40, 1e6, 2e9)) for (k in c(0.7, 3)) {
    h <- qhindex(0.5, n, k, 4) + (-15:15)
    h <- h[h >= 0 & h < n]
    lab <- sprintf("n = %g, k = %g", n, k)
    for (e in c(-1e-8, -1e-10, -1e-13, 0, 1e-13, 1e-10, 1e-8)) {
      check_inverse(pmin(phindex(h, n, k, 4) * (1 + e), 1), n, k, 4, label = lab)
      check_inverse(pmin(phindex(h, n, k, 4, lower.tail = FALSE) * (1 + e), 1), n, k, 4,
                    lower.tail = FALSE, label = lab)
    }
  }
})

test_that("the exact search finds the answer from any start", {
  # from the worst starts (the ends of the support, or at random) the
  # search must give what it gives from its own start, on either tail and
  # either scale
  set.seed(3)
  m <- 2000
  n <- sample(c(1, 2, 5, 40, 1000, 1e6), m, TRUE)
  k <- exp(stats::runif(m, log(0.3), log(5)))
  s <- exp(stats::runif(m, log(0.5), log(50)))
  p <- c(stats::runif(m / 2), exp(stats::runif(m / 2, log(1e-200), log(1e-3))))
  for (lt in c(TRUE, FALSE)) for (lg in c(FALSE, TRUE)) {
    t <- if (lg) log(p) else p
    good <- search_quantile(t, n, k, s, qnorm_start(t, n, k, s, lt, lg), lt, lg)
    starts <- list(rep(0, m), n - 1, floor(stats::runif(m) * n), pmax(good - 1, 0),
                   pmin(good + 1, n - 1))
    for (h0 in starts)
      expect_identical(search_quantile(t, n, k, s, h0, lt, lg), good, label = paste(lt, lg))
  }
  expect_identical(search_quantile(0.5, 0, 1, 1, 0), 0)
})

test_that("the jump of the distribution function is bounded from below", {
  # dhindex() gives the jump C(h) - C(h - 1) to full relative accuracy on
  # either half of the distribution; the bound must stay below it, and in
  # the body of the distribution take most of it
  cases <- expand.grid(n = c(2, 30, 5000, 1e6), k = c(0.5, 1.5, 4), s = c(0.5, 4, 200))
  for (r in seq_len(nrow(cases))) {
    n <- cases$n[r]; k <- cases$k[r]; s <- cases$s[r]
    # a grid over the support and every h in the body of the distribution
    ends <- qhindex(c(1e-9, 1 - 1e-9), n, k, s)
    h <- unique(c(round(seq(1, n - 1, length.out = 100)), seq(max(ends[1], 1), min(ends[2], n - 1))))
    g <- gap_bound(h, n, k, s)$gap
    jump <- dhindex(h, n, k, s)
    lab <- sprintf("n = %g, k = %g, s = %g", n, k, s)
    # (below 1e-300 the masses lose digits to subnormal numbers)
    expect_true(all(g >= 0 & g <= jump * (1 + 1e-12) + 1e-300), label = lab)
    body <- jump > 1e-3 * max(jump)
    expect_gt(min(g[body] / jump[body]), 0.8, label = lab)
  }
})

test_that("the ends of the probability scale, NA, NaN and recycling", {
  n <- c(0, 1, 7, 2^53)
  for (lt in c(TRUE, FALSE)) for (lg in c(TRUE, FALSE)) {
    zero <- if (lg) -Inf else 0
    one <- if (lg) 0 else 1
    got <- qhindex(rep(c(zero, one), each = 4), n, 1.5, 4, lower.tail = lt, log.p = lg)
    want <- if (lt) c(0, 0, 0, 0, n) else c(n, 0, 0, 0, 0)
    expect_identical(got, want, label = paste(lt, lg))
  }
  expect_identical(qhindex(c(NA, 0.5, NaN), 5, 1, 1), c(NA, qhindex(0.5, 5, 1, 1), NaN))
  expect_identical(qhindex(0.5, c(NA, 5), 1, 1)[1L], NA_real_)
  got <- qhindex(c(0.1, 0.9), n = c(5, 50, 500, 5000), shape = 1.2, scale = c(2, 8))
  want <- mapply(qhindex, c(0.1, 0.9), c(5, 50, 500, 5000), 1.2, c(2, 8))
  expect_identical(got, want)
  expect_identical(qhindex(numeric(0), 5, 1, 1), numeric(0))
  # p just inside (0, 1): the smallest double and the largest below 1
  expect_identical(qhindex(c(2^-1074, 1 - 2^-53), 1e6, 1.5, 4),
                   qhindex(c(2^-1074, 1 - 2^-53), c(1e6, 1e6), c(1.5, 1.5), c(4, 4)))
  check_inverse(c(2^-1074, 1e-300, 1 - 2^-53, 1 - 1e-15), 1e6, 1.5, 4)
})

test_that("random h-indices are the quantiles of uniform draws", {
  n <- c(1, 20, 3000, 1e6)
  set.seed(9)
  r <- rhindex(400, n, 1.3, 6)
  set.seed(9)
  expect_identical(r, qhindex(stats::runif(400), rep_len(n, 400), 1.3, 6))
  set.seed(9)
  r <- rhindex(400, 50, c(1, 2), 3)
  set.seed(9)
  expect_identical(r, qhindex(stats::runif(400), 50, rep_len(c(1, 2), 400), 3))
})
