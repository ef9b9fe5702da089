pcall <- function(name, v, n, k, s) {
  .C(name, as.double(v), length(v), as.double(n), as.double(k), as.double(s),
     PACKAGE = "ZARVO", NAOK = TRUE)[[1]]
}

# Independent reference from the definition of H: H <= h exactly when fewer
# than h + 1 of the n counts reach h + 1, and each count reaches h + 1 with
# probability 1 - F(h + 1) = (s / (s + h + 1))^k.
ref_cdf <- function(h, n, k, s) {
  ifelse(h >= n, 1, stats::pbinom(h, n, (s / (s + h + 1))^k))
}

test_that("small samples with k = 1, s = 1 give the hand-derived values", {
  # the table the native suite reads too; F(1) = 1/2, F(2) = 2/3
  cases <- read_cases("hindex_small_samples.csv")
  expect_identical(nrow(cases), 4L)
  for (i in seq_len(nrow(cases)))
    expect_equal(pcall(cases$routine[i], case_numbers(cases$x[i]), as.double(cases$n[i]), 1, 1),
                 case_numbers(cases$want[i]), tolerance = 1e-14,
                 label = paste(cases$routine[i], "n =", cases$n[i]))
})

grid <- expand.grid(n = c(1, 2, 5, 17, 60), k = c(0.3, 1, 2.5), s = c(0.5, 3, 40))

test_that("masses sum to 1 and the distribution function is their cumulative sum", {
  for (r in seq_len(nrow(grid))) {
    n <- grid$n[r]; k <- grid$k[r]; s <- grid$s[r]
    d <- pcall("pareto2_dhirsch", 0:n, n, k, s)
    p <- pcall("pareto2_phirsch", 0:n, n, k, s)
    lab <- sprintf("n = %g, k = %g, s = %g", n, k, s)
    expect_true(all(d >= -1e-15), label = lab)
    expect_equal(sum(d), 1, tolerance = 1e-12, label = lab)
    expect_equal(p, cumsum(d), tolerance = 1e-12, label = lab)
    expect_equal(p, ref_cdf(0:n, n, k, s), tolerance = 1e-12, label = lab)
  }
})

test_that("points near 0 and n and non-whole points are classified as stated", {
  n <- 5; k <- 1.5; s <- 2
  d <- function(v) pcall("pareto2_dhirsch", v, n, k, s)
  p <- function(v) pcall("pareto2_phirsch", v, n, k, s)
  mass <- pcall("pareto2_dhirsch", 0:n, n, k, s)
  cdf <- ref_cdf(0:n, n, k, s)
  # within 1e-10 of n: the top, within 1e-10 of 0: the bottom
  expect_equal(d(c(n - 1e-10, n + 1e-10)), rep(mass[n + 1], 2), tolerance = 1e-14)
  expect_identical(p(c(n - 1e-10, n + 1e-10)), c(1, 1))
  expect_equal(d(c(1e-10, -0)), rep(mass[1], 2), tolerance = 1e-14)
  expect_identical(d(-1e-10), 0)
  expect_identical(d(n + 1e-8), 0)
  # non-whole points: d at floor(v + eps), p at floor(v)
  expect_equal(d(c(2.2, 2.9999999999, 3.7)), mass[c(3, 4, 4)], tolerance = 1e-13)
  expect_equal(p(c(2.2, 2.9999999999, 4.99)), cdf[c(3, 3, 5)], tolerance = 1e-13)
  expect_identical(p(-0.5), 0)
})

test_that("simulated h-indices follow the masses", {
  set.seed(42)
  n <- 20; k <- 1.4; s <- 6
  reps <- 20000
  u <- matrix(runif(n * reps), nrow = n)
  counts <- s * ((1 - u)^(-1 / k) - 1) # Pareto II by inverse transform
  h <- apply(counts, 2, function(x) sum(sort(x, decreasing = TRUE) >= seq_len(n)))
  mass <- pcall("pareto2_dhirsch", 0:n, n, k, s)
  observed <- tabulate(h + 1, nbins = n + 1)
  # pool the sparse tails so that every cell expects at least 5
  expected <- mass * reps
  keep <- expected >= 5
  lo <- min(which(keep)); hi <- max(which(keep))
  pool <- function(v) c(sum(v[seq_len(lo)]), v[(lo + 1):(hi - 1)], sum(v[hi:(n + 1)]))
  chi <- suppressWarnings(stats::chisq.test(pool(observed), p = pool(mass)))
  expect_gt(chi$p.value, 1e-4)
})

test_that("the lower tail keeps its digits for large shape and scale", {
  # reference: H <= h when at most h of the n counts reach h + 1, each with
  # probability (s / (s + h + 1))^k, formed in log space
  ref <- function(h, n, k, s) stats::pbinom(h, n, exp(k * log1p(-(h + 1) / (s + h + 1))))
  for (ks in c(1e4, 1e8, 1e16, 1e300)) {
    n <- 20
    h <- 0:(n - 1)
    expect_equal(pcall("pareto2_phirsch", h, n, ks, ks), ref(h, n, ks, ks), tolerance = 1e-12,
                 label = paste("k = s =", ks))
    d <- pcall("pareto2_dhirsch", 0:n, n, ks, ks)
    expect_equal(sum(d), 1, tolerance = 1e-12)
  }
  # the exponential limit: (1 - e^-1)^5
  expect_equal(phindex(0, 5, 1e300, 1e300), (1 - exp(-1))^5, tolerance = 1e-14)
  expect_equal(sum(dhindex(0:5, 5, 1e300, 1e300)), 1, tolerance = 1e-14)
  expect_identical(qhindex(0.5, 20, 1e17, 1e17), 2)
})
