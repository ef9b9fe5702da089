# The engine's formulas for the geometric indices over a layout of records
# (engine_layout.R).  The single-record numerics they share (lp_finite(),
# lp_in_range()) are in geometric_indices.R.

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
  if (any(area == Inf & is.finite(lay$x))) {
    # in the units of each record's largest count, where areas overflow
    first <- lay$x[lay$starts + 1L]
    area <- lay$rank * (lay$x / first[lay$gid])
  }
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
batch_rp_lp <- function(lay, p, rp = TRUE, lp = TRUE, call = parent.frame()) {
  m <- lay$m
  r_p <- a <- b <- double(m)
  records <- split.default(lay$x, structure(lay$gid, levels = as.character(seq_len(m)),
                                            class = "factor"))
  # an empty or uncited record has r_p = 0 and l_p = (0, 0) without a call
  cited <- which(lay$sizes > 0L)
  cited <- cited[lay$x[lay$starts[cited] + 1L] > 0]
  one <- double(1L)
  two <- double(2L)
  if (lp) {
    # The range test of lp_finite() for all records at once: the records
    # whose powers stay normal doubles (their largest count and their
    # smallest positive one, the last positive of the sorted record) go
    # straight to the routine; only the others take its checks.
    npos <- tabulate(lay$gid[lay$x > 0], nbins = m)[cited]
    top <- lay$x[lay$starts[cited] + 1L]
    low <- lay$x[lay$starts[cited] + npos]
    n_c <- lay$sizes[cited]
    direct <- logical(m)
    direct[cited] <- p >= 1e-4 & p * (log(n_c) + pmax(log(top), 0)) < 700 &
      p * pmin(log(low), 0) > -700
  }
  for (i in cited) {
    r <- records[[i]]
    n <- length(r)
    if (rp) r_p[i] <- .C(C_index_rp_finite, r, n, p, one, NAOK = TRUE)[[4L]]
    if (lp && direct[i]) {
      out <- .C(C_index_lp_finite, r, n, p, integer(n + 1L), two, NAOK = TRUE)[[5L]]
      a[i] <- out[1L]
      b[i] <- out[2L]
    }
  }
  if (lp) {
    # the records out of range, and any whose result is not finite, by the
    # checks of lp_finite()
    for (i in cited[!direct[cited] | !is.finite(a[cited]) | !is.finite(b[cited])]) {
      out <- lp_finite(records[[i]], lay$sizes[i], p, call = call)
      a[i] <- out[1L]
      b[i] <- out[2L]
    }
  }
  list(rp = r_p, a = a, b = b)
}
