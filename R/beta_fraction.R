# The regularized incomplete beta function in log space, for far tails.
#
# I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) * K(a, b, x), where K is the
# continued fraction
#
#   K = 1 / (1 + d_1 / (1 + d_2 / (1 + ...))),
#   d_{2m+1} = -(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1)),
#   d_{2m}   =  m (b - m) x / ((a + 2m - 1)(a + 2m)).
#
# It converges quickly for x < (a + 1) / (a + b + 2), and within a few
# terms far in that tail, where K is of moderate size (about one over one
# minus the ratio of successive binomial terms) even when I_x itself is far
# below the double range.  The fraction is evaluated by the modified Lentz
# method (Press, Teukolsky, Vetterling and Flannery, Numerical Recipes, 3rd
# ed., 2007, Sections 5.2 and 6.4), vectorised over its arguments.
#
# Returns log K, NA where the fraction has not settled within maxit terms.
beta_fraction_log <- function(a, b, x, maxit = 10000L) {
  tiny <- 1e-300
  guard <- function(v) ifelse(abs(v) < tiny, tiny, v)
  c <- rep(1, length(a))
  d <- 1 / guard(1 - (a + b) * x / (a + 1))
  k <- d
  open <- rep(TRUE, length(a))
  m <- 0
  while (any(open) && m < maxit) {
    m <- m + 1
    i <- which(open)
    ai <- a[i]; bi <- b[i]; xi <- x[i]
    # the even term, then the odd one
    dd <- m * (bi - m) * xi / ((ai + 2 * m - 1) * (ai + 2 * m))
    di <- 1 / guard(1 + dd * d[i])
    ci <- guard(1 + dd / c[i])
    k[i] <- k[i] * di * ci
    dd <- -(ai + m) * (ai + bi + m) * xi / ((ai + 2 * m) * (ai + 2 * m + 1))
    di <- 1 / guard(1 + dd * di)
    ci <- guard(1 + dd / ci)
    step <- di * ci
    k[i] <- k[i] * step
    c[i] <- ci; d[i] <- di
    open[i[abs(step - 1) <= 4 * .Machine$double.eps]] <- FALSE
  }
  out <- log(k)
  out[open | !(k > 0)] <- NA
  out
}

# log P(Bin(n, p) <= j) for whole j below the mean, with p = exp(lp):
# I_{1 - p}(n - j, j + 1), whose leading factor is p P(Bin(n, p) = j)
# (R's dbinom() in log space, free of cancellation for large n).
binom_lower_log <- function(j, n, lp) {
  p <- exp(lp)
  stats::dbinom(j, n, p, log = TRUE) + lp + beta_fraction_log(n - j, j + 1, -expm1(lp))
}

# log P(Bin(n, p) > j) for whole j above the mean, with p = exp(lp):
# I_p(j + 1, n - j), whose leading factor is (1 - p) P(Bin(n, p) = j + 1).
# Where p is below the normal range the leading factor is formed from its
# logarithm, and the fraction is 1 to within rounding.
binom_upper_log <- function(j, n, lp) {
  p <- exp(lp)
  a <- j + 1
  out <- stats::dbinom(a, n, p, log = TRUE) + log1p(-p) +
    beta_fraction_log(a, n - j, p)
  tiny <- lp < -700
  out[tiny] <- a[tiny] * lp[tiny] - log(a[tiny]) - lbeta(a[tiny], n[tiny] - j[tiny])
  out
}
