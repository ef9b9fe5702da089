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
#'   (named `shape`, `scale`), `se`, `vcov`, `loglik`, `n`, `discrete`
#'   (whether the whole-count likelihood was used) and `data` (the counts,
#'   tabulated, or the values). It has methods `print`, `summary` (with the
#'   goodness of fit, [gof_pareto2()], to which it passes its `draws` and
#'   `seed`), `coef`, `vcov`, `confint` (Wald
#'   intervals on the log scale, where the likelihood is closer to
#'   quadratic: \eqn{\exp(\log \hat k \pm z\, se(\hat k) / \hat k)}{exp(log(k) +- z se(k) / k)}), `logLik`,
#'   `plot` (a hanging rootogram of whole counts, a quantile-quantile plot
#'   of values, against the fitted law) and `as.data.frame`.
#' @references Arnold, B. C. (2015). *Pareto Distributions*, 2nd ed.
#'   Chapman and Hall/CRC.
#' @family Pareto II model
#' @examples
#' set.seed(2)
#' x <- floor(rpareto_ii(500, shape = 2, scale = 10))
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
  here <- environment()
  none <- function(why)
    stop_arg("x is ", why, ": the Pareto II likelihood has no finite maximum", call = here)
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
    gr <- function(th) -discrete_score(exp(th[1L]), exp(th[2L]), counts)
  } else {
    if (any(x == 0))
      stop_arg("x holds zeros among values that are not whole numbers: the Pareto II ",
               "likelihood of values grows without bound as the scale goes to 0. Fit the ",
               "whole counts (for example round(x)) or the positive values (x[x > 0])")
    if (!(m2 > 2 * m1^2)) none("not more dispersed than an exponential sample")
    nll <- function(th) {
      -sum(law_log_density(x, exp(th[1L]), exp(th[2L])))
    }
  }
  m1x <- m1 * top
  if (discrete) {
    start <- c(log(2), log(max(m1x, 0.5)))
    opt <- fit_optim(start, nll, gr)
    if (any(opt$par > log(m1x + 1) + 18)) none("too little dispersed (the estimates run off to infinity)")
  } else {
    # for fixed s the shape is n / sum(log1p(x / s)); the profile in log s
    profile <- function(ls) {
      sc <- exp(ls)
      tt <- sum(log1p(x / sc))
      n * log(n / tt) - n * log(sc) - n - tt
    }
    # the scale is sought from far below the smallest value to far above the
    # mean: heavy tails put the largest value many orders of magnitude above
    # the scale, the smallest value is of its order or below it
    hi <- log(m1x) + 30
    o <- stats::optimize(profile, c(log(x[n]) - 30, hi), maximum = TRUE, tol = 1e-12)
    o <- stats::optimize(profile, o$maximum + c(-1, 1), maximum = TRUE, tol = 1e-12)
    if (o$maximum > hi - 1) none("too little dispersed (the scale runs off to infinity)")
    ls <- o$maximum
    opt <- list(par = c(log(n / sum(log1p(x / exp(ls)))), ls), value = -o$objective)
  }
  est <- c(shape = exp(opt$par[1L]), scale = exp(opt$par[2L]))
  loglik <- -opt$value
  # a maximum at the edge of the parameter space is no estimate
  # (a scale far below one citation for whole counts, far below the
  # smallest value otherwise)
  floor_scale <- if (discrete) 1e-8 else 1e-9 * x[n]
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
                 loglik = loglik, n = n, discrete = discrete,
                 data = if (discrete) counts else list(value = rev(x))),
            class = "zarvo_pareto2")
}

# Minimises nll (with gradient gr) from start: BFGS, then Nelder-Mead,
# then BFGS again, which together reach the maximum of the whole-count
# likelihood reliably, and a last quasi-Newton polish with the analytic
# gradient, which settles on the maximum along the flat ridge of large
# shapes and scales; a numerical failure is reported as no estimate (NA
# parameters).
fit_optim <- function(start, nll, gr) {
  tryCatch({
    opt <- stats::optim(start, nll, gr, method = "BFGS",
                        control = list(reltol = 1e-14, maxit = 1000L))
    opt <- stats::optim(opt$par, nll, method = "Nelder-Mead",
                        control = list(reltol = 1e-15, maxit = 2000L))
    opt <- stats::optim(opt$par, nll, gr, method = "BFGS",
                        control = list(reltol = 1e-15, maxit = 1000L))
    pol <- stats::nlminb(opt$par, nll, gr, control = list(rel.tol = 1e-15, iter.max = 500L))
    if (is.finite(pol$objective) && pol$objective < opt$value)
      opt <- list(par = pol$par, value = pol$objective)
    opt
  }, error = function(e) list(par = c(NA_real_, NA_real_), value = NA_real_))
}

# Distinct whole counts and how often each occurs.
tabulate_counts <- function(x) {
  u <- sort(unique(x))
  list(value = u, freq = tabulate(match(x, u), length(u)))
}

# Log-likelihood of tabulated whole counts (count_log_mass()).
discrete_loglik <- function(k, s, counts) {
  sum(counts$freq * count_log_mass(counts$value, k, s))
}

# The score of the whole-count log-likelihood in the log parameters
# (d / d log k, d / d log s).  With L = log1p(1 / (s + c)),
#   log P(c) = -k log1p(c / s) + log(1 - exp(-k L)),
#   d / dk = -log1p(c / s) + L / expm1(k L),
#   d / ds = k c / (s (s + c)) - k / ((s + c) (s + c + 1) expm1(k L)).
discrete_score <- function(k, s, counts) {
  c <- counts$value; f <- counts$freq
  l1 <- log1p(1 / (s + c))
  e <- expm1(k * l1)
  dk <- -log1p(c / s) + l1 / e
  ds <- k * c / (s * (s + c)) - k / ((s + c) * (s + c + 1) * e)
  c(k * sum(f * dk), s * sum(f * ds))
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

#' @export
confint.zarvo_pareto2 <- function(object, parm, level = 0.95, ...) {
  level <- check_level(level)
  est <- object$estimate
  z <- stats::qnorm((1 + level) / 2)
  half <- z * object$se / est
  out <- cbind(est * exp(-half), est * exp(half))
  dimnames(out) <- list(names(est), conf_names(level))
  if (missing(parm)) out else out[parm, , drop = FALSE]
}

#' @export
as.data.frame.zarvo_pareto2 <- function(x, row.names = NULL, optional = FALSE, ...) {
  data.frame(shape = x$estimate[["shape"]], scale = x$estimate[["scale"]],
             se_shape = x$se[["shape"]], se_scale = x$se[["scale"]], loglik = x$loglik,
             n = x$n, discrete = x$discrete, row.names = row.names)
}

#' @export
summary.zarvo_pareto2 <- function(object, level = 0.95, draws = 999L, seed = NULL, ...) {
  ci <- stats::confint(object, level = level)
  tab <- cbind(estimate = object$estimate, `std. error` = object$se, ci)
  gof <- tryCatch(gof_pareto2(object, draws = draws, seed = seed),
                  zarvo_error = function(e) conditionMessage(e))
  structure(list(fit = object, coefficients = tab, gof = gof),
            class = "summary.zarvo_pareto2")
}

#' @export
print.summary.zarvo_pareto2 <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  f <- x$fit
  cat("Pareto type II fit by maximum likelihood,", f$n,
      if (isTRUE(f$discrete)) "whole counts\n\n" else "values\n\n")
  print(x$coefficients, digits = digits)
  cat("\nlog-likelihood:", format(f$loglik, digits = digits + 2L), "\n")
  if (is.character(x$gof)) {
    cat("goodness of fit: not tested (", x$gof, ")\n", sep = "")
  } else {
    g <- x$gof
    how <- if (!is.null(g$parameter)) sprintf(" on %g df", g$parameter)
           else sprintf(" (parametric bootstrap, %d draws)", g$draws)
    cat(sprintf("goodness of fit: %s = %.4g%s, p-value %s\n", names(g$statistic),
                g$statistic, how, format.pval(g$p.value, digits = 3)))
  }
  invisible(x)
}

# Classes of whole counts that double in width (0, 1, 2-3, 4-7, ...), up to
# the class of the largest count, the last one open: their observed and
# expected numbers of counts under the fitted law.
count_classes <- function(fit) {
  k <- fit$estimate[["shape"]]; s <- fit$estimate[["scale"]]
  v <- fit$data$value; f <- fit$data$freq
  top <- max(v)
  last <- if (top < 1) 0 else floor(log2(top)) + 1
  lo <- c(0, 2^(seq_len(last) - 1))
  hi <- c(lo[-1L] - 1, Inf)
  obs <- tabulate(rep.int(findInterval(v, lo), f), nbins = length(lo))
  # P(lo <= C <= hi) = F(hi + 1) - F(lo), as a difference of upper tails
  ex <- fit$n * (ppareto_ii(lo, k, s, lower.tail = FALSE) -
                   ppareto_ii(hi + 1, k, s, lower.tail = FALSE))
  label <- ifelse(lo == hi, format(lo), ifelse(is.finite(hi), paste0(lo, "-", hi),
                                               paste0(lo, "+")))
  list(lo = lo, hi = hi, observed = obs, expected = ex, label = label)
}

#' @export
plot.zarvo_pareto2 <- function(x, main = NULL, ...) {
  k <- x$estimate[["shape"]]; s <- x$estimate[["scale"]]
  if (x$discrete) {
    cl <- count_classes(x)
    re <- sqrt(cl$expected); ro <- sqrt(cl$observed)
    m <- length(re)
    if (is.null(main)) main <- sprintf("Hanging rootogram: %d counts, Pareto II (shape %.3g, scale %.3g)",
                                       x$n, k, s)
    yl <- range(0, re, re - ro)
    graphics::plot(NA, xlim = c(0.4, m + 0.6), ylim = yl + c(-0.04, 0.08) * diff(yl),
                   xaxt = "n", xlab = "citations", ylab = "sqrt(number of items)", main = main, ...)
    graphics::axis(1, at = seq_len(m), labels = cl$label, las = if (m > 8) 2 else 1,
                   cex.axis = if (m > 8) 0.8 else 1)
    graphics::rect(seq_len(m) - 0.4, re - ro, seq_len(m) + 0.4, re, col = "grey80",
                   border = "grey45")
    graphics::abline(h = 0, lty = 2)
    graphics::lines(seq_len(m), re, col = "#D55E00", lwd = 2.5, type = "b", pch = 19)
    graphics::legend("topright", c("observed (bars hang from the curve)", "fitted law"),
                     fill = c("grey80", NA), border = c("grey45", NA), col = c(NA, "#D55E00"),
                     lwd = c(NA, 2.5), pch = c(NA, 19), bg = "#FFFFFFCC", cex = 0.85)
    return(invisible(data.frame(class = cl$label, observed = cl$observed,
                                expected = cl$expected)))
  }
  v <- sort(x$data$value)
  q <- qpareto_ii(stats::ppoints(length(v)), k, s)
  if (is.null(main)) main <- sprintf("Q-Q plot: %d values, Pareto II (shape %.3g, scale %.3g)",
                                     x$n, k, s)
  graphics::plot(q, v, log = "xy", xlab = "quantile of the fitted law", ylab = "value",
                 main = main, pch = 19, col = "#0072B299", ...)
  graphics::abline(0, 1, col = "#D55E00", lwd = 2, untf = TRUE)
  invisible(data.frame(theoretical = q, observed = v))
}
