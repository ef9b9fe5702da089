# The numerics behind dhindex() and phindex().  On the linear scale the
# native routine (pareto2_phirsch, pareto2_dhirsch) is the reference: it
# evaluates the points of a parameter set shared by many of them, and
# hindex_lower_vec() is its one transcription in R, for the points of
# parameter sets of their own, where a call per point would cost more; the
# two give identical values, and every other linear value here is formed
# from hindex_lower_vec().  The far tails are computed in log space
# (beta_fraction.R).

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
# `first` and its length in `size`.  Runs shorter than `least` need not be
# found: where no run can reach that length, every point is a run of one.
param_runs <- function(s, idx, least = 1L) {
  if (length(idx) == s$len) {
    n <- s$n; k <- s$shape; sc <- s$scale
  } else {
    n <- s$n[idx]; k <- s$shape[idx]; sc <- s$scale[idx]
  }
  # only the parameters that vary order the points
  keys <- Filter(function(x) any(x != x[1L]), list(n, k, sc))
  if (!length(keys)) return(list(idx = idx, first = 1L, size = length(idx)))
  if (least > 1L && few_repeats(keys, least))
    return(list(idx = idx, first = seq_along(idx), size = rep(1L, length(idx))))
  r <- key_runs(keys)
  list(idx = idx[r$order], first = r$first, size = r$size)
}

# The order that brings equal rows of the key columns together, with the
# first position and the length of each run of them in that order.
key_runs <- function(keys) {
  o <- do.call(order, c(keys, method = "radix"))
  m <- length(o)
  start <- c(TRUE, Reduce(`|`, lapply(keys, function(x) {
    x <- x[o]
    x[-1L] != x[-m]
  })))
  first <- which(start)
  list(order = o, first = first, size = diff(c(first, m + 1L)))
}

# Whether no combination of the key columns is likely to repeat `least`
# times: a column without repeats, or a single column of whole numbers
# (the number of items) whose values all repeat fewer times, or, for long
# runs only, a sample of every eighth point in which no combination
# repeats four times (a run of `least` points puts `least` / 8 there).  A
# run that this misses is searched point by point instead.  All three
# tests are far cheaper than ordering all points.
few_repeats <- function(keys, least) {
  for (x in keys) if (anyDuplicated(x) == 0L) return(TRUE)
  x <- keys[[1L]]
  if (length(keys) == 1L && max(x) < 4 * length(x) + 1024 && all(x == floor(x)))
    return(max(tabulate(x + 1, max(x) + 1)) < least)
  m <- length(x)
  if (least < 64L || m < 64L * least) return(FALSE)
  max(key_runs(lapply(keys, `[`, seq.int(1L, m, by = 8L)))$size) < 4L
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
  r <- param_runs(s, which(ok), 8L)
  for (g in which(r$size >= 8L)) {
    j <- run_members(r, g)
    vj <- v[j]
    # each distinct point once: a parameter set shared by many points meets
    # the same few whole numbers again and again
    u <- if (length(j) >= 64L) unique(vj)
    out[j] <- if (!is.null(u) && length(u) <= length(j) / 2)
      hindex_call(which, u, s$n[j[1L]], s$shape[j[1L]], s$scale[j[1L]])[match(vj, u)]
    else hindex_call(which, vj, s$n[j[1L]], s$shape[j[1L]], s$scale[j[1L]])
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
  st <- s + t
  y <- t / st
  q <- (s / st)^k
  out <- 1 - q
  near <- which(!(q <= 0.5 & y >= 1e-3))
  if (length(near)) {
    if (length(k) > 1L) k <- k[near]
    out[near] <- -expm1(k * log1p(-y[near]))
  }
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
    out[inner] <- out[inner] - hindex_lower_vec(m[inner] - 1, n[inner], k[inner], s[inner])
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
  out <- log1p(-y)
  far <- which(y >= 0.5)
  if (length(far)) {
    s <- rep_len(s, length(y))[far]
    out[far] <- log(s / (s + rep_len(h, length(y))[far] + 1))
  }
  k * out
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
