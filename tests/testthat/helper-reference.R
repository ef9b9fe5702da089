# Plain-R reference implementations written from the definitions of the
# indices (brute force over every candidate), not from the algorithms.

desc <- function(x) sort(as.double(x), decreasing = TRUE)

# h: the largest h such that h items have at least h citations each.
ref_h <- function(x) {
  x <- desc(x)
  ok <- vapply(seq_along(x), function(h) sum(x >= h) >= h, logical(1))
  if (any(ok)) as.double(max(which(ok))) else 0
}

# g: the largest g <= n such that the g most cited items have >= g^2 in all.
ref_g <- function(x) {
  x <- desc(x)
  ok <- vapply(seq_along(x), function(g) sum(x[seq_len(g)]) >= g^2, logical(1))
  if (any(ok)) as.double(max(which(ok))) else 0
}

# S: max over j of min(x_(j), j / n).
ref_s <- function(x) {
  x <- desc(x)
  n <- length(x)
  if (n == 0) return(0)
  max(pmin(x, seq_len(n) / n))
}

# r_p: the largest radius whose quarter-ball keeps every corner (i, x_(i+1))
# and the point (n, 0) outside or on its boundary.
ref_rp <- function(x, p) {
  x <- desc(x)
  n <- length(x)
  if (n == 0 || x[1] <= 0) return(0)
  i <- seq_len(n) - 1
  d <- if (is.infinite(p)) pmax(i, x) else (i^p + x^p)^(1 / p)
  min(n, d)
}

# l_p: over all lines through two of the points (i^p, x_(i+1)^p) and
# (n^p, 0) with negative slope and every such point on or above the line,
# the intercepts (A, B) of largest product; returns c(a, b, A * B).
ref_lp <- function(x, p) {
  x <- desc(x)
  n <- length(x)
  if (n == 0 || x[1] <= 0) return(c(a = 0, b = 0, AB = 0))
  u <- c(seq_len(n) - 1, n)^p
  v <- c(x, 0)^p
  best <- c(a = NA, b = NA, AB = -Inf)
  for (s in seq_along(u)) for (t in seq_along(u)) {
    if (u[t] <= u[s] || v[t] >= v[s]) next
    slope <- (v[t] - v[s]) / (u[t] - u[s])
    B <- v[s] - slope * u[s]
    A <- -B / slope
    above <- v - (B + slope * u) >= -1e-9 * max(1, B)
    if (all(above) && A * B > best[["AB"]])
      best <- c(a = A^(1 / p), b = B^(1 / p), AB = A * B)
  }
  best
}

# l_infinity: the largest k * x_(k), fewest items among ties.
ref_linf <- function(x) {
  x <- desc(x)
  if (length(x) == 0 || x[1] <= 0) return(c(a = 0, b = 0))
  area <- seq_along(x) * x
  k <- which(area == max(area))[1]
  c(a = k, b = x[k])
}

# Random non-increasing records: whole counts with many ties and zeros,
# and fractional ones.
random_records <- function(count, seed, max_n = 30) {
  set.seed(seed)
  lapply(seq_len(count), function(i) {
    n <- sample.int(max_n, 1)
    x <- switch(i %% 3 + 1,
                rpois(n, sample(c(1, 3, 10), 1)),
                floor(4 * ((1 - runif(n))^(-1 / 1.3) - 1)),
                round(rexp(n, 0.2), 1))
    desc(x)
  })
}

# .C shorthands for the routines, called as R code calls them.
native1 <- function(name, x, ...) {
  x <- as.double(x)
  .C(name, x, length(x), ..., out = double(1), PACKAGE = "ZARVO", NAOK = TRUE)$out
}

# The l_p-index from its definition on the log scale, sharing nothing with
# the power scale of the routine: for a first semi-axis a, the largest
# second semi-axis that keeps the corner (i, y_i) outside the ellipse is
# b_i(a) = y_i (1 - (i / a)^p)^(-1/p) (for i < a), and b(a) = min_i b_i(a).
# a b(a) is largest where two of the b_i cross, or at a = n; the crossings
# are found by root finding on log a.
ref_lp_log <- function(x, p) {
  x <- desc(x)
  if (length(x) == 0 || x[1] <= 0) return(c(a = 0, b = 0))
  # from the first zero on the step function is 0, as beyond the last item
  x <- x[x > 0]
  n <- length(x)
  l1m <- function(z) ifelse(z <= log(2), log(-expm1(-z)), log1p(-exp(-z)))
  # a = t e^d, with d kept apart so that a just above a corner t keeps its
  # digits: z = log (a / i)^p = p (log(t / i) + d)
  lb_i <- function(i, t, d) {
    if (i == 0) return(log(x[1]))
    y <- if (i < n) x[i + 1] else 0
    z <- p * (log(t / i) + d)
    if (z <= 0) return(Inf) # a corner at or beyond a does not bound b
    if (y == 0) return(-Inf)
    log(y) - l1m(z) / p
  }
  lb <- function(t, d) min(vapply(0:n, lb_i, 0, t = t, d = d))
  cand_t <- n
  cand_d <- 0
  pos <- which(c(x, 0)[-1] < x) # positions whose value drops below the one before
  corners <- unique(c(0, pos[pos < n]))
  for (s in corners) for (t in corners) {
    if (t <= s) next
    # b_t falls from infinity at a = t, b_s stays finite: they cross at
    # most once on (t, n], found on the scale of log d, since for large p
    # the crossing lies very close to t
    g <- function(d) lb_i(s, t, d) - lb_i(t, t, d)
    if (!(g(log(n / t)) >= 0)) next
    gw <- function(w) g(exp(w))
    cand_t <- c(cand_t, t)
    cand_d <- c(cand_d, if (gw(-700) < 0) exp(uniroot(gw, c(-700, log(log(n / t))),
                                                       tol = 1e-13)$root) else 0)
  }
  val <- log(cand_t) + cand_d + mapply(lb, cand_t, cand_d)
  k <- which.max(val)
  la <- log(cand_t[k]) + cand_d[k]
  c(a = exp(la), b = exp(val[k] - la))
}

# Records as they come, unsorted: the authors of the shipped data set, random
# records and boundary cases, for the engine against the single-record
# functions.
batch_records <- function() {
  recs <- split(citations$citations, citations$author)
  recs <- c(unname(recs), random_records(150, seed = 31, max_n = 60),
            list(0, c(0, 0, 0), 7, c(3, 3, 3), 1:40, c(1e15, 1e15, 2), rep(1, 500)))
  lapply(recs, sample) # as records come, unsorted
}

# A table of hand-derived cases that the native suite reads too
# (fixtures/*.csv): fields of numbers separate them by spaces and may write
# a number as a fraction a/b.
read_cases <- function(name) {
  utils::read.csv(test_path("fixtures", name), colClasses = "character",
                  na.strings = character(0))
}
case_numbers <- function(field) {
  tokens <- strsplit(trimws(field), " +")[[1L]]
  vapply(tokens, function(t) {
    parts <- as.double(strsplit(t, "/", fixed = TRUE)[[1L]])
    if (length(parts) == 2L) parts[1L] / parts[2L] else parts
  }, 0, USE.NAMES = FALSE)
}
