test_that("heavy-tailed values are fitted, not refused", {
  # at shape 0.5 the largest of 5000 values lies about 10^7 to 10^10 scales
  # above the scale; no sample may be refused as at the edge
  set.seed(25)
  est <- t(replicate(40, coef(fit_pareto2(rpareto_ii(5000, 0.5, 1)))))
  expect_true(all(abs(est[, "shape"] / 0.5 - 1) < 0.15))
  expect_true(all(abs(est[, "scale"] - 1) < 0.3))
})

test_that("the whole-count fit stops at the maximum of the likelihood", {
  set.seed(6)
  for (par in list(c(0.3, 2000), c(2, 10), c(20, 200), c(60, 2000))) {
    x <- floor(rpareto_ii(2000, par[1], par[2]))
    fit <- fit_pareto2(x)
    cnt <- ZARVO:::tabulate_counts(sort(x))
    # the score vanishes there, relative to its size one step away
    sc <- ZARVO:::discrete_score(fit$estimate[["shape"]], fit$estimate[["scale"]], cnt)
    expect_lt(max(abs(sc)), 1e-3)
    # and no start around it does better
    ll <- function(th) ZARVO:::discrete_loglik(exp(th[1]), exp(th[2]), cnt)
    for (d in list(c(0.3, 0.3), c(-0.3, 0.3), c(0.5, -0.2))) {
      o <- optim(log(fit$estimate) + d, function(th) -ll(th), method = "Nelder-Mead",
                 control = list(reltol = 1e-15, maxit = 5000))
      expect_lte(-o$value, fit$loglik + 1e-6)
    }
  }
})
