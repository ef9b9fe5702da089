#' Distribution of the h-index under a Pareto type II law
#'
#' Density (probability mass), distribution function, quantile function and
#' random generation for the h-index \eqn{H} of `n` independent citation
#' counts that follow a Pareto type II (Lomax) distribution with shape `shape`
#' and scale `scale`, whose distribution function is
#' \eqn{F(x) = 1 - (s / (s + x))^k} for \eqn{x \ge 0}.
#'
#' \eqn{H \le h} holds exactly when fewer than \eqn{h + 1} of the `n` counts
#' reach \eqn{h + 1}, so that
#' \deqn{P(H \le h) = I_{F(h + 1)}(n - h, h + 1), \quad h = 0, \dots, n - 1,}{P(H <= h) = I_F(h + 1)(n - h, h + 1),   h = 0, ..., n - 1,}
#' with \eqn{I} the regularized incomplete beta function (R's [pbeta()]),
#' and \eqn{P(H \le n) = 1}. The values are exact up to the accuracy of
#' `pbeta`; the upper tail (`lower.tail = FALSE`) is computed directly, not
#' as one minus the lower tail, and so are the masses in the upper half of
#' the distribution (as differences of upper tails), so that small
#' probabilities keep their relative accuracy. On the log scale (`log`,
#' `log.p`) the values are the logarithms of the linear ones wherever those
#' are normal doubles (near 1, the logarithm of one minus the other tail);
#' where a tail falls below \eqn{2^{-1000}}{2^-1000} it is computed in log
#' space, as the binomial tail \eqn{P(\mathrm{Bin}(n, 1 - F(h + 1)) \le
#' h)}{P(Bin(n, 1 - F(h + 1)) <= h)} (or its upper counterpart): its term at
#' \eqn{h} from [dbinom()] in log space times the continued fraction of
#' the incomplete beta function, which converges within a few terms there.
#' Probabilities far below the double range thus keep their logarithms, for
#' records of any size, and the distribution function stays monotone on
#' both scales. `qhindex` searches the tail and the
#' scale it is given: with `lower.tail = FALSE` it returns the smallest
#' \eqn{h} with \eqn{P(H > h) \le p}, as [qbinom()] does, exact far into
#' the upper tail. The search starts at a normal approximation of the
#' binomial form above and decides most points with a single evaluation of
#' the distribution function, checked against a lower bound on its jump, so
#' that many points with parameters of their own cost little more than one
#' [pbeta()] call each. `rhindex` draws by inversion: `rhindex(nn, n, shape,
#' scale)` is `qhindex(runif(nn), n, shape, scale)`, so that a seed gives the
#' quantiles of the same uniform draws.
#'
#' As for R's other discrete distributions, `dhindex` is 0 (with a warning)
#' at non-whole `x`, and `phindex` uses the whole part of `q`.
#'
#' @param x,q vectors of h values.
#' @param p a vector of probabilities.
#' @param nn the number of values to draw; if `length(nn) > 1`, its length
#'   is taken.
#' @param n the number of items in the record: whole numbers from 0 to
#'   \eqn{2^{53}}{2^53}.
#' @param shape,scale the Pareto type II shape \eqn{k > 0} and scale
#'   \eqn{s > 0}.
#' @param log,log.p logical: are probabilities given as their logarithms?
#' @param lower.tail logical: if `TRUE` (the default) probabilities are
#'   \eqn{P(H \le q)}, otherwise \eqn{P(H > q)}.
#' @return `dhindex` gives the mass, `phindex` the distribution function,
#'   `qhindex` the quantile function (the smallest \eqn{h} in \eqn{0, \dots,
#'   n} with \eqn{P(H \le h) \ge p}) and `rhindex` random h-indices. All
#'   arguments but `log`, `lower.tail` and `log.p` are recycled to the
#'   length of the longest one (`nn` for `rhindex`). Invalid parameters (a
#'   negative, non-whole or too large `n`, a non-positive or infinite `shape` or
#'   `scale`) give `NaN` with a warning; `NA` in any argument gives `NA`.
#' @references Arnold, B. C. (2015). *Pareto Distributions*, 2nd ed.
#'   Chapman and Hall/CRC.
#'
#'   David, H. A. and Nagaraja, H. N. (2003). *Order Statistics*, 3rd ed.
#'   Wiley, Section 2.1 (the distribution of an order statistic as an
#'   incomplete beta function).
#'
#'   Press, W. H., Teukolsky, S. A., Vetterling, W. T. and Flannery, B. P.
#'   (2007). *Numerical Recipes*, 3rd ed. Cambridge University Press,
#'   Sections 5.2 and 6.4 (the continued fraction of the incomplete beta
#'   function and its evaluation).
#'
#'   Hirsch, J. E. (2005). An index to quantify an individual's scientific
#'   research output. *Proceedings of the National Academy of Sciences*,
#'   102(46), 16569--16572. \doi{10.1073/pnas.0507655102}
#' @seealso [h_index()].
#' @family h-index distribution
#' @examples
#' # 50 items whose citations follow a Pareto II law with shape 1.5, scale 4
#' dhindex(0:10, n = 50, shape = 1.5, scale = 4)
#' phindex(5, n = 50, shape = 1.5, scale = 4)
#' qhindex(c(0.025, 0.5, 0.975), n = 50, shape = 1.5, scale = 4)
#' set.seed(1)
#' rhindex(5, n = 50, shape = 1.5, scale = 4)
#' sum(dhindex(0:50, 50, 1.5, 4)) # 1
#' @name hindex-distribution
NULL

# The arguments of the h-index distribution functions, recycled, with the
# invalid parameter combinations flagged.
hindex_setup <- function(v, n, shape, scale, vname, call = parent.frame()) {
  s <- dist_setup(v, vname, list(n = n, shape = shape, scale = scale), call = call)
  # beyond 2^53 whole numbers are no longer exact in double precision
  s$bad <- !s$na & !(s$n >= 0 & s$n == floor(s$n) & s$n <= 2^53 & s$shape > 0 &
                       is.finite(s$shape) & s$scale > 0 & is.finite(s$scale))
  s
}

#' @rdname hindex-distribution
#' @export
dhindex <- function(x, n, shape, scale, log = FALSE) {
  check_flag(log, "log")
  s <- hindex_setup(x, n, shape, scale, "x")
  v <- s$v
  ok <- !s$na & !s$bad
  whole <- !is.finite(v) | abs(v - round(v)) <= 1e-7 * pmax(1, abs(v))
  nonint <- ok & !whole
  if (any(nonint)) {
    warn_arg(sprintf("non-integer x = %f", v[nonint][1L]))
  }
  inside <- ok & whole & v >= 0 & v <= s$n
  out <- hindex_native("d", s, round(v), inside)
  # In the upper half of the distribution the mass C(m) - C(m - 1) is a
  # difference of two numbers near 1; there it is taken from the upper
  # tails, P(H > m - 1) - P(H > m), which keep small masses accurate.
  up <- which(inside & round(v) >= 1)
  if (length(up)) {
    m <- round(v[up])
    nn <- s$n[up]; k <- s$shape[up]; sc <- s$scale[up]
    before <- hindex_upper(m - 1, nn, k, sc)
    sel <- before < 0.5
    if (any(sel)) {
      after <- numeric(sum(sel))
      below_top <- m[sel] < nn[sel]
      after[below_top] <- hindex_upper(m[sel][below_top], nn[sel][below_top],
                                       k[sel][below_top], sc[sel][below_top])
      out[up[sel]] <- before[sel] - after
    }
  }
  out[ok & !inside] <- 0
  # rounding error of pbeta may leave a mass a hair below 0
  out[inside] <- pmax(out[inside], 0)
  # Masses below 1e-12 lie in a far tail, where the difference of two tails
  # (each tiny, or each near 1) has few correct digits relative to the mass;
  # there the mass is taken in log space, which also keeps the logarithm of
  # masses below the double range.
  far <- which(inside & out < 1e-12)
  lm <- if (length(far)) hindex_mass_log(round(v[far]), s$n[far], s$shape[far], s$scale[far])
  if (log) {
    out[ok] <- base::log(out[ok])
    out[far] <- lm
  } else if (length(far)) {
    out[far] <- exp(lm)
  }
  dist_finish(out, s)
}

#' @rdname hindex-distribution
#' @export
phindex <- function(q, n, shape, scale, lower.tail = TRUE, log.p = FALSE) {
  check_flag(lower.tail, "lower.tail")
  check_flag(log.p, "log.p")
  s <- hindex_setup(q, n, shape, scale, "q")
  ok <- !s$na & !s$bad
  h <- floor(s$v + 1e-7)
  if (lower.tail && !log.p) {
    out <- hindex_native("p", s, h, ok)
  } else if (lower.tail) {
    # log P(H <= h) in log space
    out <- rep(NA_real_, s$len)
    out[ok] <- 0
    out[ok & h < 0] <- -Inf
    mid <- ok & h >= 0 & h < s$n
    if (any(mid))
      out[mid] <- hindex_lower_log(h[mid], s$n[mid], s$shape[mid], s$scale[mid])
  } else {
    # P(H > h) = 1 - I_F(n - h, h + 1) = I_{1 - F}(h + 1, n - h), evaluated
    # directly rather than as a difference.
    out <- rep(NA_real_, s$len)
    out[ok] <- if (log.p) 0 else 1
    mid <- ok & h >= 0 & h < s$n
    out[ok & h >= s$n] <- if (log.p) -Inf else 0
    if (any(mid))
      out[mid] <- hindex_upper(h[mid], s$n[mid], s$shape[mid], s$scale[mid], log.p)
  }
  dist_finish(out, s)
}

#' @rdname hindex-distribution
#' @export
qhindex <- function(p, n, shape, scale, lower.tail = TRUE, log.p = FALSE) {
  check_flag(lower.tail, "lower.tail")
  check_flag(log.p, "log.p")
  s <- hindex_setup(p, n, shape, scale, "p")
  v <- s$v
  ok <- !s$na & !s$bad
  badp <- ok & !(if (log.p) v <= 0 else v >= 0 & v <= 1)
  ok <- ok & !badp
  # on the tail and the scale given, so that far tails keep their digits
  if (all(ok)) {
    out <- quantile_points(s, v, ok, lower.tail, log.p)
  } else {
    out <- rep(NA_real_, s$len)
    if (any(ok)) out[ok] <- quantile_points(s, v, ok, lower.tail, log.p)
  }
  if (any(badp)) s$bad <- s$bad | badp
  dist_finish(out, s)
}

#' @rdname hindex-distribution
#' @export
rhindex <- function(nn, n, shape, scale) {
  nn <- floor(check_nn(nn))
  if (nn == 0) return(numeric(0))
  if (length(n) == 0L || length(shape) == 0L || length(scale) == 0L)
    return(rep(NA_real_, nn))
  qhindex(stats::runif(nn), rep_len(n, nn), rep_len(shape, nn),
          rep_len(scale, nn))
}
