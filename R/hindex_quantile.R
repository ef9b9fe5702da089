# The numerics behind qhindex(): the smallest h whose tail passes p, found
# from a close starting point by a few evaluations of the distribution
# function per point, for all points at once.
#
# The start.  H <= h exactly when at most h of the n counts reach h + 1,
# each with probability q = (s / (s + h + 1))^k, so P(H <= h) is a binomial
# distribution function whose success probability moves with h.  With the
# binomial's mean mu = n q, standard deviation sigma and skewness
# g = (1 - 2 q) / sigma, its Cornish-Fisher quantile expansion with
# continuity correction reads h + 1/2 = mu + sigma z + sigma g (z^2 - 1) / 6
# at the normal quantile z of p.  Its root in h, rounded, is the answer or
# one below it for all but a few points in a million; the exact search
# below starts there.
#
# The exact search.  Each point keeps a bracket lo..hi that holds its
# answer.  It probes its start, then steps away from the start in the
# direction the probe shows, doubling the step while the direction holds,
# and bisects once it has seen both sides.  A start within one of the
# answer costs two evaluations.
#
# The second evaluation is mostly not needed: the jump of the distribution
# function at h has a lower bound in closed form (gap_bound()).  A value
# C(h) that passes p by less than the jump at h proves that C(h - 1) fails,
# and one that fails by less than the jump at h + 1 proves that C(h + 1)
# passes, so that a start at the answer or one below it costs one
# evaluation.  The bound decides only with a margin wider than the error of
# pbeta() (jump_decides()), so that the answer is the one that the
# evaluations themselves would give.

# The root in h of the expansion above, for normal quantiles z (finite or
# not): one Newton step for the mean equation h + 1/2 = n q in
# w = log(h + 1/2), which is convex there with slope between 1 and 1 + k,
# from a point to the right of its root, then one for the whole expansion
# in h.  Its result is only a start: any value in 0..n - 1 gives the exact
# answer, and the nearer, the fewer the evaluations.
quantile_start <- function(z, n, k, s) {
  ln <- log(n)
  # both are to the right of the root: n q <= n, and n q <= n s^k / h^k
  w <- pmin(ln, (ln + k * log(s)) / (1 + k))
  e <- exp(w)
  w <- w - (w - ln + k * log1p((e + 0.5) / s)) / (1 + k * e / (s + e + 0.5))
  h1 <- exp(w) + 0.5 # h + 1
  q <- exp(-k * log1p(h1 / s))
  mu <- n * q
  # one Newton step with the slope of the mean alone, 1 - d mu / dh
  f <- h1 - 0.5 - mu - z * sqrt(mu * (1 - q)) - (1 - 2 * q) * (z * z - 1) / 6
  # rounded to the nearest whole number, so that the answer is h or h + 1
  # for a root that is off by up to a half either way; far tails may throw
  # the step out of 0..n - 1, or to NaN, and are put back
  h <- round(h1 - 1 - f / (1 + k * mu / (s + h1)))
  h[!(h >= 1)] <- 0
  pmin(h, n - 1)
}

# The smallest h in lo..hi for which passes(h, i) holds, for all points at
# once; passes must be monotone in h and hold at hi.  `probe` is the first
# h to evaluate (in lo..hi - 1), `dir` the direction of a search already
# begun (-1 after a probe that passed, 1 after one that failed, 0 if none).
search_h <- function(lo, hi, probe, passes, dir = 0) {
  m <- length(lo)
  dir <- rep_len(as.double(dir), m)
  step <- rep(1, m)
  halve <- rep(FALSE, m)
  a <- which(lo < hi)
  probe <- pmin(pmax(probe, lo), hi - 1)
  while (length(a)) {
    p <- probe[a]
    up <- passes(p, a)
    way <- ifelse(up, -1, 1)
    l <- ifelse(up, lo[a], p + 1)
    u <- ifelse(up, p, hi[a])
    lo[a] <- l
    hi[a] <- u
    # a turn means both sides have been seen: bisect from then on
    d <- dir[a]
    bi <- halve[a] | (d != 0 & d != way)
    st <- step[a] * ifelse(d == way, 2, 1)
    nxt <- ifelse(bi, floor((l + u) / 2), ifelse(up, u - st, l - 1 + st))
    halve[a] <- bi
    step[a] <- st
    dir[a] <- way
    probe[a] <- pmin(pmax(nxt, l), u - 1)
    a <- a[l < u]
  }
  lo
}

# A lower bound on the jump C(h) - C(h - 1) of the distribution function
# at h in 1..n - 1, with q_j = (s / (s + j))^k.  Writing both values as
# binomial distribution functions,
#   C(h) - C(h - 1) = dbinom(h, n, q_{h+1})
#                     + n * integral over (q_{h+1}, q_h) of dbinom(h - 1, n - 1, x) dx.
# The integrand (with its factor n) is log-concave in x, so it lies above
# the exponential through its two end values, whose integral is the width
# of the interval times their logarithmic mean, f_a (e^r - 1) / r with
# r = log(f_b / f_a).  At q_{h+1} it is f_a = dbinom(h, n, q_{h+1}) h / q_{h+1},
# and r = (h - 1) log(q_h / q_{h+1}) + (n - h) log((1 - q_h) / (1 - q_{h+1})).
# A bound that is not a number is 0, which proves nothing.
#
# `density` is the sum of the densities in the first argument of pbeta() of
# C(h) and C(h - 1), n dbinom(h, n - 1, q_{h+1}) and f_b: rounding that
# argument, a number near 1 when n is large, moves each value by about its
# density times the rounding.  Where it is not a number, no decision is
# taken.
gap_bound <- function(h, n, k, s) {
  lq <- -k * log1p((h + 1) / s)  # log q_{h+1}
  q1 <- exp(lq)
  p1 <- -expm1(lq)                # 1 - q_{h+1}
  l <- k * log1p(1 / (s + h))     # log(q_h / q_{h+1})
  width <- q1 * expm1(l)          # q_h - q_{h+1}
  d <- stats::dbinom(h, n, q1)
  fa <- d * h / q1
  # (q_h <= 1 keeps width / p1 <= 1 but for rounding)
  r <- (h - 1) * l + (n - h) * log1p(-pmin(width / p1, 1))
  mean_ratio <- expm1(r) / r
  mean_ratio[r == 0] <- 1
  gap <- d + width * fa * mean_ratio
  # a jump is at most 1: anything else is an overflow or a NaN
  gap[!(gap <= 1)] <- 0
  list(gap = gap, density = d * (n - h) / p1 + fa * exp(r))
}

# Whether the bound on the jump at h decides the neighbour of the probe:
# after a probe at h that passed t (`up`), that C(h - 1) fails; after a
# probe at h - 1 that failed, that C(h) passes.  `c0` is the probe's value;
# the upper tail comes as -P(H > h) and -t, which increase with h as C does.
# The margin covers the error of the two values of pbeta() the decision
# stands for: its own (it is accurate to about 14 digits; 1e-10 is
# allowed) and that of its first argument, rounded to a double within
# four units of 2^-53 (1e-13 is allowed per unit of density).
jump_decides <- function(h, n, k, s, c0, t, up) {
  b <- gap_bound(h, n, k, s)
  err <- 1e-10 * (abs(c0) + abs(t)) + 1e-13 * b$density
  out <- up & c0 + err - b$gap < t | !up & c0 - err + b$gap >= t
  out & !is.na(out)
}

# The quantile on the tail and the scale given, at the points `ok`: the
# smallest h in 0..n with P(H <= h) >= p on the lower tail, with
# P(H > h) <= p on the upper (each with R's fuzz against rounding, and on
# the log scale if log.p).  The points of a parameter set shared by many
# share its work: one call tabulates the tail between the quantiles of
# their smallest and largest p (the native routine on the lower tail and
# the linear scale, the vector form otherwise), and each point is looked up
# in that table.  All other points are searched together, in vector
# arithmetic on the same formulas.
quantile_points <- function(s, v, ok, lower.tail = TRUE, log.p = FALSE) {
  idx <- which(ok)
  fuzz <- 64 * .Machine$double.eps
  target <- if (log.p) v + fuzz * pmax(1, abs(v)) * (if (lower.tail) -1 else 1)
            else v * (if (lower.tail) 1 - fuzz else 1 + fuzz)
  out <- rep(NA_real_, s$len)
  n <- s$n; k <- s$shape; sc <- s$scale
  r <- param_runs(s, idx, 64L)
  big <- which(r$size >= 64L)
  ends <- matrix(0L, 2L, length(big))
  for (g in seq_along(big)) {
    j <- run_members(r, big[g])
    ends[, g] <- j[c(which.min(target[j]), which.max(target[j]))]
  }
  # the inner points of the probability scale go to the search; its ends
  # are the ends of the support
  one <- if (log.p) v == 0 else v == 1
  zero <- if (log.p) v == -Inf else v == 0
  inner <- !one & !zero
  if (!length(big) && length(idx) == s$len && all(inner)) {
    # every point on its own: no subsets to take
    out <- search_quantile(target, n, k, sc, qnorm_start(v, n, k, sc, lower.tail, log.p),
                           lower.tail, log.p)
  } else {
    j <- c(short_runs(r, 64L), ends)
    j <- j[inner[j]]
    out[j] <- search_quantile(target[j], n[j], k[j], sc[j],
                              qnorm_start(v[j], n[j], k[j], sc[j], lower.tail, log.p),
                              lower.tail, log.p)
  }
  native <- lower.tail && !log.p
  for (g in seq_along(big)) {
    j <- run_members(r, big[g])
    nj <- n[j[1L]]; kj <- k[j[1L]]; sj <- sc[j[1L]]
    tj <- target[j]
    # the ends of the run's answers: the smallest p gives the smallest h on
    # the lower tail, the largest on the upper
    lim <- out[ends[, g]]
    if (!lower.tail) lim <- rev(lim)
    # a margin of one on either side covers the last bit in which the
    # native and the vector form of the distribution function may differ;
    # an end at 0 or 1 stands for the whole support
    lo <- if (is.na(lim[1L])) 0 else max(lim[1L] - 1, 0)
    hi <- if (is.na(lim[2L])) nj else min(lim[2L] + 1, nj)
    tail_at <- function(h) {
      if (native) return(hindex_call("p", h, nj, kj, sj))
      val <- rep(if (lower.tail) 1 else 0, length(h))
      if (log.p) val <- log(val)
      inside <- h < nj
      m <- sum(inside)
      val[inside] <- if (lower.tail) hindex_lower_log(h[inside], rep(nj, m), kj, sj)
                     else hindex_upper(h[inside], rep(nj, m), kj, sj, log.p)
      val
    }
    if (hi - lo <= max(4096, 4 * length(j))) {
      hs <- seq(lo, hi)
      # the first h at which the tail, made monotone, passes
      pos <- if (lower.tail) findInterval(tj, cummax(tail_at(hs)), left.open = TRUE) + 1L
             else findInterval(-tj, -cummin(tail_at(hs)), left.open = TRUE) + 1L
      out[j] <- hs[pmin(pos, length(hs))]
    } else {
      out[j] <- bisect_h(rep(lo, length(j)), rep(hi, length(j)), function(h, i)
        if (lower.tail) tail_at(h) >= tj[i] else tail_at(h) <= tj[i])
    }
  }
  out[idx[zero[idx]]] <- if (lower.tail) 0 else n[idx[zero[idx]]]
  out[idx[one[idx]]] <- if (lower.tail) n[idx[one[idx]]] else 0
  if (length(idx) == s$len) out else out[idx]
}

# The start for probabilities p strictly inside the scale, in 0..n - 1.
qnorm_start <- function(p, n, k, s, lower.tail = TRUE, log.p = FALSE)
  quantile_start(stats::qnorm(p, lower.tail = lower.tail, log.p = log.p), n, k, s)

# The smallest h in 0..n whose tail passes t, from the start h0 in
# 0..n - 1: P(H <= h) >= t on the lower tail, P(H > h) <= t on the upper,
# each on the scale of t (log.p).
search_quantile <- function(t, n, k, s, h0, lower.tail = TRUE, log.p = FALSE) {
  out <- numeric(length(t)) # 0 for n = 0
  live <- which(n >= 1)
  if (length(live) < length(t)) {
    t <- t[live]; n <- n[live]; k <- k[live]; s <- s[live]; h0 <- h0[live]
  }
  if (!length(t)) return(out)
  value <- if (!lower.tail) function(h, n, k, s) hindex_upper(h, n, k, s, log.p)
           else if (log.p) hindex_lower_log else hindex_lower_vec
  passes <- if (lower.tail) `>=` else `<=`
  v0 <- value(h0, n, k, s)
  up <- passes(v0, t)
  # the answer if the neighbour, h0 - 1 after a pass and h0 + 1 after a
  # fail, does not pass; the jump at res decides it, on the linear scale
  # and as an increasing function of h
  res <- h0 + !up
  open <- res >= 1 & res < n
  sign <- if (lower.tail) 1 else -1
  lin_t <- if (log.p) exp(t) else t
  # where p is normal and the records are of a size where pbeta() keeps
  # its digits
  w0 <- if (log.p) exp(v0) else v0
  sure <- open & lin_t > 1e-280 & n <= 2^31
  if (all(sure)) {
    open <- !jump_decides(res, n, k, s, sign * w0, sign * lin_t, up)
  } else if (any(sure)) {
    b <- which(sure)
    open[b] <- !jump_decides(res[b], n[b], k[b], s[b], sign * w0[b], sign * lin_t[b], up[b])
  }
  i <- which(open)
  if (length(i)) {
    ui <- up[i]; hi0 <- h0[i]
    res[i] <- search_h(ifelse(ui, 0, hi0 + 1), ifelse(ui, hi0, n[i]), hi0 + 1 - 2 * ui,
                       function(h, a) {
                         j <- i[a]
                         passes(value(h, n[j], k[j], s[j]), t[j])
                       }, dir = 1 - 2 * ui)
  }
  if (length(live) < length(out)) out[live] <- res else out <- res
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
