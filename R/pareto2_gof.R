# The goodness of fit of a Pareto II fit: gof_pareto2(), a chi-squared test
# of whole counts over classes and, for values, the bootstrap below.

#' Goodness of fit of a Pareto type II law
#'
#' Tests how well the law fitted by [fit_pareto2()] describes the counts it
#' was fitted to.
#'
#' For whole counts, a chi-square test on classes of counts that double in
#' width (0, 1, 2--3, 4--7, 8--15, ..., the last open), merged from the left
#' until each expects at least 5 counts, with `classes - 3` degrees of
#' freedom (two parameters estimated). The parameters are estimated from
#' the ungrouped counts, so the statistic lies between chi-square laws on
#' `classes - 3` and `classes - 1` degrees of freedom (Chernoff and
#' Lehmann, 1954) and the p-value is approximate, somewhat too small.
#'
#' For values that are not whole, the Kolmogorov--Smirnov distance \eqn{D}
#' between the empirical and the fitted distribution function. Since the
#' parameters are estimated from the same values, \eqn{D} is smaller than
#' against a law given in advance (the asymptotic p-value of such a law
#' would almost never reject), and how much smaller depends on the shape,
#' so the p-value is taken by parametric bootstrap: `draws` samples of as
#' many values are drawn from the fitted law, each is fitted in the same
#' way, and the p-value is \eqn{(1 + m) / (1 + B)}, with \eqn{m} the
#' number of the \eqn{B} draws whose distance to their own fit is at least
#' \eqn{D}. Its size is exact up to the Monte Carlo error of the draws
#' (about 0.007 at the 5% level with 999 draws); the smallest p-value is
#' \eqn{1 / (1 + B)}. Draws that the fit refuses are left out and
#' counted in `method`. The draws use R's random number stream, so
#' `set.seed()` makes them reproducible; with `seed` they are drawn from
#' that seed and the caller's stream is left as it was.
#'
#' Large samples reject small departures that do not matter for the
#' h-index; read the test with the plot of the fit (`plot(fit)`), which
#' shows where the law and the counts part.
#'
#' @param fit a fit from [fit_pareto2()].
#' @param draws for values, the number of bootstrap draws.
#' @param seed for values, `NULL` (draw from the current random stream) or
#'   a number to seed the draws with, leaving the caller's stream as it was.
#' @return An object of class `"htest"`, with the classes, their observed
#'   and expected counts (`observed`, `expected`) for the chi-square test,
#'   and the number of draws used (`draws`) and refused (`refused`) for the
#'   bootstrap test.
#' @references Chernoff, H. and Lehmann, E. L. (1954). The use of maximum
#'   likelihood estimates in chi-square tests for goodness of fit. *Annals
#'   of Mathematical Statistics*, 25(3), 579--586.
#'
#'   Davison, A. C. and Hinkley, D. V. (1997). *Bootstrap Methods and
#'   their Application*. Cambridge University Press, Section 4.2.
#'
#'   Stute, W., Gonzalez Manteiga, W. and Presedo Quindimil, M. (1993).
#'   Bootstrap based goodness-of-fit tests. *Metrika*, 40, 243--256.
#' @family Pareto II model
#' @examples
#' set.seed(2)
#' fit <- fit_pareto2(floor(rpareto_ii(500, shape = 2, scale = 10)))
#' gof_pareto2(fit)
#' @export
gof_pareto2 <- function(fit, draws = 999L, seed = NULL) {
  if (!inherits(fit, "zarvo_pareto2")) stop_arg("fit must be a fit from fit_pareto2()")
  draws <- check_draws(draws)
  seed <- check_seed(seed)
  k <- fit$estimate[["shape"]]; s <- fit$estimate[["scale"]]
  name <- sprintf("%d %s against Pareto II (shape %.4g, scale %.4g)", fit$n,
                  if (fit$discrete) "whole counts" else "values", k, s)
  if (!fit$discrete) return(gof_values(fit, name, draws, seed))
  cl <- count_classes(fit)
  obs <- cl$observed; ex <- cl$expected
  # merge from the left until each class expects 5 counts; a remainder
  # joins the last class
  grp <- integer(length(obs))
  g <- 1L; acc <- 0
  for (i in seq_along(obs)) {
    grp[i] <- g
    acc <- acc + ex[i]
    if (acc >= 5) { g <- g + 1L; acc <- 0 }
  }
  if (acc > 0 && acc < 5 && g > 1L) grp[grp == g] <- g - 1L
  o <- as.vector(rowsum(obs, grp)); e <- as.vector(rowsum(ex, grp))
  df <- length(o) - 3L
  if (df < 1L)
    stop_arg("the counts fill too few classes for a chi-square test with two estimated ",
             "parameters (", length(o), " classes of at least 5 expected counts)")
  stat <- sum((o - e)^2 / e)
  structure(list(statistic = c(`X-squared` = stat), parameter = c(df = df),
                 p.value = stats::pchisq(stat, df, lower.tail = FALSE),
                 method = "Chi-square test of whole counts against a fitted Pareto II law",
                 data.name = name, observed = o, expected = e), class = "htest")
}

# The goodness of fit of values (not whole counts): the Kolmogorov-Smirnov
# distance to the fitted law, with a p-value by parametric bootstrap.
#
# With the shape and the scale estimated from the same values, the distance
# is smaller than against a law given in advance, and by an amount that
# depends on the shape (the Pareto II law is no location-scale family in
# x), so no fixed table serves.  Each draw simulates as many values from
# the fitted law, fits them in the same way and takes their distance to
# their own fit; the p-value is (1 + #{draws at least as far}) / (1 + draws)
# (Davison and Hinkley, 1997, Section 4.2.1), exact in size up to the
# Monte Carlo error of the draws.

# The Kolmogorov-Smirnov distance of the values x to the law (k, s).
ks_distance <- function(x, k, s) {
  x <- sort(x)
  n <- length(x)
  Fx <- ppareto_ii(x, k, s)
  max(seq_len(n) / n - Fx, Fx - (seq_len(n) - 1) / n)
}

# The distances of `draws` samples of n values from the law (k, s), each
# to its own fit; a draw that the fit refuses (a sample too little
# dispersed, or at the edge of the parameter space) is left out and counted.
ks_bootstrap <- function(n, k, s, draws) {
  d <- rep(NA_real_, draws)
  for (b in seq_len(draws)) {
    y <- rpareto_ii(n, k, s)
    f <- tryCatch(suppress_zarvo_warnings(fit_pareto2(y)), zarvo_error = function(e) NULL)
    if (!is.null(f)) d[b] <- ks_distance(y, f$estimate[["shape"]], f$estimate[["scale"]])
  }
  d
}

suppress_zarvo_warnings <- function(expr) {
  withCallingHandlers(expr, zarvo_warning = function(w) invokeRestart("muffleWarning"))
}

# Evaluates expr with the random number generator seeded by `seed` and
# restores the caller's stream afterwards; with seed = NULL expr draws
# from the caller's stream, as any simulation does.
with_seed <- function(seed, expr) {
  if (is.null(seed)) return(expr)
  env <- globalenv()
  had <- exists(".Random.seed", envir = env, inherits = FALSE)
  old <- if (had) get(".Random.seed", envir = env, inherits = FALSE)
  on.exit(if (had) assign(".Random.seed", old, envir = env)
          else if (exists(".Random.seed", envir = env, inherits = FALSE))
            rm(".Random.seed", envir = env))
  set.seed(seed)
  expr
}

check_draws <- function(draws, call = parent.frame()) {
  as.integer(check_number(draws, "draws", "a whole number of bootstrap draws, at least 1 (999 is usual)",
                          function(v) is_whole(v) && v >= 1, call = call))
}

check_seed <- function(seed, call = parent.frame()) {
  check_number(seed, "seed", "NULL (draw from the current random stream) or a single number",
               is.finite, null = TRUE, call = call)
}

# The bootstrap test of values for gof_pareto2().
gof_values <- function(fit, name, draws, seed) {
  k <- fit$estimate[["shape"]]; s <- fit$estimate[["scale"]]
  n <- fit$n
  d <- ks_distance(fit$data$value, k, s)
  boot <- with_seed(seed, ks_bootstrap(n, k, s, draws))
  used <- sum(!is.na(boot))
  p <- (1 + sum(boot >= d - 1e-12 * d, na.rm = TRUE)) / (1 + used)
  structure(list(statistic = c(D = d), p.value = p,
                 method = sprintf(paste("Kolmogorov-Smirnov distance to a fitted Pareto II law,",
                                        "p-value by parametric bootstrap (%d draws%s)"),
                                  used, if (used < draws)
                                    sprintf(", %d refused by the fit", draws - used) else ""),
                 data.name = name, draws = used, refused = draws - used, seed = seed),
            class = "htest")
}
