# Accuracy of the h-index distribution against an exact reference.
#
# The reference evaluates, in 256-bit floating point (Rmpfr), the definition
#   P(H <= h) = P(fewer than h + 1 of the n counts reach h + 1)
#             = sum_{j = 0}^{h} choose(n, j) q^j (1 - q)^(n - j),
#   q = (s / (s + h + 1))^k,
# from the same double inputs, and the masses as differences of consecutive
# values.  Prints the largest absolute and relative errors of phindex() and
# dhindex() over the grid.  Usage: Rscript bench/accuracy.R [out.md]
suppressPackageStartupMessages({
  library(ZARVO)
  library(Rmpfr)
})
prec <- 256
ns <- if (nzchar(Sys.getenv("ZARVO_ACC_NS"))) as.numeric(strsplit(Sys.getenv("ZARVO_ACC_NS"), ",")[[1]]) else c(1, 10, 100, 1000)
shapes <- c(0.1, 0.5, 1, 2, 5, 10)
scales <- c(0.5, 5, 50)

# P(H > h) for h in 0..n - 1, summed directly over j >= h + 1, so that
# upper tails far below 1 keep their digits (1 minus the lower tail would
# lose them even in 256 bits).
exact_upper <- function(n, k, s) {
  kk <- mpfr(k, prec); ss <- mpfr(s, prec)
  ch <- chooseMpfr(n, 0:n)
  out <- vector("list", n)
  for (h in seq(0, n - 1)) {
    q <- (ss / (ss + h + 1))^kk
    jj <- (h + 1):n
    out[[h + 1]] <- sum(ch[jj + 1] * q^jj * (1 - q)^(n - jj))
  }
  do.call(c, out)
}

exact_cdf <- function(n, k, s) {
  hs <- seq(0, n - 1)
  kk <- mpfr(k, prec); ss <- mpfr(s, prec)
  j <- 0:n
  ch <- chooseMpfr(n, j) # exact binomial coefficients
  out <- vector("list", n)
  for (h in hs) {
    q <- (ss / (ss + h + 1))^kk
    jj <- 0:h
    out[[h + 1]] <- sum(ch[jj + 1] * q^jj * (1 - q)^(n - jj))
  }
  c(do.call(c, out), mpfr(1, prec))
}

rows <- list()
for (n in ns) for (k in shapes) for (s in scales) {
  ex <- exact_cdf(n, k, s)
  exm <- diff(c(mpfr(0, prec), ex))
  got_p <- phindex(0:n, n, k, s)
  got_d <- dhindex(0:n, n, k, s)
  # the log scale: the error of a logarithm is the relative error of the
  # probability, also where the probability is below the double range
  up <- exact_upper(n, k, s)
  lex <- log(ex[-(n + 1)]); lup <- log(up)
  # masses from the lower tails where those are small, else from the upper
  exm_up <- c(1 - up[1], up[-n] - up[-1], up[n])
  low <- asNumeric(ex) < 0.5
  mm <- exm_up
  mm[low] <- exm[low]
  lexm <- log(mm)
  fin <- function(v) v[is.finite(v)]
  e_lp <- fin(asNumeric(abs(mpfr(phindex(0:(n - 1), n, k, s, log.p = TRUE), prec) - lex)))
  e_lu <- fin(asNumeric(abs(mpfr(phindex(0:(n - 1), n, k, s, lower.tail = FALSE, log.p = TRUE),
                                 prec) - lup)))
  e_ld <- fin(asNumeric(abs(mpfr(dhindex(0:n, n, k, s, log = TRUE), prec) - lexm)))
  below <- sum(asNumeric(lex) < log(.Machine$double.xmin), na.rm = TRUE) +
    sum(asNumeric(lup) < log(.Machine$double.xmin), na.rm = TRUE)
  ep <- asNumeric(abs(mpfr(got_p, prec) - ex))
  ed <- asNumeric(abs(mpfr(got_d, prec) - exm))
  exn <- asNumeric(ex); exmn <- asNumeric(exm)
  big <- exmn >= 1e-12 # masses that are not negligible
  rows[[length(rows) + 1]] <- data.frame(
    n = n, shape = k, scale = s,
    p_abs = max(ep), p_rel = max(ep[exn > 0] / exn[exn > 0]),
    d_abs = max(ed), d_rel = if (any(big)) max(ed[big] / exmn[big]) else NA,
    d_rel_all = max((ed / exmn)[exmn > 0]),
    lp = max(e_lp, 0), lu = max(e_lu, 0), ld = max(e_ld, 0), below = below)
}
tab <- do.call(rbind, rows)
fmt <- function(v) formatC(v, format = "e", digits = 1)
by_n <- do.call(rbind, lapply(split(tab, tab$n), function(t) data.frame(
  n = t$n[1], p_abs = fmt(max(t$p_abs)), p_rel = fmt(max(t$p_rel)),
  d_abs = fmt(max(t$d_abs)), d_rel = fmt(max(t$d_rel, na.rm = TRUE)),
  d_rel_all = fmt(max(t$d_rel_all)), log_lower = fmt(max(t$lp)), log_upper = fmt(max(t$lu)),
  log_mass = fmt(max(t$ld)), below_double = sum(t$below))))
print(by_n, row.names = FALSE)
worst <- tab[which.max(tab$d_rel_all), ]
cat("\nworst relative error of a mass (any size):\n")
print(worst, row.names = FALSE)
args <- commandArgs(trailingOnly = TRUE)
if (length(args)) {
  lines <- c("| n | max abs err P(H<=h) | max rel err P(H<=h) | max abs err P(H=h) | max rel err P(H=h), masses >= 1e-12 | max rel err P(H=h), all masses |",
             "|---|---|---|---|---|---|",
             sprintf("| %g | %s | %s | %s | %s | %s |", by_n$n, by_n$p_abs, by_n$p_rel,
                     by_n$d_abs, by_n$d_rel, by_n$d_rel_all))
  lines <- c(lines, "",
             "| n | max abs err log P(H<=h) | max abs err log P(H>h) | max abs err log P(H=h) | tail values below the double range |",
             "|---|---|---|---|---|",
             sprintf("| %g | %s | %s | %s | %d |", by_n$n, by_n$log_lower, by_n$log_upper,
                     by_n$log_mass, by_n$below_double))
  writeLines(lines, args[1])
}
