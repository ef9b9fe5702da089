# The fixed cost of the single-record functions: each index on a 10-item
# record (sorted, in random order) against the bare .C call of its routine
# (the h-search for the indices built on h or on none), and the indices
# that are one .C call on 10^7 sorted counts against sum(), one pass over
# the data.  Each figure is a bench::mark() median, taken in fresh processes
# alternating between this checkout and the previous landed release
# (bench/BASELINE), with the one-minute load beside it.
# Usage: Rscript bench/short_records.R OUTDIR [BASELINE]   (make bench-r)
source("bench/setup.R")
baseline <- if (length(args) >= 2L) args[2] else
  Sys.getenv("ZARVO_BASELINE", readLines("bench/BASELINE", n = 1L))
rounds <- as.integer(Sys.getenv("ZARVO_BENCH_ROUNDS", "5"))
base_lib <- file.path(outdir, paste0("lib-", baseline))
install_commit(baseline, base_lib)
new_lib <- .libPaths()[1]

# index: the call on a record `x`; bare: the routine it is measured against
indices <- list(
  h = list("h_index(x)", "bare_h"), g = list("g_index(x)", "bare_h"),
  rp = list("rp_index(x)", "bare_rp"), rp_inf = list("rp_index(x, Inf)", "bare_rp_inf"),
  lp = list("lp_index(x)", "bare_lp"), lp_inf = list("lp_index(x, Inf)", "bare_lp_inf"),
  e = list("e_index(x)", "bare_h"), hg = list("hg_index(x)", "bare_h"),
  a = list("a_index(x)", "bare_h"), r = list("r_index(x)", "bare_h"),
  h2 = list("h2_index(x)", "bare_h"), i10 = list("i_index(x)", "bare_h"),
  w = list("w_index(x)", "bare_h"), maxprod = list("maxprod(x)", "bare_lp_inf"),
  real_h = list("real_h_index(x)", "bare_h"), rational_h = list("rational_h_index(x)", "bare_h"),
  tapered_h = list("tapered_h_index(x)", "bare_h"))
# the indices that are one .C call, timed on 10^7 sorted counts
long <- c("h", "g", "rp", "rp_inf", "lp", "lp_inf")
bare <- c(bare_h = "index_h_log(x)", bare_rp = "index_rp_finite(x, 2)",
          bare_rp_inf = "index_rp_infinite(x)", bare_lp = "index_lp_finite(x, 2)",
          bare_lp_inf = "index_lp_infinite(x)")

calls <- function(on, which = names(indices))
  vapply(which, function(nm) sub("(x", paste0("(", on), indices[[nm]][[1]], fixed = TRUE), "")

# every process draws the same records: Pareto II counts, shape 1.5, scale 4
code <- paste0('
suppressPackageStartupMessages(library(ZARVO))
set.seed(20261224)
lomax <- function(n) floor(4 * (stats::runif(n)^(-1 / 1.5) - 1))
s10 <- sort(lomax(10), decreasing = TRUE)
r10 <- sample(s10)
i10 <- rev(s10)
s7 <- sort(lomax(1e7), decreasing = TRUE)
s7 <- s7[seq_along(s7)] # a plain vector, not the sorted result that sort() marks
C <- function(name) getNativeSymbolInfo(name, "ZARVO")
h_log <- C("index_h_log"); rpf <- C("index_rp_finite"); rpi <- C("index_rp_infinite")
lpf <- C("index_lp_finite"); lpi <- C("index_lp_infinite")
bare_h <- function(x) .C(h_log, x, length(x), out = double(1L), NAOK = TRUE)$out
bare_rp <- function(x) .C(rpf, x, length(x), 2, out = double(1L), NAOK = TRUE)$out
bare_rp_inf <- function(x) .C(rpi, x, length(x), out = double(1L), NAOK = TRUE)$out
bare_lp <- function(x) .C(lpf, x, length(x), 2, integer(length(x) + 1L), out = double(2L),
                          NAOK = TRUE)$out
bare_lp_inf <- function(x) .C(lpi, x, length(x), out = double(2L), NAOK = TRUE)$out
ex <- c(', paste0(names(bare), "=quote(", names(bare), "(s10))", collapse = ", "), ',
        ', paste0(names(indices), "_sorted=quote(", calls("s10"), ")", collapse = ", "), ',
        ', paste0(names(indices), "_random=quote(", calls("r10"), ")", collapse = ", "), ',
        h_increasing = quote(h_index(i10)))
short <- bench::mark(exprs = ex, min_iterations = 20000L, check = FALSE, filter_gc = FALSE,
                     time_unit = "us")
lx <- c(', paste0(long, "_1e7=quote(", calls("s7", long), ")", collapse = ", "), ',
        ', paste0(names(bare), "_1e7=quote(", names(bare), "(s7))", collapse = ", "), ',
        sum_1e7 = quote(sum(s7)))
big <- bench::mark(exprs = lx, iterations = 10L, check = FALSE, filter_gc = FALSE,
                   time_unit = "us")
t <- c(stats::setNames(as.numeric(short$median), names(ex)),
       stats::setNames(as.numeric(big$median), names(lx)))
cat("\n", paste(names(t), t, sep = "=", collapse = " "), "\n")
')
run <- function(lib) {
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)), stdout = TRUE,
                 env = sprintf("R_LIBS=%s", lib))
  kv <- strsplit(strsplit(trimws(tail(out, 1)), " ")[[1]], "=", fixed = TRUE)
  stats::setNames(as.numeric(vapply(kv, `[`, "", 2L)), vapply(kv, `[`, "", 1L))
}
load1 <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])

base <- new <- list()
load <- double(rounds)
for (i in seq_len(rounds)) {
  load[i] <- load1()
  base[[i]] <- run(base_lib)
  new[[i]] <- run(new_lib)
}
med <- function(l) apply(do.call(rbind, l), 2, stats::median)
b <- med(base)
n <- med(new)

# one row a ratio: what, numerator, denominator, target
ratio_rows <- rbind(
  do.call(rbind, lapply(names(indices), function(nm) data.frame(
    ratio = c(sprintf("`%s`, sorted 10 items / bare `.C` of `%s`", indices[[nm]][[1]],
                      bare[[indices[[nm]][[2]]]]),
              sprintf("`%s`, random order / sorted", indices[[nm]][[1]])),
    num = paste0(nm, c("_sorted", "_random")), den = c(indices[[nm]][[2]], paste0(nm, "_sorted")),
    target = c(3, 2.5)))),
  data.frame(ratio = "`h_index(x)`, increasing order / sorted", num = "h_increasing",
             den = "h_sorted", target = 2.5),
  data.frame(ratio = sprintf("`%s`, 10^7 sorted counts / `sum()`",
                             vapply(long, function(nm) indices[[nm]][[1]], "")),
             num = paste0(long, "_1e7"), den = "sum_1e7", target = 5),
  # the bare calls for scale: .C copies the whole record (and the l_p
  # routine's work vector) however few items the routine reads
  data.frame(ratio = sprintf("bare `.C` of `%s`, 10^7 sorted counts / `sum()`", bare),
             num = paste0(names(bare), "_1e7"), den = "sum_1e7", target = NA))
res <- data.frame(ratio = ratio_rows$ratio, this = n[ratio_rows$num] / n[ratio_rows$den],
                  baseline = b[ratio_rows$num] / b[ratio_rows$den], target = ratio_rows$target)
res$met <- ifelse(is.na(res$target), "", ifelse(res$this <= res$target, "yes", "no"))
big <- grepl("_1e7$", names(n))
times <- data.frame(figure = names(n), unit = ifelse(big, "ms", "µs"),
                    this = n / ifelse(big, 1e3, 1), baseline = b[names(n)] / ifelse(big, 1e3, 1))
write.csv(times, file.path(outdir, "short_records_times.csv"), row.names = FALSE)
write.csv(res, file.path(outdir, "short_records.csv"), row.names = FALSE)
fmt <- function(v) formatC(v, format = "fg", digits = 3)
cat(sprintf("load %.1f to %.1f; medians of %d rounds, this checkout against %s\n",
            min(load), max(load), rounds, baseline))
cat(sprintf("| %s | %s %s | %s %s |\n", times$figure, fmt(times$this), times$unit,
            fmt(times$baseline), times$unit), sep = "")
cat(sprintf("| %s | %.2f | %.2f | %s | %s |\n", res$ratio, res$this, res$baseline,
            ifelse(is.na(res$target), "", paste("≤", res$target)), res$met), sep = "")
