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
#' the upper tail.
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
hindex_setup <- function(v, n, shape, scale, vname) {
  s <- dist_setup(v, vname, list(n = n, shape = shape, scale = scale))
  # beyond 2^53 whole numbers are no longer exact in double precision
  s$bad <- !s$na & !(s$n >= 0 & s$n == floor(s$n) & s$n <= 2^53 & s$shape > 0 &
                       is.finite(s$shape) & s$scale > 0 & is.finite(s$scale))
  s
}

# The points v (named vname in errors) and the named list of parameters of
# a distribution function, checked, recycled to the longest and made
# double, with `na` marking the positions where any of them is missing.
dist_setup <- function(v, vname, params) {
  args <- c(stats::setNames(list(v), vname), params)
  for (nm in names(args)) check_numeric_param(args[[nm]], nm)
  len <- if (any(lengths(args) == 0L)) 0L else max(lengths(args))
  if (len > .Machine$integer.max)
    stop_arg(names(args)[which.max(lengths(args))],
             " must have at most 2^31 - 1 elements")
  args <- lapply(args, function(a) rep_len(as.double(a), len))
  c(list(v = args[[1L]]), args[-1L],
    list(params = names(params), na = Reduce(`|`, lapply(args, is.na)), len = len))
}

# Fills in NA (or NaN) where an argument is missing and NaN, with R's usual
# warning, where the parameters are invalid (`s$bad`).
dist_finish <- function(out, s) {
  if (any(s$na)) out[s$na] <- Reduce(`+`, lapply(s[c("v", s$params)], `[`, s$na))
  if (any(s$bad)) {
    out[s$bad] <- NaN
    warn_arg("NaNs produced")
  }
  out
}

# One native call over the points v for one parameter set; `which` is "d"
# for the mass and "p" for the distribution function.
hindex_call <- function(which, v, n, k, s) {
  v <- as.double(v)
  n <- as.double(n); k <- as.double(k); s <- as.double(s)
  if (which == "d")
    .C(C_pareto2_dhirsch, v, length(v), n, k, s, NAOK = TRUE)[[1L]]
  else
    .C(C_pareto2_phirsch, v, length(v), n, k, s, NAOK = TRUE)[[1L]]
}

# The positions idx in runs of equal (n, shape, scale): `idx` reordered so
# that each run stands together, with the first position of each run in
# `first` and its length in `size`.
param_runs <- function(s, idx) {
  n <- s$n[idx]; k <- s$shape[idx]; sc <- s$scale[idx]
  if (all(n == n[1L]) && all(k == k[1L]) && all(sc == sc[1L]))
    return(list(idx = idx, first = 1L, size = length(idx)))
  o <- order(n, k, sc, method = "radix")
  n <- n[o]; k <- k[o]; sc <- sc[o]
  m <- length(o)
  start <- c(TRUE, n[-1L] != n[-m] | k[-1L] != k[-m] | sc[-1L] != sc[-m])
  first <- which(start)
  list(idx = idx[o], first = first, size = diff(c(first, m + 1L)))
}

# The positions of run g, and those of every run shorter than `least`.
run_members <- function(r, g) r$idx[r$first[g] + seq_len(r$size[g]) - 1L]
short_runs <- function(r, least) r$idx[rep.int(r$size < least, r$size)]

# Runs the native routine `which` over the points `v[ok]`, once per distinct
# (n, shape, scale) that holds several points; the points of parameter sets
# of their own are evaluated together, in vector arithmetic, by the same
# formulas (hindex_lower_vec(), hindex_mass_vec()).
hindex_native <- function(which, s, v, ok) {
  out <- rep(NA_real_, s$len)
  if (!any(ok)) return(out)
  r <- param_runs(s, which(ok))
  for (g in which(r$size >= 8L)) {
    j <- run_members(r, g)
    out[j] <- hindex_call(which, v[j], s$n[j[1L]], s$shape[j[1L]], s$scale[j[1L]])
  }
  j <- short_runs(r, 8L)
  if (length(j)) {
    out[j] <- if (which == "d") hindex_mass_vec(v[j], s$n[j], s$shape[j], s$scale[j])
              else hindex_cdf_vec(v[j], s$n[j], s$shape[j], s$scale[j])
  }
  out
}

# F(t) = 1 - (s / (s + t))^k: the complement directly where it is not
# close to 1 and t is not small against s + t, from log1p / expm1
# otherwise, which keeps the digits that 1 - q would cancel.
law_cdf_vec <- function(t, k, s) {
  y <- t / (s + t)
  q <- (s / (s + t))^k
  direct <- q <= 0.5 & y >= 1e-3
  out <- q
  out[direct] <- 1 - q[direct]
  out[!direct] <- -expm1(k[!direct] * log1p(-y[!direct]))
  out
}

# P(H <= h) = I_F(h + 1)(n - h, h + 1) for whole h in 0..n - 1, vectorised
# over all four arguments.
hindex_lower_vec <- function(h, n, k, s) {
  stats::pbeta(law_cdf_vec(h + 1, k, s), n - h, h + 1)
}

# The distribution function at whole points v of any value, as the native
# routine gives it: 0 below 0, 1 from n on.
hindex_cdf_vec <- function(v, n, k, s) {
  out <- numeric(length(v))
  top <- v > n - 1e-9
  out[top] <- 1
  mid <- !top & v >= 0
  mid[is.na(mid)] <- FALSE
  g <- floor(v[mid])
  out[mid] <- hindex_lower_vec(g, n[mid], k[mid], s[mid])
  out[is.na(v)] <- NA
  out
}

# The mass P(H = m) at whole m in 0..n as the native routine gives it:
# C(m) - C(m - 1) inside, C(0) at 0 and 1 - C(n - 1) at n.
hindex_mass_vec <- function(m, n, k, s) {
  out <- numeric(length(m))
  at_top <- m >= n
  inner <- !at_top & m >= 1
  out[!at_top] <- hindex_lower_vec(m[!at_top], n[!at_top], k[!at_top], s[!at_top])
  if (any(inner))
    out[inner] <- out[inner] - stats::pbeta(law_cdf_vec(m[inner], k[inner], s[inner]),
                                            n[inner] - m[inner] + 1, m[inner])
  if (any(at_top)) {
    i <- at_top & n >= 1
    out[at_top] <- 1
    out[i] <- 1 - hindex_lower_vec(n[i] - 1, n[i], k[i], s[i])
  }
  out
}

# log(1 - F(h + 1)) = k log(s / (s + h + 1)), formed without cancellation.
log_survival <- function(h, k, s) {
  y <- (h + 1) / (s + h + 1)
  k * ifelse(y < 0.5, log1p(-y), log(s / (s + h + 1)))
}

# P(H > h) for whole h in 0..n - 1: 1 - I_F(n - h, h + 1) = I_{1 - F}(h + 1, n - h)
# with 1 - F = 1 - F(h + 1) = (s / (s + h + 1))^k, evaluated directly rather
# than as a difference.
hindex_upper <- function(h, n, k, s, log.p = FALSE) {
  if (log.p) return(hindex_upper_log(h, n, k, s))
  stats::pbeta(exp(log_survival(h, k, s)), h + 1, n - h)
}

# The logarithm of a tail probability on the linear scale, `lin`, where
# that is a normal double (log1p of its complement `other()` where it is
# above 1/2, so that logarithms near 0 keep their digits), and `far()` on
# the positions where it underflows.  The linear values below 2^-1000 are
# not trusted: there the tail is summed in log space.
tail_log <- function(lin, other, far) {
  out <- log(lin)
  hi <- which(lin > 0.5)
  if (length(hi)) out[hi] <- log1p(-other(hi))
  lost <- which(!(lin >= 2^-1000))
  if (length(lost)) out[lost] <- far(lost)
  out
}

# log P(H > h), h in 0..n - 1.  P(H > h) = P(Bin(n, 1 - F(h + 1)) >= h + 1);
# far in the tail that binomial tail is taken in log space
# (binom_upper_log()).
hindex_upper_log <- function(h, n, k, s) {
  lx <- log_survival(h, k, s)
  tail_log(stats::pbeta(exp(lx), h + 1, n - h),
           function(i) stats::pbeta(-expm1(lx[i]), n[i] - h[i], h[i] + 1),
           function(i) binom_upper_log(h[i], n[i], lx[i]))
}

# log P(H <= h), h in 0..n - 1.  P(H <= h) = P(Bin(n, 1 - F(h + 1)) <= h),
# far in the tail in log space (binom_lower_log()).
hindex_lower_log <- function(h, n, k, s) {
  lx <- log_survival(h, k, s)
  tail_log(stats::pbeta(-expm1(lx), n - h, h + 1),
           function(i) stats::pbeta(exp(lx[i]), h[i] + 1, n[i] - h[i]),
           function(i) binom_lower_log(h[i], n[i], lx[i]))
}

# log P(H = m) for whole m in 0..n: the difference of the two lower tails
# where they are small, of the two upper tails where those are, taken in
# log space (log(a - b) = log a + log(1 - exp(b - a))).  A difference lost
# to rounding gives a mass of 0, never a negative one.
hindex_mass_log <- function(m, n, k, s) {
  at <- function(f, h, i, below, above) {
    out <- rep(below, length(i))
    out[h >= n[i]] <- above
    j <- which(h >= 0 & h < n[i])
    if (length(j)) out[j] <- f(h[j], n[i][j], k[i][j], s[i][j])
    out
  }
  lower <- function(h, i) at(hindex_lower_log, h, i, -Inf, 0)
  upper <- function(h, i) at(hindex_upper_log, h, i, 0, -Inf)
  all <- seq_along(m)
  la <- lower(m, all)
  use_lower <- la < log(0.5)
  a <- la; b <- numeric(length(m))
  lo <- which(use_lower); up <- which(!use_lower)
  b[lo] <- lower(m[lo] - 1, lo)
  a[up] <- upper(m[up] - 1, up)
  b[up] <- upper(m[up], up)
  out <- a + log1mexp(pmax(a - b, 0))
  out[a == -Inf] <- -Inf
  out
}

# The smallest h in lo..hi for which passes(h, i) holds, by bisection for
# all points at once; passes must be monotone in h and hold at hi.
bisect_h <- function(lo, hi, passes) {
  while (any(open <- lo < hi)) {
    i <- which(open)
    mid <- floor((lo[i] + hi[i]) / 2)
    up <- passes(mid, i)
    hi[i] <- ifelse(up, mid, hi[i])
    lo[i] <- ifelse(up, lo[i], mid + 1)
  }
  lo
}

# The lower-tail quantile on the probability scale, the smallest h in 0..n
# with P(H <= h) >= p (with R's fuzz against rounding).  The points of a
# parameter set share its work: one native call tabulates the distribution
# function between the quantiles of their smallest and largest p, and each
# point is looked up in that table.  Points whose parameter set is their
# own are bisected together, in vector arithmetic on the same formula.
quantile_lower <- function(s, v, ok) {
  idx <- which(ok)
  target <- v * (1 - 64 * .Machine$double.eps)
  out <- rep(NA_real_, s$len)
  n <- s$n; k <- s$shape; sc <- s$scale
  vec_passes <- function(h, i) {
    h < n[i] & hindex_lower_vec(pmin(h, n[i] - 1), n[i], k[i], sc[i]) >= target[i] |
      h >= n[i]
  }
  r <- param_runs(s, idx)
  for (g in which(r$size >= 16L)) {
    j <- run_members(r, g)
    nj <- n[j[1L]]
    tj <- target[j]
    ends <- c(which.min(tj), which.max(tj))
    ji <- j[ends]
    ends <- bisect_h(c(0, 0), c(nj, nj), function(h, i) vec_passes(h, ji[i]))
    # a margin of one on either side covers the last bit in which the
    # native and the vector form of the distribution function may differ
    lo <- max(ends[1L] - 1, 0); hi <- min(ends[2L] + 1, nj)
    if (hi - lo <= max(4096, 4 * length(j))) {
      hs <- seq(lo, hi)
      cdf <- cummax(hindex_call("p", hs, nj, k[j[1L]], sc[j[1L]]))
      pos <- findInterval(tj, cdf, left.open = TRUE) + 1L
      out[j] <- hs[pmin(pos, length(hs))]
    } else {
      out[j] <- bisect_h(rep(lo, length(j)), rep(hi, length(j)), function(h, i)
        hindex_call("p", h, nj, k[j[1L]], sc[j[1L]]) >= tj[i])
    }
  }
  j <- short_runs(r, 16L)
  if (length(j)) {
    out[j] <- bisect_h(rep(0, length(j)), n[j], function(h, i) vec_passes(h, j[i]))
  }
  out[idx[v[idx] == 0]] <- 0
  one <- idx[v[idx] == 1]
  out[one] <- n[one]
  out[idx]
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
  out <- rep(NA_real_, s$len)
  if (any(ok) && lower.tail && !log.p) {
    out[ok] <- quantile_lower(s, v, ok)
  } else if (any(ok)) {
    # The other tail and the log scale, on the tail and the scale given, so
    # that far tails keep their digits: the smallest h with P(H <= h) >= p
    # (lower tail) or with P(H > h) <= p (upper tail), with R's fuzz
    # against rounding.
    j <- which(ok)
    nj <- s$n[j]; k <- s$shape[j]; sc <- s$scale[j]
    fuzz <- 64 * .Machine$double.eps
    target <- if (log.p) v[j] + fuzz * pmax(1, abs(v[j])) * (if (lower.tail) -1 else 1)
              else v[j] * (1 + fuzz)
    passes <- function(h, i) {
      inside <- h < nj[i]
      if (lower.tail) {
        val <- rep(0, length(i))
        val[inside] <- hindex_lower_log(h[inside], nj[i][inside], k[i][inside], sc[i][inside])
        val >= target[i]
      } else {
        val <- rep(if (log.p) -Inf else 0, length(i))
        val[inside] <- hindex_upper(h[inside], nj[i][inside], k[i][inside], sc[i][inside], log.p)
        val <= target[i]
      }
    }
    lo <- bisect_h(rep(0, length(j)), nj, passes)
    # the ends of the probability scale
    one <- if (log.p) v[j] == 0 else v[j] == 1
    zero <- if (log.p) v[j] == -Inf else v[j] == 0
    if (lower.tail) { lo[one] <- nj[one]; lo[zero] <- 0 }
    else { lo[one] <- 0; lo[zero] <- nj[zero] }
    out[j] <- lo
  }
  if (any(badp)) s$bad <- s$bad | badp
  dist_finish(out, s)
}

#' @rdname hindex-distribution
#' @export
rhindex <- function(nn, n, shape, scale) {
  if (!is.numeric(nn) || is.factor(nn))
    stop_arg("nn must be a number of values to draw")
  if (length(nn) > 1L) nn <- length(nn)
  if (length(nn) != 1L || is.na(nn) || nn < 0 || !is.finite(nn))
    stop_arg("nn must be a number of values to draw")
  nn <- floor(nn)
  if (nn == 0) return(numeric(0))
  if (length(n) == 0L || length(shape) == 0L || length(scale) == 0L)
    return(rep(NA_real_, nn))
  qhindex(stats::runif(nn), rep_len(n, nn), rep_len(shape, nn),
          rep_len(scale, nn))
}
