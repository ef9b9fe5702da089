# The h-index model for records of several strata: the Poisson-binomial law
# of h against the distribution of dhindex() (one law), against a plain-R
# recursion written from the definition and against simulation (several
# laws); the pooling of small strata; the checks of the arguments.

test_that("with one law the model equals the distribution of dhindex() to 1e-12", {
  k <- 1.3; s <- 4
  n <- c(1, 2, 3, 7, 20, 60, 150)
  h <- c(0, 1, 3, 2, 9, 12, 40)
  surv <- matrix((s / (s + 0:151))^k, 1L)
  got <- ZARVO:::mixed_rows(n, rep(1L, sum(n)), surv, h, 0.9)
  want <- ZARVO:::model_rows(n, h, k, s, 0.9)
  expect_lt(max(abs(got$expected - want$expected)), 1e-12)
  expect_lt(max(abs(got$p_upper - want$p_upper)), 1e-12)
  expect_lt(max(abs(got$percentile - want$percentile)) / 100, 1e-12)
  expect_identical(got$lower, want$lower)
  expect_identical(got$upper, want$upper)
  # and through the table: a single stratum is the pooled model
  set.seed(5)
  M <- data.frame(AU = paste0("U", sample(1:40, 600, TRUE)), ONE = "X",
                  TC = floor(rpareto_ii(600, shape = 1.6, scale = 6)))
  a <- suppressMessages(hindex_model(M, by = "AU", strata = "ONE"))
  b <- suppressMessages(hindex_model(M, by = "AU"))
  expect_equal(attr(a, "reference")[c("shape", "scale")],
               as.data.frame(as.list(attr(b, "reference"))), tolerance = 1e-12)
  # (the intervals from the fit's own uncertainty are the single law's alone)
  same <- intersect(names(a), names(b))
  expect_identical(setdiff(names(b), same),
                   c("p_upper_low", "p_upper_high", "percentile_low", "percentile_high"))
  expect_equal(a[same], b[same], tolerance = 1e-12, ignore_attr = TRUE)
})

# P(H >= t) for independent counts with survival functions surv_i(t), from
# the definition: the full law of N_t by the recursion over the items.
tail_by_definition <- function(t, S) {
  p <- S(t)
  f <- 1
  for (pi in p) f <- c(f * (1 - pi), 0) + c(0, f * pi)
  sum(f[(t + 1):length(f)])
}

test_that("several laws: the exact law agrees with the definition and with simulation", {
  k <- c(0.9, 2.5, 1.4); s <- c(2, 15, 5)
  law <- c(1, 1, 2, 3, 2, 2, 1, 3, 3, 2, 1, 1, 2, 3, 2, 1, 3, 1, 2, 2)
  n <- length(law)
  surv <- (outer(s, 0:(n + 1), function(sc, t) sc / (sc + t)))^k
  S <- function(t) (s[law] / (s[law] + t))^k[law]
  tails <- vapply(1:n, tail_by_definition, 0, S = S)
  got <- ZARVO:::mixed_rows(n, law, surv, 6, 0.95)
  expect_equal(got$expected, sum(tails), tolerance = 1e-13)
  expect_equal(got$p_upper, tails[6], tolerance = 1e-13)
  expect_equal(got$percentile, 100 * (1 - tails[6] + (tails[6] - tails[7]) / 2),
               tolerance = 1e-13)
  cdf <- 1 - c(tails, 0)          # P(H <= h), h = 0..n
  expect_identical(got$lower, which(cdf >= 0.025)[1] - 1)
  expect_identical(got$upper, which(1 - cdf <= 0.025)[1] - 1)
  # simulation: 20000 records drawn item by item from their laws
  set.seed(11)
  R <- 20000
  X <- matrix(floor(rpareto_ii(R * n, shape = rep(k[law], R), scale = rep(s[law], R))),
              nrow = n)
  H <- apply(X, 2, h_index)
  se <- sd(H) / sqrt(R)
  expect_lt(abs(mean(H) - got$expected), 4 * se)
  for (t in 4:9) {
    p <- tails[t]
    expect_lt(abs(mean(H >= t) - p), 4 * sqrt(p * (1 - p) / R) + 1e-9)
  }
})

test_that("a table of strata: laws per stratum, small strata pooled up a level", {
  set.seed(8)
  n <- 1500
  M <- data.frame(AU = paste0("U", sample(1:120, n, TRUE)),
                  WC = sample(c("BIO", "MATH"), n, TRUE, prob = c(2, 1)),
                  PY = sample(2018:2020, n, TRUE))
  M$PY[M$WC == "MATH" & M$PY == 2020][-(1:10)] <- 2019L   # MATH 2020: ten items
  M$TC <- floor(rpareto_ii(n, shape = ifelse(M$WC == "BIO", 1.2, 2.2),
                         scale = ifelse(M$WC == "BIO", 8, 3)))
  tab <- hindex_model(M, by = "AU", strata = c("WC", "PY"), min_stratum = 30)
  laws <- attr(tab, "reference")
  # each year of a field on its own, but MATH 2020 (ten items) takes the
  # law of MATH across its years
  expect_equal(laws$level, c(2, 2, 2, 2, 2, 1))
  expect_identical(laws$WC, rep(c("BIO", "MATH"), each = 3))
  expect_identical(laws$PY, c(2018L, 2019L, 2020L, 2018L, 2019L, NA))
  expect_equal(laws$items, c(as.vector(table(M$WC, M$PY))[c(1, 3, 5, 2, 4)], 536))
  fit_math <- fit_pareto2(M$TC[M$WC == "MATH"])
  expect_equal(unlist(laws[6, c("shape", "scale")]), fit_math$estimate, tolerance = 1e-6)
  # every unit: the observed h, and its h under the mixed law
  ref <- impact(M, by = "AU", indices = c("items", "h"))
  expect_identical(tab$h, ref$h)
  expect_identical(tab$items, ref$items)
  expect_true(all(tab$lower <= tab$expected & tab$expected <= tab$upper))
  expect_true(all(tab$p_upper > 0 & tab$p_upper <= 1))
  # an item in two fields follows the equal mixture of their laws
  M2 <- M
  M2$WC[1] <- "BIO;MATH"
  expect_no_error(hindex_model(M2, by = "AU", strata = "WC"))
})

test_that("strata and min_stratum are checked", {
  M <- data.frame(AU = c("A", "B"), WC = "X", TC = c(1, 2))
  cases <- list(
    list(quote(hindex_model(M$TC, strata = "WC")), "strata needs a bibliographic table"),
    list(quote(hindex_model(M, strata = "FIELD")),
         'strata names the column "FIELD", which the table does not have'),
    list(quote(hindex_model(M, strata = "WC", min_stratum = 1)),
         "min_stratum must be a single number of at least 2"),
    list(quote(hindex_model(M, strata = "WC", reference = c(shape = 1, scale = 1))),
         "strata fits a law to each stratum"),
    list(quote(hindex_model(M, strata = "WC")), "the pooled counts of all items have no Pareto II fit"))
  for (cs in cases) expect_error(eval(cs[[1L]]), cs[[2L]], fixed = TRUE, class = "zarvo_error")
})
