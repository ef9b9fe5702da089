# Size, power, coverage and heterogeneity studies of the model view, and
# the far tails of the h distribution for large records.
#
# Usage: R_LIBS=.lib Rscript bench/model_study.R [cores]
# Every part has its own fixed seed; the figures of docs/accuracy.md come
# from one run.
suppressPackageStartupMessages(library(ZARVO))
cores <- if (length(commandArgs(TRUE))) as.integer(commandArgs(TRUE)[1]) else 4L
RNGkind("L'Ecuyer-CMRG")
run <- function(reps, f, seed) {
  set.seed(seed)
  unlist(parallel::mclapply(seq_len(reps), function(i) f(), mc.cores = cores,
                            mc.set.seed = TRUE))
}
rate <- function(p, level) sprintf("%.1f %%", 100 * mean(p <= level, na.rm = TRUE))
pval <- function(make, draws = 199L) function() {
  f <- tryCatch(fit_pareto2(make()), error = function(e) NULL)
  if (is.null(f)) NA else gof_pareto2(f, draws = draws)$p.value
}
t0 <- Sys.time()

cat("## Goodness of fit\n\n| data | n | samples | rate at 5 % | rate at 10 % |\n|---|---|---|---|---|\n")
reps <- 500
cases <- list(
  list("values, Pareto II (shape 2, scale 3)", 200, function() rpareto_ii(200, 2, 3)),
  list("values, Pareto II (shape 0.8, scale 1)", 200, function() rpareto_ii(200, 0.8, 1)),
  list("values, log-normal (1, 1)", 200, function() rlnorm(200, 1, 1)),
  list("values, Weibull (shape 0.7, scale 5)", 200, function() rweibull(200, 0.7, 5)),
  list("whole counts, Pareto II (shape 1.5, scale 6)", 500, function() floor(rpareto_ii(500, 1.5, 6))),
  list("whole counts, log-normal (1.5, 1)", 500, function() floor(rlnorm(500, 1.5, 1))),
  list("whole counts, Weibull (shape 0.6, scale 8)", 500, function() floor(rweibull(500, 0.6, 8))))
for (i in seq_along(cases)) {
  cs <- cases[[i]]
  p <- run(reps, pval(cs[[3]]), 100 + i)
  cat(sprintf("| %s | %d | %d | %s | %s |\n", cs[[1]], cs[[2]], sum(!is.na(p)), rate(p, 0.05),
              rate(p, 0.10)))
}

cat("\n## Coverage of the intervals of p_upper and the percentile (95 %)\n\n")
cat("| field items | law | record | samples | p_upper | percentile |\n|---|---|---|---|---|---|\n")
for (cs in list(c(400, 1.2, 4, 22, 10), c(400, 1.2, 4, 50, 16), c(2000, 2, 10, 30, 8),
                c(5000, 0.8, 2, 100, 40))) {
  N <- cs[1]; k <- cs[2]; s <- cs[3]; n <- cs[4]; h <- cs[5]
  truth <- phindex(h - 1, n, k, s, lower.tail = FALSE)
  pc <- 100 * (phindex(h - 1, n, k, s) + dhindex(h, n, k, s) / 2)
  hit <- matrix(run(reps, function() {
    ci <- ZARVO:::model_intervals(n, h, list(fit = fit_pareto2(floor(rpareto_ii(N, k, s)))), 0.95)
    c(ci$p_upper_low <= truth && truth <= ci$p_upper_high,
      ci$percentile_low <= pc && pc <= ci$percentile_high)
  }, 200 + N), nrow = 2)
  cat(sprintf("| %d | shape %g, scale %g | %d items, h = %d (p_upper %.3g) | %d | %.1f %% | %.1f %% |\n",
              N, k, s, n, h, truth, reps, 100 * mean(hit[1, ]), 100 * mean(hit[2, ])))
}

cat("\n## Heterogeneous authors\n\n")
# Each author's items have exponential rates that are the sum of the
# author's own Gamma(a, s) part and each item's Gamma(k - a, s) part.
# Pooled, the rates are Gamma(k, s), so the pooled values are exactly
# Pareto II (shape k, scale s), a gamma mixture of exponentials; the share
# a / k of the rate's variance belongs to the author.
cat("| author share a / k | authors | pooled chi-square p | p_upper <= 0.05 | percentile >= 95 | percentile <= 5 | peer percentile >= 95 | peer percentile <= 5 |\n|---|---|---|---|---|---|---|---|\n")
for (a in c(0, 0.25, 0.5, 1)) {
  set.seed(300 + 100 * a)
  authors <- 20000; k <- 2; s <- 10
  n <- sample(10:60, authors, TRUE)
  g <- rep(seq_len(authors), n)
  own <- if (a > 0) rgamma(authors, a, rate = s)[g] else 0
  x <- floor(rexp(length(g), own + rgamma(length(g), k - a, rate = s)))
  fit <- fit_pareto2(x)
  gp <- gof_pareto2(fit)$p.value
  tab <- suppressMessages(hindex_model(x, by = g, reference = fit))
  cat(sprintf("| %g | %d | %.3g | %.1f %% | %.1f %% | %.1f %% | %.1f %% | %.1f %% |\n", a / k, authors, gp,
              100 * mean(tab$p_upper <= 0.05), 100 * mean(tab$percentile >= 95),
              100 * mean(tab$percentile <= 5),
              100 * mean(tab$peer_percentile >= 95, na.rm = TRUE),
              100 * mean(tab$peer_percentile <= 5, na.rm = TRUE)))
}

cat("\n## Refusals of heavy-tailed values (shape 0.5, scale 1, n = 5000)\n\n")
est <- matrix(run(200, function() {
  f <- tryCatch(coef(fit_pareto2(rpareto_ii(5000, 0.5, 1))), error = function(e) c(NA, NA))
  f
}, 400), nrow = 2)
cat(sprintf("refused %d of 200; shape %.3f (sd %.3f), scale %.3f (sd %.3f)\n",
            sum(is.na(est[1, ])), mean(est[1, ], na.rm = TRUE), sd(est[1, ], na.rm = TRUE),
            mean(est[2, ], na.rm = TRUE), sd(est[2, ], na.rm = TRUE)))

cat("\n## Far tails of large records\n\n")
ref_lower_log <- function(h, n, k, s) vapply(h, function(hh) {
  l <- stats::dbinom(0:hh, n, (s / (s + hh + 1))^k, log = TRUE)
  max(l) + log(sum(exp(l - max(l))))
}, 0)
grid <- expand.grid(n = c(1e4, 1e5, 1e6, 1e7), k = c(0.3, 0.5, 1, 2, 5, 10, 20),
                    s = c(0.5, 1, 5, 10, 50, 100, 1000, 1e4))
res <- parallel::mclapply(seq_len(nrow(grid)), function(r) {
  n <- grid$n[r]; k <- grid$k[r]; s <- grid$s[r]
  top <- qhindex(1e-15, n, k, s, lower.tail = FALSE)
  h <- unique(round(seq(0, top, length.out = min(top + 1, 400))))
  lp <- phindex(h, n, k, s, log.p = TRUE); p <- phindex(h, n, k, s)
  ld <- dhindex(h, n, k, s, log = TRUE); d <- dhindex(h, n, k, s)
  normal <- p >= .Machine$double.xmin
  deep <- which(lp < -700 & h <= 20000)
  # relative error of the logarithm: far out, log P reaches -1e8, where one
  # unit in the last place is 1.5e-8
  err <- if (length(deep)) max(abs(lp[deep] / ref_lower_log(h[deep], n, k, s) - 1)) else 0
  c(nan = sum(is.nan(c(lp, p, ld, d))), mono = all(diff(lp) >= 0) && all(diff(p) >= 0),
    scale = max(abs(exp(lp[normal]) / p[normal] - 1)), deep = length(deep), err = err)
}, mc.cores = cores)
res <- do.call(rbind, res)
cat(sprintf(paste0("%d parameter sets, %d with NaN; monotone in %d; largest relative gap of the ",
                   "two scales where normal %.1e; %d points below e^-700, largest error of their ",
                   "logarithm (relative) against the binomial sum %.1e\n"),
            nrow(res), sum(res[, "nan"] > 0), sum(res[, "mono"]), max(res[, "scale"]),
            sum(res[, "deep"]), max(res[, "err"])))
# the far lower tail at n = 1000 against 256-bit sums, where pbeta's own
# log scale was off by up to 1.8e-4
if (requireNamespace("Rmpfr", quietly = TRUE)) {
  prec <- 256; n <- 1000
  worst <- 0; pts <- 0
  ch <- Rmpfr::chooseMpfr(n, 0:n)
  for (k in c(0.1, 0.5, 1, 2, 5, 10)) for (s in c(0.5, 5, 50)) {
    h <- 0:(n - 1)
    lp <- phindex(h, n, k, s, log.p = TRUE)
    sel <- h[lp < log(1e-10)]
    if (!length(sel)) next
    sel <- unique(round(seq(min(sel), max(sel), length.out = min(length(sel), 40))))
    for (hh in sel) {
      q <- (Rmpfr::mpfr(s, prec) / (s + hh + 1))^k
      jj <- 0:hh
      ex <- Rmpfr::asNumeric(log(sum(ch[jj + 1] * q^jj * (1 - q)^(n - jj))))
      worst <- max(worst, abs(lp[hh + 1] - ex)); pts <- pts + 1
    }
  }
  cat(sprintf(paste("\nn = 1000, 18 parameter sets: %d points with P(H <= h) < 1e-10, largest",
                    "absolute error of log P(H <= h) against 256-bit sums %.1e\n"), pts, worst))
}
cat(sprintf("\n(%.0f s)\n", as.numeric(difftime(Sys.time(), t0, units = "secs"))))
