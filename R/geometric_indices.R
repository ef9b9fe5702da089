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
  p <- check_p(p)
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  if (p == Inf)
    .C(C_index_rp_infinite, x, length(x), out = double(1L), NAOK = TRUE)$out
  else
    .C(C_index_rp_finite, x, length(x), p, out = double(1L), NAOK = TRUE)$out
}

#' The l_p-index
#'
#' The l_p-index describes the largest \eqn{\ell_p}{l_p} quarter-ellipse
#' \eqn{\{(t, y) \ge 0 : (t/a)^p + (y/b)^p \le 1\}}{{(t, y) >= 0 : (t/a)^p + (y/b)^p <= 1}} that fits under the
#' citation step function, the largest being the one with the greatest
#' product \eqn{a b}. It is reported as the pair of semi-axes: `a` counts
#' items, `b` counts citations, so a record is summarised by both its
#' breadth and its depth. For `p = Inf` the ellipse is a rectangle and the
#' index is the largest rectangle under the step function (whose area is the
#' largest product of a rank and its citation count).
#'
#' Among ellipses with equal products the one with the fewest items is
#' chosen. Counts that lie within \eqn{10^{-9}} of the level above them count
#' as the same level. The computation runs on the p-th power scale; where
#' the counts are too large or too small for it, they are divided by the
#' largest count first (the index scales with the citation axis), and where
#' even \eqn{n^p} is out of the range of double precision the result is `NA`
#' with a warning.
#'
#' @inheritParams rp_index
#' @return A named double vector `c(a = , b = )`: the semi-axis along the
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
  p <- check_p(p)
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(c(a = NA_real_, b = NA_real_))
  n <- length(x)
  if (p == Inf) {
    out <- .C(C_index_lp_infinite, x, n, out = double(2L), NAOK = TRUE)$out
  } else {
    out <- .C(C_index_lp_finite, x, n, p, integer(n + 1L), out = double(2L),
              NAOK = TRUE)$out
    if (!(is.finite(out[1L]) && is.finite(out[2L]))) out <- lp_rescaled(x, n, p)
  }
  c(a = out[1L], b = out[2L])
}

# The l_p routine works on the p-th power scale, where counts near the ends
# of the double range overflow or underflow.  The index scales with the
# citation axis, so a sorted record whose direct result is not finite is
# evaluated again with its counts divided by the largest one.  What is still
# out of range (n^p itself beyond the double range) gives NA with a warning.
lp_rescaled <- function(x, n, p) {
  top <- x[1L]
  out <- .C(C_index_lp_finite, x / top, n, p, integer(n + 1L), out = double(2L),
            NAOK = TRUE)$out
  out[2L] <- out[2L] * top
  if (!all(is.finite(out))) {
    warn_arg("the l_p-index is out of the range of double precision for p = ", p,
             "; NA returned")
    out <- c(NA_real_, NA_real_)
  }
  out
}

# The r_infinity-index of every record of a layout: h, or x_(h + 1) when the
# item after the h-core has more than h citations (the native rule).
batch_rinf <- function(lay) {
  next_count <- at_rank(lay, lay$h + 1)
  ifelse(!is.na(next_count) & next_count > lay$h, next_count, lay$h)
}

# The l_infinity rectangle of every record of a layout: the first rank k
# with the largest k x_(k) (ties go to the fewest items); (0, 0) for a
# record that is empty or uncited.
batch_linf <- function(lay) {
  a <- b <- double(lay$m)
  area <- lay$rank * lay$x
  # the order is stable: among equal areas the smaller rank comes first
  o <- order(lay$gid, area, decreasing = c(FALSE, TRUE), method = "radix")
  has <- lay$sizes > 0L
  best <- o[lay$starts[has] + 1L]
  top <- lay$x[lay$starts[has] + 1L]
  cited <- top > 0
  a[has][cited] <- lay$rank[best][cited]
  b[has][cited] <- lay$x[best][cited]
  list(a = a, b = b)
}

# The r_p- and l_p-indices for finite p need the routines' own geometry:
# one native call per record, over the records split once.
batch_rp_lp <- function(lay, p, rp = TRUE, lp = TRUE) {
  m <- lay$m
  r_p <- a <- b <- double(m)
  records <- split.default(lay$x, structure(lay$gid, levels = as.character(seq_len(m)),
                                            class = "factor"))
  # an empty or uncited record has r_p = 0 and l_p = (0, 0) without a call
  cited <- which(lay$sizes > 0L)
  cited <- cited[lay$x[lay$starts[cited] + 1L] > 0]
  one <- double(1L)
  two <- double(2L)
  for (i in cited) {
    r <- records[[i]]
    n <- length(r)
    if (rp) r_p[i] <- .C(C_index_rp_finite, r, n, p, one, NAOK = TRUE)[[4L]]
    if (lp) {
      out <- .C(C_index_lp_finite, r, n, p, integer(n + 1L), two, NAOK = TRUE)[[5L]]
      if (!(is.finite(out[1L]) && is.finite(out[2L]))) out <- lp_rescaled(r, n, p)
      a[i] <- out[1L]
      b[i] <- out[2L]
    }
  }
  list(rp = r_p, a = a, b = b)
}
