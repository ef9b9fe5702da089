#' The Pareto type II law of citation counts
#'
#' Density, distribution function, quantile function and random generation
#' for the Pareto type II distribution in its Lomax form, the law of
#' citation counts used throughout the package: for shape \eqn{k > 0} and
#' scale \eqn{s > 0},
#' \deqn{F(x) = 1 - \left(\frac{s}{s + x}\right)^k, \qquad f(x) = \frac{k}{s} \left(1 + \frac{x}{s}\right)^{-(k + 1)}, \qquad x \ge 0.}{F(x) = 1 - (s / (s + x))^k,   f(x) = (k / s) (1 + x / s)^-(k + 1),   x >= 0.}
#' Its mean is \eqn{s / (k - 1)} for \eqn{k > 1}; as \eqn{k} and \eqn{s}
#' grow with \eqn{s / k} fixed it tends to the exponential law of mean
#' \eqn{s / k}.
#'
#' Whole citation counts are modelled as the whole parts of Pareto II
#' values, the law under which [fit_pareto2()] fits whole counts and
#' [dhindex()] gives the distribution of the h-index: `dpareto_ii_count()`,
#' `ppareto_ii_count()`, `qpareto_ii_count()` and `rpareto_ii_count()` give
#' its mass \eqn{P(C = c) = (s / (s + c))^k - (s / (s + c + 1))^k}, its
#' distribution function \eqn{P(C \le c) = F(\lfloor c \rfloor + 1)}{P(C <=
#' c) = F(floor(c) + 1)}, \eqn{c = 0, 1, 2, \dots}, its quantile function
#' (the smallest whole \eqn{c} with \eqn{P(C \le c) \ge p}, as for
#' [qgeom()]) and random whole counts.
#'
#' All values are computed without cancellation (through `log1p()` and
#' `expm1()`), so that tails keep their relative accuracy for any shape and
#' scale; on the log scale they are computed in log space.
#'
#' @param x,q vectors of values (for `dpareto_ii_count()`, whole counts).
#' @param p a vector of probabilities.
#' @param nn the number of values to draw; if `length(nn) > 1`, its length
#'   is taken.
#' @param shape,scale the shape \eqn{k > 0} and the scale \eqn{s > 0}.
#' @param log,log.p logical: are densities and probabilities given as their
#'   logarithms?
#' @param lower.tail logical: if `TRUE` (the default) probabilities are
#'   \eqn{P(X \le x)}, otherwise \eqn{P(X > x)}.
#' @return `dpareto_ii` gives the density, `ppareto_ii` the distribution
#'   function, `qpareto_ii` the quantile function and `rpareto_ii` random values
#'   (not rounded); `dpareto_ii_count`, `ppareto_ii_count`,
#'   `qpareto_ii_count` and `rpareto_ii_count` the same for the whole counts.
#'   As for R's own distributions, the arguments are recycled to the length
#'   of the longest, `NA` gives `NA`, and invalid parameters (a non-positive
#'   or infinite shape or scale, a probability outside 0 to 1) give `NaN`
#'   with a warning. `dpareto_ii_count()` is 0, with a warning, at values that are
#'   not whole.
#' @references Arnold, B. C. (2015). *Pareto Distributions*, 2nd ed.
#'   Chapman and Hall/CRC. (The Lomax form is his Pareto (II) law with
#'   location 0.)
#' @family Pareto II model
#' @examples
#' dpareto_ii(c(0, 1, 10), shape = 1.5, scale = 4)
#' ppareto_ii(10, shape = 1.5, scale = 4)
#' qpareto_ii(c(0.5, 0.99), shape = 1.5, scale = 4)
#' set.seed(1)
#' rpareto_ii(5, shape = 1.5, scale = 4)
#'
#' # whole counts: the probability of 0, 1, 2 citations
#' dpareto_ii_count(0:2, shape = 1.5, scale = 4)
#' sum(dpareto_ii_count(0:1e5, 1.5, 4)) # nearly 1
#' qpareto_ii_count(c(0.5, 0.9), shape = 1.5, scale = 4)
#' rpareto_ii_count(5, shape = 1.5, scale = 4)
#' @name pareto_ii
NULL

# The arguments of a law function, recycled, with its invalid parameters
# flagged (NA in, NA out; invalid in, NaN out: see dist_setup()).
law_setup <- function(v, shape, scale, vname, call = parent.frame()) {
  a <- dist_setup(v, vname, list(shape = shape, scale = scale), call = call)
  a$bad <- !a$na & !(a$shape > 0 & is.finite(a$shape) & a$scale > 0 & is.finite(a$scale))
  a$ok <- !a$na & !a$bad
  a
}

# The two log-likelihood terms of the law, owned here and used by the d
# functions and by the fits: log f(x) for values x >= 0, and log P(C = c)
# for whole counts c >= 0, the whole parts of Pareto II values,
#   log P(c) = log((s / (s + c))^k - (s / (s + c + 1))^k)
#            = -k log1p(c / s) + log(-expm1(-k log1p(1 / (s + c)))),
# formed without cancellation.
law_log_density <- function(x, k, s) log(k) - log(s) - (k + 1) * log1p(x / s)
count_log_mass <- function(c, k, s) -k * log1p(c / s) + log(-expm1(-k * log1p(1 / (s + c))))

#' @rdname pareto_ii
#' @export
dpareto_ii <- function(x, shape, scale, log = FALSE) {
  check_flag(log, "log")
  a <- law_setup(x, shape, scale, "x")
  out <- rep(NA_real_, a$len)
  i <- a$ok & a$v >= 0
  out[a$ok & !(a$v >= 0)] <- if (log) -Inf else 0
  ld <- law_log_density(a$v[i], a$shape[i], a$scale[i])
  out[i] <- if (log) ld else exp(ld)
  dist_finish(out, a)
}

#' @rdname pareto_ii
#' @export
ppareto_ii <- function(q, shape, scale, lower.tail = TRUE, log.p = FALSE) {
  check_flag(lower.tail, "lower.tail")
  check_flag(log.p, "log.p")
  a <- law_setup(q, shape, scale, "q")
  out <- rep(NA_real_, a$len)
  i <- which(a$ok)
  # -log(1 - F(q)) = k log(1 + q / s), 0 below 0
  e <- a$shape[i] * log1p(pmax(a$v[i], 0) / a$scale[i])
  out[i] <- if (lower.tail && log.p) log1mexp(e)
            else if (lower.tail) -expm1(-e)
            else if (log.p) -e
            else exp(-e)
  if (lower.tail) {
    # where e is tiny, F = e (1 - e / 2 + ...) = e to double precision, and
    # log e = log k + log log1p(q / s) is formed from logarithms, so that
    # it survives where q / s or e itself underflows
    j <- which(e < 1e-20 & a$v[i] > 0)
    if (length(j)) {
      q <- a$v[i][j]; k <- a$shape[i][j]; sc <- a$scale[i][j]
      u <- q / sc
      le <- base::log(k) + ifelse(u >= .Machine$double.xmin, base::log(log1p(u)),
                                  base::log(q) - base::log(sc))
      out[i][j] <- if (log.p) le else exp(le)
    }
  }
  dist_finish(out, a)
}

#' @rdname pareto_ii
#' @export
qpareto_ii <- function(p, shape, scale, lower.tail = TRUE, log.p = FALSE) {
  check_flag(lower.tail, "lower.tail")
  check_flag(log.p, "log.p")
  a <- law_setup(p, shape, scale, "p")
  inside <- if (log.p) a$v <= 0 else a$v >= 0 & a$v <= 1
  a$bad <- a$bad | (a$ok & !inside)
  a$ok <- a$ok & inside
  out <- rep(NA_real_, a$len)
  i <- which(a$ok)
  v <- a$v[i]
  # e = -log(1 - F(x)) from the probability given, then x = s (e^(e / k) - 1)
  e <- if (lower.tail && log.p) -log1mexp(-v)
       else if (lower.tail) -log1p(-v)
       else if (log.p) -v
       else -base::log(v)
  out[i] <- a$scale[i] * expm1(e / a$shape[i])
  dist_finish(out, a)
}

#' @rdname pareto_ii
#' @export
rpareto_ii <- function(nn, shape, scale) {
  nn <- check_nn(nn)
  check_numeric_param(shape, "shape")
  check_numeric_param(scale, "scale")
  # single parameters stay single: the draw needs no vectors of them
  k <- as.double(shape)
  s <- as.double(scale)
  if (length(k) != 1L) k <- rep_len(k, nn)
  if (length(s) != 1L) s <- rep_len(s, nn)
  out <- s * expm1(-log1p(-stats::runif(nn)) / k) # s ((1 - u)^(-1/k) - 1)
  na <- is.na(k) | is.na(s)
  if (any(na)) out[rep_len(na, nn)] <- NA
  bad <- !na & !(k > 0 & s > 0 & is.finite(k) & is.finite(s))
  if (any(bad)) {
    out[rep_len(bad, nn)] <- NaN
    warn_arg("NaNs produced")
  }
  out
}

#' @rdname pareto_ii
#' @export
dpareto_ii_count <- function(x, shape, scale, log = FALSE) {
  check_flag(log, "log")
  a <- law_setup(x, shape, scale, "x")
  v <- a$v
  whole <- !is.finite(v) | abs(v - round(v)) <= 1e-7 * pmax(1, abs(v))
  if (any(a$ok & !whole)) warn_arg(sprintf("non-integer x = %f", v[a$ok & !whole][1L]))
  out <- rep(NA_real_, a$len)
  i <- which(a$ok & whole & v >= 0 & is.finite(v))
  out[a$ok & !(whole & v >= 0 & is.finite(v))] <- if (log) -Inf else 0
  lm <- count_log_mass(round(v[i]), a$shape[i], a$scale[i])
  out[i] <- if (log) lm else exp(lm)
  dist_finish(out, a)
}

#' @rdname pareto_ii
#' @export
ppareto_ii_count <- function(q, shape, scale, lower.tail = TRUE, log.p = FALSE) {
  check_flag(lower.tail, "lower.tail")
  check_flag(log.p, "log.p")
  check_numeric_param(q, "q")
  q <- as.double(q)
  below <- !is.na(q) & q < 0
  t <- floor(q + 1e-7) + 1
  out <- ppareto_ii(ifelse(below, 0, t), shape, scale, lower.tail, log.p)
  # below 0 no count is reached
  if (any(below)) {
    below <- rep_len(below, length(out)) & !is.na(out)
    out[below] <- if (lower.tail) (if (log.p) -Inf else 0) else (if (log.p) 0 else 1)
  }
  out
}

#' @rdname pareto_ii
#' @export
qpareto_ii_count <- function(p, shape, scale, lower.tail = TRUE, log.p = FALSE) {
  x <- qpareto_ii(p, shape, scale, lower.tail, log.p)
  # P(C <= c) = F(c + 1) reaches the probability from c = x - 1 on; where x
  # is a whole number up to rounding, the count below is checked on the
  # scale of p, with R's fuzz of 64 epsilon against rounding
  out <- ceiling(x - 1)
  out[!is.na(out) & out <= 0] <- 0
  j <- which(is.finite(out) & out > 0)
  if (length(j)) {
    pj <- rep_len(as.double(p), length(out))[j]
    at <- ppareto_ii_count(out[j] - 1, rep_len(shape, length(out))[j],
                           rep_len(scale, length(out))[j], lower.tail, log.p)
    fuzz <- 64 * .Machine$double.eps * abs(pj)
    down <- if (lower.tail) at >= pj - fuzz else at <= pj + fuzz
    out[j][down] <- out[j][down] - 1
  }
  out
}

#' @rdname pareto_ii
#' @export
rpareto_ii_count <- function(nn, shape, scale) floor(rpareto_ii(nn, shape, scale))
