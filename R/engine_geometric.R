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
      # counts of at least 1 whose powers stay in range go straight to the
      # routine; the others take the checks of lp_finite()
      out <- if (r[n] >= 1 && lp_in_range(p, n, r[1L], 1))
        .C(C_index_lp_finite, r, n, p, integer(n + 1L), two, NAOK = TRUE)[[5L]]
      else lp_finite(r, n, p)
      a[i] <- out[1L]
      b[i] <- out[2L]
    }
  }
  list(rp = r_p, a = a, b = b)
}
