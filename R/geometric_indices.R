#' The r_p-index
#'
#' The r_p-index is the radius of the largest \eqn{\ell_p}{l_p} quarter-ball
#' centred at the origin that fits under the citation step function (items
#' on the horizontal axis, citations on the vertical one). For `p = Inf` the
#' ball is a square and the index lies between the h-index and h + 1; for
#' `p = 1` it is the largest isosceles triangle.
#'
#' The step function takes the value of the i-th largest count on
#' \eqn{[i - 1, i)} and 0 from `length(x)` on, so
#' \deqn{r_p = \min\left(n, \min_{i} ((i - 1)^p + x_{(i)}^p)^{1/p}\right),}{r_p = min(n, min_i ((i - 1)^p + x_(i)^p)^(1/p)),}
#' with \eqn{x_{(i)}}{x_(i)} the \eqn{i}-th largest count.
#'
#' @inheritParams h_index
#' @param p the exponent: a single positive number, or `Inf`; 2 by default,
#'   as everywhere in the package.
#' @return The r_p-index, a double between 0 and `length(x)`.
#' @references Gagolewski, M. and Grzegorzewski, P. (2009). A geometric
#'   approach to the construction of scientific impact indices.
#'   *Scientometrics*, 81(3), 617--634. \doi{10.1007/s11192-008-2253-y}
#' @family geometric indices
#' @examples
#' x <- c(5, 4, 3, 2, 1)
#' rp_index(x, 1)   # 5
#' rp_index(x)      # p = 2: sqrt(13)
#' rp_index(x, Inf) # 3, the h-index here
#' @export
rp_index <- function(x, p = 2, na.rm = FALSE) {
  if (!missing(p) && !(is.double(p) && length(p) == 1L && !is.object(p) && !is.na(p) && p > 0))
    p <- check_p(p)
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  if (length(x) > 1024L) x <- rp_reach(x, p)
  if (p == Inf)
    .C(C_index_rp_infinite, x, length(x), double(1L), NAOK = TRUE)[[3L]]
  else
    .C(C_index_rp_finite, x, length(x), p, double(1L), NAOK = TRUE)[[4L]]
}

# The leading items of a sorted record that its r_p-index can reach.  For
# p = Inf the h-core and the item after it: h <= x_1, so floor(x_1) + 1
# items hold both.  For finite p the running minimum R of i^p + x_(i+1)^p
# starts from n^p >= x_1^p and is x_1^p once position 0 is seen, whatever
# n is; a position i >= x_1 adds i^p >= x_1^p >= R and lowers nothing, so
# the first ceiling(x_1) + 1 items give the minimum of the whole record.
# (The one item beyond the bound keeps i^p clear of x_1^p by more than the
# rounding of pow() where p >= 1e-4; below, the whole record is read.)
rp_reach <- function(x, p) {
  k <- if (p == Inf) floor(x[1L]) + 1 else if (p >= 1e-4) ceiling(x[1L]) + 1 else Inf
  if (k < length(x)) x[seq_len(k)] else x
}

#' The l_p-index
#'
#' @description
#' The l_p-index describes the largest \eqn{\ell_p}{l_p} quarter-ellipse
#' \eqn{\{(t, y) \ge 0 : (t/a)^p + (y/b)^p \le 1\}}{{(t, y) >= 0 : (t/a)^p + (y/b)^p <= 1}} that fits under the
#' citation step function, the largest being the one with the greatest
#' product \eqn{a b}. It is reported as the pair of semi-axes: `a` counts
#' items, `b` counts citations, so a record is summarised by both its
#' breadth and its depth. For `p = Inf` the ellipse is a rectangle and the
#' index is the largest rectangle under the step function (whose area is the
#' largest product of a rank and its citation count).
#'
#' With \eqn{x_{(1)} \ge \dots \ge x_{(n)}}{x_(1) >= ... >= x_(n)} the counts
#' in decreasing order and \eqn{x_{(n+1)} = 0}{x_(n+1) = 0}, the step function
#' has its inner corners at \eqn{(i, x_{(i+1)})}{(i, x_(i+1))},
#' \eqn{i = 0, \dots, n}{i = 0, ..., n}, and the quarter-ellipse fits under
#' it when none of them lies inside, so
#' \deqn{(a, b) = \mathop{\arg\max}_{a, b > 0} \; a b \quad \textrm{subject to} \quad \left(\frac{i}{a}\right)^p + \left(\frac{x_{(i+1)}}{b}\right)^p \ge 1, \quad i = 0, \dots, n.}{(a, b) = argmax over a, b > 0 of a b, subject to (i/a)^p + (x_(i+1)/b)^p >= 1 for i = 0, ..., n.}
#' For \eqn{p = \infty}{p = Inf}, \eqn{(a, b) = (k, x_{(k)})}{(a, b) = (k, x_(k))} for the
#' \eqn{k} that maximises \eqn{k x_{(k)}}{k x_(k)}. For example, the counts
#' (6, 2, 2, 1, 0) with \eqn{p = 1} give the line through the corners
#' \eqn{(1, 2)} and \eqn{(4, 0)}, with intercepts \eqn{a = 4} and
#' \eqn{b = 8/3}.
#'
#' @details
#' Among ellipses with equal products the one with the fewest items is
#' chosen. Counts that lie within \eqn{10^{-9}}{10^-9} of the level above them count
#' as the same level. The native routine works on the p-th power scale, on
#' the points \eqn{(i^p, x_{(i+1)}^p)}{(i^p, x_(i+1)^p)}, which is exact up
#' to rounding as long as every power and every product of two powers is
#' a normal double: \eqn{p \log(n \max(x_{(1)}, 1)) < 700}{p log(n max(x_(1), 1)) < 700} and
#' no positive count below 1 has its p-th power below \eqn{e^{-700}}{e^-700}. Where
#' the counts alone leave that range, they are divided by the largest count
#' first (the index scales with the citation axis). Beyond it, for large
#' \eqn{p} or long records (\eqn{p > 700 / \log n}{p > 700 / log(n)}, so
#' \eqn{p > 101} for 1000 items), the same geometry is computed on the log
#' scale in R, where each test compares ratios of powers that cannot
#' overflow; the result is then exact to about \eqn{10^{-12}}{10^-12} and tends to
#' the \eqn{l_\infty}{l_inf} rectangle as \eqn{p} grows. Small \eqn{p}
#' (below \eqn{10^{-4}}{10^-4}) also takes the log scale, where the powers are too
#' close to 1 for the routine; as \eqn{p} goes to 0 the index tends to
#' \eqn{(n, x_{(1)})}{(n, x_(1))}, the corners on the two axes.
#'
#' @inheritParams rp_index
#' @return A named double vector `c(a = a, b = b)`: the semi-axis along the
#'   items and the one along the citations; `c(a = 0, b = 0)` for an empty
#'   or uncited record.
#' @references Gagolewski, M. and Grzegorzewski, P. (2009). A geometric
#'   approach to the construction of scientific impact indices.
#'   *Scientometrics*, 81(3), 617--634. \doi{10.1007/s11192-008-2253-y}
#' @family geometric indices
#' @examples
#' lp_index(c(10, 1), 1)         # a = 10/9, b = 10
#' lp_index(c(6, 2, 2, 1, 0), 1) # a = 4, b = 8/3
#' lp_index(c(5, 4, 3, 2, 1), Inf)
#' @export
lp_index <- function(x, p = 2, na.rm = FALSE) {
  if (!missing(p) && !(is.double(p) && length(p) == 1L && !is.object(p) && !is.na(p) && p > 0))
    p <- check_p(p)
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(c(a = NA_real_, b = NA_real_))
  n <- length(x)
  out <- if (p != Inf) lp_finite(x, n, p)
         else if (n > 0L && x[1L] > big_area / n) linf_sorted(x, n)
         else .C(C_index_lp_infinite, x, n, double(2L), NAOK = TRUE)[[3L]]
  names(out) <- lp_names
  out
}
lp_names <- c("a", "b")
# Areas k x_(k) up to this bound are compared as they are; a record with
# x_1 > big_area / n is compared in units of x_1 (linf_sorted()).
big_area <- .Machine$double.xmax

# The l_infinity rectangle of a sorted record; the areas k x_(k) are
# compared in the units of the largest count where they would overflow.
linf_sorted <- function(x, n) {
  if (n > 0L && x[1L] > big_area / n) {
    top <- x[1L]
    out <- .C(C_index_lp_infinite, x / top, n, double(2L), NAOK = TRUE)[[3L]]
    return(c(out[1L], out[2L] * top))
  }
  .C(C_index_lp_infinite, x, n, double(2L), NAOK = TRUE)[[3L]]
}

# The number of positive counts of a sorted record of n >= 1 non-negative
# counts, a prefix of it: counted in a short record (lp_finite() counts
# them itself, without this call), found by bisection in a long one, where
# a pass would cost as much as the l_p routine.
cited_items <- function(x, n) {
  if (n <= 256L) return(sum(x > 0))
  lo <- 0L # x[lo] > 0, or lo = 0
  hi <- n  # x[hi] == 0
  while (hi - lo > 1L) {
    mid <- lo + (hi - lo) %/% 2L
    if (x[mid] > 0) lo <- mid else hi <- mid
  }
  lo
}

# Do the routine's powers, and the products of two of them, stay normal
# doubles for n items with largest count top and smallest positive count
# low?  Below p = 1e-4 the powers all lie within p log(n x) of 1 and their
# differences keep fewer than 12 digits.
lp_in_range <- function(p, n, top, low) {
  # max(log(top), 0) and min(log(low), 0), without the logs that give 0
  p >= 1e-4 && p * (if (top > 1) log(n) + log(top) else log(n)) < 700 &&
    (low >= 1 || p * log(low) > -700)
}

# The l_p-index for finite p of a sorted record: the native routine where
# its powers stay normal doubles, on the counts divided by the largest one
# where only the counts take them out of range, and on the log scale
# otherwise.
lp_finite <- function(x, n, p, call = parent.frame()) {
  top <- x[1L]
  if (!(n > 0L && top > 0))
    return(.C(C_index_lp_finite, x, n, p, integer(n + 1L), double(2L), NAOK = TRUE)[[5L]])
  low <- x[if (x[n] > 0) n else if (n <= 256L) sum(x > 0) else cited_items(x, n)]
  out <- if (lp_in_range(p, n, top, low)) {
    .C(C_index_lp_finite, x, n, p, integer(n + 1L), double(2L), NAOK = TRUE)[[5L]]
  } else if (lp_in_range(p, n, 1, low / top)) {
    r <- .C(C_index_lp_finite, x / top, n, p, integer(n + 1L), double(2L),
            NAOK = TRUE)[[5L]]
    c(r[1L], r[2L] * top)
  }
  if (is.null(out) || !all(is.finite(out))) {
    out <- lp_log_scale(x, n, p)
    if (!all(is.finite(out))) {
      warn_arg("the l_p-index for p = ", format(p), " is beyond the range of double precision; ",
               "NA returned", call = call)
      out <- c(NA_real_, NA_real_)
    }
  }
  out
}

# The native routine index_lp_finite is the reference for the l_p-index;
# lp_log_scale() is its one transcription in R, on the log scale, for the
# records whose powers leave the double range (lp_finite() decides), and it
# gives the routine's values wherever both apply.
#
# The geometry of the native routine on the log scale.  The corners are
# the positions i = 0..n with their values y_i (x_(i+1), and 0 at n).  The
# line through the power points of positions s < t, with
# ru = (s / t)^p and rv = (y_t / y_s)^p, both in [0, 1), has intercepts
#   a^p = t^p (1 - ru rv) / (1 - rv),   b^p = y_s^p (1 - ru rv) / (1 - ru),
# and a point (q, y_q) lies on or below it when
#   (q / a)^p + (y_q / b)^p = exp(p log(q / t) - lu) + exp(p log(y_q / y_s) - lv) <= 1
# with lu = log1p(-ru rv) - log1p(-rv) and lv = log1p(-ru rv) - log1p(-ru):
# ratios of powers, which neither overflow nor lose the comparison.  The
# chain, the level rule and the choice of the edge follow the routine.
lp_log_scale <- function(x, n, p) {
  eps <- 1e-9
  y <- c(x, 0)
  ly <- log(y)
  edge <- function(s, t) {
    # minus the logs of ru and rv, Inf where the ratio is 0
    zu <- if (s == 0) Inf else -p * log(s / t)
    zv <- if (y[t + 1L] == 0) Inf else -p * log(y[t + 1L] / y[s + 1L])
    both <- log1mexp(zu + zv)
    c(lu = both - log1mexp(zv), lv = both - log1mexp(zu))
  }
  below <- function(q, s, t) {
    e <- edge(s, t)
    tq <- (if (q == 0) 0 else exp(p * log(q / t) - e[["lu"]])) +
      (if (y[q + 1L] == 0) 0 else exp(p * log(y[q + 1L] / y[s + 1L]) - e[["lv"]]))
    !is.na(tq) && tq <= 1
  }
  # the end of the top level
  j <- 1L
  while (j < n && x[j + 1L] >= x[1L] - eps) j <- j + 1L
  stack <- integer(n + 1L)
  stack[1L] <- 0L
  stack[2L] <- j
  m <- 2L
  i <- j + 1L
  while (i <= n) {
    t <- stack[m]
    if (!(y[i + 1L] >= x[t + 1L] - eps)) {
      # pop while the top lies on or above the chord from below it to i
      while (m >= 2L && below(stack[m - 1L], t, i)) {
        m <- m - 1L
        if (m == 1L) break
        t <- stack[m]
      }
      m <- m + 1L
      stack[m] <- i
    }
    i <- i + 1L
  }
  best <- -Inf
  out <- c(NA_real_, NA_real_)
  for (k in seq_len(m - 1L)) {
    s <- stack[k]; t <- stack[k + 1L]
    e <- edge(s, t)
    la <- log(t) + e[["lu"]] / p
    lb <- ly[s + 1L] + e[["lv"]] / p
    if (la + lb > best) {
      best <- la + lb
      out <- c(t * exp(e[["lu"]] / p), y[s + 1L] * exp(e[["lv"]] / p))
    }
  }
  out
}
