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

test_that("fit_pareto2 recovers known parameters within their standard errors", {
  set.seed(9)
  cases <- list(c(2, 10), c(1.2, 3), c(4, 40))
  for (par in cases) {
    x <- floor(rpareto_ii(4000, par[1], par[2]))
    fit <- fit_pareto2(x)
    z <- abs(coef(fit) - par) / fit$se
    expect_true(all(z < 3), label = paste(par, collapse = ", "))
    expect_true(fit$discrete)
    expect_s3_class(logLik(fit), "logLik")
    # the maximum: nearby parameters have a smaller likelihood
    for (d in list(c(1.05, 1), c(0.95, 1), c(1, 1.05), c(1, 0.95)))
      expect_lt(ZARVO:::discrete_loglik(coef(fit)[1] * d[1], coef(fit)[2] * d[2],
                                        ZARVO:::tabulate_counts(x)), fit$loglik)
  }
  y <- rpareto_ii(3000, 1.5, 2)
  fit <- fit_pareto2(y)
  expect_false(fit$discrete)
  expect_true(all(abs(coef(fit) - c(1.5, 2)) / fit$se < 3))
  expect_equal(vcov(fit)["shape", "shape"], fit$se[["shape"]]^2)
  expect_output(print(fit), "Pareto type II fit")
})

test_that("fit_pareto2 refuses samples without a finite maximum", {
  set.seed(10)
  cases <- list(
    list(c(0, 0, 0), "x is all zeros"),
    list(c(4, 4, 4, 4), "x holds a single distinct value"),
    list(rpois(200, 5), "not more dispersed than a geometric sample"),
    list(rexp(200), "not more dispersed than an exponential sample"),
    list(runif(300), "not more dispersed than an exponential sample"),
    list(3, "at least two")
  )
  for (cs in cases) expect_error(fit_pareto2(cs[[1]]), cs[[2]], fixed = TRUE)
})

test_that("fit_pareto2 stays sound at any scale and says why where it cannot fit", {
  # scale equivariance: the standard error of the shape does not depend on
  # the scale, so at scale 1e6 it is what it is at scale 10
  set.seed(4)
  u <- runif(200)
  draw <- function(s) floor(s * ((1 - u)^(-1 / 0.3) - 1))
  big <- fit_pareto2(draw(1e6))
  small <- fit_pareto2(draw(10))
  expect_true(all(is.finite(big$se)) && all(big$se > 0))
  expect_gt(big$vcov["scale", "scale"], 0)
  expect_equal(big$se[["shape"]], small$se[["shape"]], tolerance = 0.3)
  expect_equal(big$se[["shape"]], 0.02, tolerance = 0.5)
  cases <- list(
    list(c(0, 1e300), "no finite maximum"),
    list(c(rep(0, 999), 1000), "edge of the parameter space"),
    list(c(0, 0, 0, 1e6), "edge of the parameter space"),
    list(c(0, 2, 5, 9, 40) / 3.3, "zeros among values that are not whole numbers")
  )
  for (cs in cases) {
    err <- tryCatch(fit_pareto2(cs[[1]]), error = identity)
    expect_s3_class(err, "zarvo_error")
    expect_match(conditionMessage(err), cs[[2]], fixed = TRUE, label = deparse(cs[[1]]))
  }
  expect_error(hindex_model(c(rep(0, 50), 1e12)), "edge of the parameter space", fixed = TRUE)
  # three counts far apart: an interior maximum, not an error from inside R
  fit <- fit_pareto2(c(0, 1, 2^53))
  expect_true(all(is.finite(coef(fit))) && all(is.finite(fit$se)))
})

test_that("the fit has the methods a model object has", {
  set.seed(6)
  fit <- fit_pareto2(floor(rpareto_ii(400, 1.5, 5)))
  ci <- confint(fit)
  expect_identical(dimnames(ci), list(c("shape", "scale"), c("2.5 %", "97.5 %")))
  expect_true(all(ci[, 1] < coef(fit) & coef(fit) < ci[, 2]))
  expect_true(all(confint(fit, level = 0.99)[, 1] < ci[, 1]))
  expect_identical(confint(fit, "scale"), ci["scale", , drop = FALSE])
  df <- as.data.frame(fit)
  expect_identical(df$shape, coef(fit)[["shape"]])
  expect_identical(df$n, 400L)
  out <- capture.output(print(summary(fit)))
  expect_true(any(grepl("97.5 %", out, fixed = TRUE)))
  expect_true(any(grepl("goodness of fit: X-squared", out, fixed = TRUE)))
})
