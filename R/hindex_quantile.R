# The numerics behind qhindex(): a search for the smallest h whose lower
# tail reaches p.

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
