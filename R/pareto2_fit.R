#' Random Pareto type II counts
#'
#' Draws from the Pareto type II (Lomax) distribution with distribution
#' function \eqn{F(x) = 1 - (s / (s + x))^k}, by inverse transform.
#'
#' @param nn the number of values; if `length(nn) > 1`, its length is taken.
#' @param shape,scale the shape \eqn{k > 0} and scale \eqn{s > 0}, recycled.
#' @return A double vector of `nn` non-negative values (not rounded).
#' @family Pareto II model
#' @examples
#' set.seed(1)
#' rpareto2(5, shape = 1.5, scale = 4)
#' @export
rpareto2 <- function(nn, shape, scale) {
  if (!is.numeric(nn) || is.factor(nn)) stop_arg("nn must be a number of values to draw")
  if (length(nn) > 1L) nn <- length(nn)
  if (length(nn) != 1L || is.na(nn) || nn < 0 || !is.finite(nn))
    stop_arg("nn must be a number of values to draw")
  check_numeric_param(shape, "shape")
  check_numeric_param(scale, "scale")
  u <- stats::runif(nn)
  k <- rep_len(as.double(shape), nn)
  s <- rep_len(as.double(scale), nn)
  out <- s * expm1(-log1p(-u) / k) # s ((1 - u)^(-1/k) - 1)
  bad <- !(k > 0 & s > 0 & is.finite(k) & is.finite(s))
  if (any(bad, na.rm = TRUE)) {
    out[bad] <- NaN
    warn_arg("NaNs produced")
  }
  out
}

#' Fit a Pareto type II law to citation counts
#'
#' Maximum-likelihood estimates of the shape \eqn{k} and scale \eqn{s} of
#' the Pareto type II (Lomax) distribution, \eqn{F(x) = 1 - (s / (s +
#' x))^k}, with standard errors from the observed information.
#'
#' Whole counts are taken as the whole parts of Pareto II values, the model
#' under which [dhindex()] gives the distribution of the h-index: a count
#' \eqn{c} has probability \eqn{(s / (s + c))^k - (s / (s + c + 1))^k}.
#' Counts that are not all whole numbers are taken as Pareto II values
#' themselves (the continuous likelihood; for fixed \eqn{s} it is maximised
#' by \eqn{k(s) = n / \sum \log(1 + x_i / s)}{k(s) = n / sum log(1 + x_i / s)}, and the profile in \eqn{s}
#' is maximised numerically).
#'
#' A finite maximum exists only when the sample is more dispersed than the
#' exponential (for whole counts, the geometric) law that the Pareto II law
#' approaches as \eqn{k, s \to \infty}{k, s -> Inf}; otherwise the likelihood keeps
#' growing towards that limit and the function stops with an error, as it
#' does for a record of zeros or of a single distinct value.
#'
#' @param x a numeric vector of non-negative counts (at least two).
#' @param na.rm logical: drop missing counts? When `FALSE`, a missing count
#'   is an error.
#' @return An object of class `"zarvo_pareto2"`: a list with `estimate`
#'   (named `shape`, `scale`), `se`, `vcov`, `loglik`, `n` and `discrete`
#'   (whether the whole-count likelihood was used). It has `print`, `coef`,
#'   `vcov` and `logLik` methods.
#' @references Arnold, B. C. (2015). *Pareto Distributions*, 2nd ed.
#'   Chapman and Hall/CRC.
#' @family Pareto II model
#' @examples
#' set.seed(2)
#' x <- floor(rpareto2(500, shape = 2, scale = 10))
#' fit <- fit_pareto2(x)
#' fit
#' coef(fit)
#' @export
fit_pareto2 <- function(x, na.rm = FALSE) {
  x <- prepare_complete(x, na.rm)
  n <- length(x)
  if (n < 2L) stop_arg("x must hold at least two non-missing counts")
  if (x[1L] == 0) stop_arg("x is all zeros: the Pareto II likelihood has no finite maximum")
  if (x[1L] == x[n]) stop_arg("x holds a single distinct value: the Pareto II likelihood has no finite maximum")
  none <- function(why) stop_arg("x is ", why, ": the Pareto II likelihood has no finite maximum")
  # the moments of x / max(x), free of overflow for any finite counts
  top <- x[1L]
  z <- x / top
  m1 <- mean(z)
  m2 <- mean(z^2)
  discrete <- all(x == floor(x))
  if (discrete) {
    # the geometric limit has variance m (1 + m); a sample no more dispersed
    # than that has its supremum there (in units of max(x))
    if (!(m2 > m1 / top + 2 * m1^2)) none("not more dispersed than a geometric sample")
    counts <- tabulate_counts(x)
    nll <- function(th) -discrete_loglik(exp(th[1L]), exp(th[2L]), counts)
  } else {
    if (any(x == 0))
      stop_arg("x holds zeros among values that are not whole numbers: the Pareto II ",
               "likelihood of values grows without bound as the scale goes to 0. Fit the ",
               "whole counts (for example round(x)) or the positive values (x[x > 0])")
    if (!(m2 > 2 * m1^2)) none("not more dispersed than an exponential sample")
    nll <- function(th) {
      k <- exp(th[1L]); sc <- exp(th[2L])
      -(n * log(k) - n * log(sc) - (k + 1) * sum(log1p(x / sc)))
    }
  }
  m1x <- m1 * top
  if (discrete) {
    start <- c(log(2), log(max(m1x, 0.5)))
    opt <- fit_optim(start, nll)
    if (any(opt$par > log(m1x + 1) + 18)) none("too little dispersed (the estimates run off to infinity)")
  } else {
    # for fixed s the shape is n / sum(log1p(x / s)); the profile in log s
    profile <- function(ls) {
      sc <- exp(ls)
      tt <- sum(log1p(x / sc))
      n * log(n / tt) - n * log(sc) - n - tt
    }
    hi <- log(m1x) + 30
    o <- stats::optimize(profile, c(log(m1x) - 30, hi), maximum = TRUE, tol = 1e-12)
    o <- stats::optimize(profile, o$maximum + c(-1, 1), maximum = TRUE, tol = 1e-12)
    if (o$maximum > hi - 1) none("too little dispersed (the scale runs off to infinity)")
    ls <- o$maximum
    opt <- list(par = c(log(n / sum(log1p(x / exp(ls)))), ls), value = -o$objective)
  }
  est <- c(shape = exp(opt$par[1L]), scale = exp(opt$par[2L]))
  loglik <- -opt$value
  # a maximum at the edge of the parameter space is no estimate
  # (a scale far below one citation for whole counts, far below the largest
  # value otherwise)
  floor_scale <- if (discrete) 1e-8 else 1e-9 * top
  if (!all(is.finite(opt$par)) || !is.finite(loglik) || est[["shape"]] < 1e-6 ||
      est[["scale"]] < floor_scale)
    stop_arg("the Pareto II likelihood of x is largest at the edge of the parameter space ",
             sprintf("(shape %.3g, scale %.3g): ", est[["shape"]], est[["scale"]]),
             "a few extreme counts dominate the sample. Fit more counts, or a reference ",
             "population that holds these")
  # the observed information on the log scale, where it is well conditioned
  # at any scale; the covariance of (shape, scale) by the delta method
  hess <- tryCatch(stats::optimHess(opt$par, nll), error = function(e) NULL)
  vlog <- if (!is.null(hess) && all(is.finite(hess)))
    tryCatch(solve(hess), error = function(e) NULL)
  if (is.null(vlog) || any(!is.finite(vlog)) || any(diag(vlog) <= 0)) {
    warn_arg("the information matrix of the fit is singular: standard errors are NA. ",
             "The sample holds too little information on one of the parameters")
    v <- matrix(NA_real_, 2L, 2L)
  } else {
    v <- vlog * outer(est, est)
  }
  dimnames(v) <- list(c("shape", "scale"), c("shape", "scale"))
  structure(list(estimate = est, se = sqrt(pmax(diag(v), 0)), vcov = v,
                 loglik = loglik, n = n, discrete = discrete),
            class = "zarvo_pareto2")
}

# Minimises nll from start: BFGS, then Nelder-Mead, then BFGS again, which
# together reach the maximum of the whole-count likelihood reliably; a
# numerical failure is reported as no estimate (NA parameters).
fit_optim <- function(start, nll) {
  tryCatch({
    opt <- stats::optim(start, nll, method = "BFGS",
                        control = list(reltol = 1e-14, maxit = 1000L))
    opt <- stats::optim(opt$par, nll, method = "Nelder-Mead",
                        control = list(reltol = 1e-15, maxit = 2000L))
    stats::optim(opt$par, nll, method = "BFGS", control = list(reltol = 1e-15, maxit = 1000L))
  }, error = function(e) list(par = c(NA_real_, NA_real_), value = NA_real_))
}

# Distinct whole counts and how often each occurs.
tabulate_counts <- function(x) {
  u <- sort(unique(x))
  list(value = u, freq = tabulate(match(x, u), length(u)))
}

# Log-likelihood of whole counts, each the whole part of a Pareto II value:
# log P(c) = log((s / (s + c))^k - (s / (s + c + 1))^k)
#          = -k log1p(c / s) + log(-expm1(-k log1p(1 / (s + c)))).
discrete_loglik <- function(k, s, counts) {
  c <- counts$value
  lp <- -k * log1p(c / s) + log(-expm1(-k * log1p(1 / (s + c))))
  sum(counts$freq * lp)
}

#' @export
print.zarvo_pareto2 <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("Pareto type II fit by maximum likelihood,", x$n,
      if (isTRUE(x$discrete)) "whole counts\n\n" else "values\n\n")
  tab <- cbind(estimate = x$estimate, `std. error` = x$se)
  print(tab, digits = digits)
  cat("\nlog-likelihood:", format(x$loglik, digits = digits + 2L), "\n")
  invisible(x)
}

#' @export
coef.zarvo_pareto2 <- function(object, ...) object$estimate

#' @export
vcov.zarvo_pareto2 <- function(object, ...) object$vcov

#' @export
logLik.zarvo_pareto2 <- function(object, ...) {
  structure(object$loglik, df = 2L, nobs = object$n, class = "logLik")
}

#' The h-index of a record against its Pareto type II model
#'
#' Fits a Pareto type II law to a citation record ([fit_pareto2()]) and sets
#' the observed h-index against the distribution of the h-index of as many
#' items under the fit: its expected value, its central 95\% interval and the
#' probability of an h-index at least as large as the observed one.
#'
#' @param x a numeric vector of non-negative citation counts.
#' @param level the probability of the central interval.
#' @inheritParams fit_pareto2
#' @return An object of class `"zarvo_hindex_model"`: a list with `fit`,
#'   `observed`, `expected`, `interval` and `p_upper` (\eqn{P(H \ge}
#'   observed\eqn{)}), with a `print` method.
#' @family Pareto II model
#' @examples
#' set.seed(3)
#' x <- floor(rpareto2(60, shape = 1.4, scale = 6))
#' hindex_model(x)
#' @export
hindex_model <- function(x, level = 0.95, na.rm = FALSE) {
  level <- check_level(level)
  fit <- fit_pareto2(x, na.rm = na.rm)
  n <- fit$n
  k <- fit$estimate[["shape"]]
  s <- fit$estimate[["scale"]]
  h <- h_index(x, na.rm = na.rm)
  mass <- dhindex(0:n, n, k, s)
  structure(list(
    fit = fit, observed = h, expected = sum((0:n) * mass),
    interval = qhindex(c((1 - level) / 2, (1 + level) / 2), n, k, s),
    level = level,
    p_upper = if (h == 0) 1 else phindex(h - 1, n, k, s, lower.tail = FALSE)
  ), class = "zarvo_hindex_model")
}

#' @export
print.zarvo_hindex_model <- function(x, ...) {
  e <- x$fit$estimate
  cat(sprintf("h-index of %d items against Pareto II (shape %.4g, scale %.4g)\n\n",
              x$fit$n, e[["shape"]], e[["scale"]]))
  cat(sprintf("  observed h        %g\n", x$observed))
  cat(sprintf("  expected h        %.3f\n", x$expected))
  cat(sprintf("  central %g%%       %g to %g\n", 100 * x$level, x$interval[1], x$interval[2]))
  cat(sprintf("  P(H >= observed)  %.4g\n", x$p_upper))
  invisible(x)
}
