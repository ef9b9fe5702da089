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

check_draws <- function(draws) {
  as.integer(check_number(draws, "draws", "a whole number of bootstrap draws, at least 1 (999 is usual)",
                          function(v) is_whole(v) && v >= 1))
}

check_seed <- function(seed) {
  check_number(seed, "seed", "NULL (draw from the current random stream) or a single number",
               is.finite, null = TRUE)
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
