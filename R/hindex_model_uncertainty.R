# Intervals for p_upper and the percentile that carry the uncertainty of a
# fitted law.
#
# Both are smooth functions of the law's parameters for a fixed record.  On
# the log-odds scale, L = log(p) - log(1 - p) (the log scale for small p,
# the log of the other tail for p near 1), their standard error follows by
# the delta method from the covariance of the fit on the log scale of
# (shape, scale), with the gradient by central differences; the interval
# L +- z se is mapped back, so it stays inside 0 to 1 and is wide on the
# side where the fit allows larger tails.

# log P(H >= h), log P(H < h), log P(H = h) and log P(H > h) for records of
# n items with h-index h under the law (k, s), vectorised over records.
model_log_tails <- function(n, h, k, s) {
  list(ge = phindex(h - 1, n, k, s, lower.tail = FALSE, log.p = TRUE),
       lt = phindex(h - 1, n, k, s, log.p = TRUE),
       eq = dhindex(h, n, k, s, log = TRUE),
       gt = phindex(h, n, k, s, lower.tail = FALSE, log.p = TRUE))
}

# log(exp(a) + exp(b)) without overflow.
log_add <- function(a, b) {
  big <- pmax(a, b)
  out <- big + log1p(exp(pmin(a, b) - big))
  out[big == -Inf] <- -Inf
  out
}

# The log-odds of p_upper and of the percentile (as a fraction).
model_log_odds <- function(n, h, k, s) {
  t <- model_log_tails(n, h, k, s)
  half <- t$eq - log(2)
  cbind(p_upper = t$ge - t$lt, percentile = log_add(t$lt, half) - log_add(t$gt, half))
}

# The intervals at `level` for p_upper and the percentile of each record,
# NA where the law was given rather than fitted or the fit has no
# covariance.
model_intervals <- function(n, h, ref, level) {
  out <- data.frame(p_upper_low = rep(NA_real_, length(n)), p_upper_high = NA_real_,
                    percentile_low = NA_real_, percentile_high = NA_real_)
  fit <- ref$fit
  if (is.null(fit) || anyNA(fit$vcov) || !length(n)) return(out)
  est <- fit$estimate
  vlog <- fit$vcov / outer(est, est)
  n <- as.double(n); h <- as.double(h)
  centre <- model_log_odds(n, h, est[["shape"]], est[["scale"]])
  step <- 1e-4
  grad <- lapply(1:2, function(j) {
    d <- c(0, 0); d[j] <- step
    up <- exp(log(est) + d); dn <- exp(log(est) - d)
    (model_log_odds(n, h, up[1L], up[2L]) - model_log_odds(n, h, dn[1L], dn[2L])) / (2 * step)
  })
  z <- stats::qnorm((1 + level) / 2)
  ends <- function(col) {
    g1 <- grad[[1L]][, col]; g2 <- grad[[2L]][, col]
    se <- sqrt(pmax(g1^2 * vlog[1, 1] + 2 * g1 * g2 * vlog[1, 2] + g2^2 * vlog[2, 2], 0))
    l <- centre[, col]
    # where the log-odds are infinite (p = 0 or 1 exactly) the interval is
    # the point
    se[!is.finite(l)] <- 0
    cbind(stats::plogis(l - z * se), stats::plogis(l + z * se))
  }
  pu <- ends("p_upper"); pc <- ends("percentile")
  out$p_upper_low <- pu[, 1L]; out$p_upper_high <- pu[, 2L]
  out$percentile_low <- 100 * pc[, 1L]; out$percentile_high <- 100 * pc[, 2L]
  out
}

# A probability to two significant digits, as a fitted law supports.
format_prob <- function(p) formatC(p, digits = 2, format = "g")

# The percentile and p_upper of a model, with the intervals of a fitted law,
# as lines of text for the app's model view.
model_view_lines <- function(m) {
  ci <- !anyNA(m$p_upper_interval)
  c(sprintf("percentile        %.1f%s", m$percentile,
            if (ci) sprintf(" (%.1f to %.1f)", m$percentile_interval[1L],
                            m$percentile_interval[2L]) else ""),
    sprintf("P(H >= observed)  %s%s", format_prob(m$p_upper),
            if (ci) sprintf(" (%s to %s)", format_prob(m$p_upper_interval[1L]),
                            format_prob(m$p_upper_interval[2L])) else ""),
    if (ci) c(sprintf("(in parentheses: %g%% intervals for the", 100 * m$level),
              "uncertainty of the table's fitted law)"),
    "",
    "The percentile compares the record with",
    "draws of as many items from the table's",
    "pooled items, not with other authors.")
}
