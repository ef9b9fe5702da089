# A rejection rate of `reps` samples is within Monte Carlo error of at most
# `level` when it is below level + 3 standard errors.
mc_margin <- function(level, reps) 3 * sqrt(level * (1 - level) / reps)

test_that("the bootstrap test of values holds its size with estimated parameters", {
  # the asymptotic p-value of a law given in advance rejected 0 of 3000
  # samples at 10 %; the bootstrap p-value rejects at the level
  set.seed(251)
  p <- replicate(100, {
    f <- tryCatch(fit_pareto2(rpareto_ii(40, 1.5, 3)), zarvo_error = function(e) NULL)
    if (is.null(f)) NA else gof_pareto2(f, draws = 49)$p.value
  })
  p <- p[!is.na(p)]
  expect_gt(length(p), 80)
  for (level in c(0.1, 0.2)) {
    rate <- mean(p <= level)
    expect_lte(rate, level + mc_margin(level, length(p)))
    # and the test is not the conservative one it replaces
    expect_gte(rate, level - mc_margin(level, length(p)))
  }
})

test_that("the bootstrap test of values rejects a log-normal sample", {
  set.seed(252)
  p <- replicate(10, gof_pareto2(fit_pareto2(rlnorm(400, 1, 1)), draws = 49)$p.value)
  expect_gte(mean(p <= 0.05), 0.8)
})

test_that("the whole-count chi-square test holds its size", {
  set.seed(253)
  p <- replicate(200, gof_pareto2(fit_pareto2(floor(rpareto_ii(300, 1.5, 6))))$p.value)
  expect_lte(mean(p <= 0.05), 0.05 + mc_margin(0.05, 200))
  expect_lte(mean(p <= 0.10), 0.10 + mc_margin(0.10, 200))
})

test_that("seeds make the draws reproducible and leave the caller's stream alone", {
  set.seed(4)
  f <- fit_pareto2(rpareto_ii(60, 2, 3))
  set.seed(99)
  before <- .Random.seed
  a <- gof_pareto2(f, draws = 29, seed = 7)
  expect_identical(.Random.seed, before)
  b <- gof_pareto2(f, draws = 29, seed = 7)
  expect_identical(a$p.value, b$p.value)
  expect_identical(a$draws + a$refused, 29L)
  set.seed(7); c <- gof_pareto2(f, draws = 29)
  expect_identical(c$p.value, a$p.value)
  expect_error(gof_pareto2(f, draws = 0), "draws must be a whole number", fixed = TRUE)
  expect_error(gof_pareto2(f, draws = 2.5), "draws must be a whole number", fixed = TRUE)
  expect_error(gof_pareto2(f, seed = "a"), "seed must be NULL", fixed = TRUE)
  out <- capture.output(print(summary(f, draws = 19, seed = 1)))
  expect_true(any(grepl("goodness of fit: D = .*parametric bootstrap, 1[0-9] draws", out)))
})

test_that("the goodness of fit tells a fitting law from one that does not fit", {
  set.seed(7)
  good <- gof_pareto2(fit_pareto2(floor(rpareto_ii(2000, 1.4, 8))))
  expect_s3_class(good, "htest")
  expect_equal(sum(good$observed), 2000)
  expect_equal(sum(good$expected), 2000)
  expect_equal(unname(good$statistic), sum((good$observed - good$expected)^2 / good$expected))
  expect_true(all(good$expected >= 5))
  expect_gt(good$p.value, 1e-3)
  # two populations of very different scales are no single Pareto II law
  mix <- c(floor(rpareto_ii(1500, 8, 5)), floor(rpareto_ii(500, 8, 2000)))
  expect_lt(gof_pareto2(fit_pareto2(mix))$p.value, 1e-6)
  # values: the Kolmogorov-Smirnov distance
  y <- rpareto_ii(1000, 2, 3)
  ks <- gof_pareto2(fit_pareto2(y), draws = 199)
  expect_named(ks$statistic, "D")
  expect_gt(ks$p.value, 0.01)
  # every draw from the fitted law lies closer to its own fit than the mixture
  far <- gof_pareto2(fit_pareto2(c(rpareto_ii(800, 8, 1), rpareto_ii(200, 8, 500))), draws = 199)
  expect_identical(far$p.value, 1 / 200)
  expect_error(gof_pareto2(c(1, 2)), "fit must be a fit from fit_pareto2()", fixed = TRUE)
  expect_error(gof_pareto2(fit_pareto2(c(0, 0, 0, 1, 5, 40))), "too few classes", fixed = TRUE)
})
