# The fixed cost of the single-record functions: h_index() and g_index() on
# a 10-item record (sorted, in random order, in increasing order) against
# their bare .C call, and on 10^7 sorted counts against sum(), one pass over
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

# every process draws the same records: Pareto II counts, shape 1.5, scale 4
code <- '
suppressPackageStartupMessages(library(ZARVO))
set.seed(20261224)
lomax <- function(n) floor(4 * (stats::runif(n)^(-1 / 1.5) - 1))
s10 <- sort(lomax(10), decreasing = TRUE)
r10 <- sample(s10)
i10 <- rev(s10)
s7 <- sort(lomax(1e7), decreasing = TRUE)
s7 <- s7[seq_along(s7)] # a plain vector, not the sorted result that sort() marks
C <- getNativeSymbolInfo("index_h_log", "ZARVO")
bare <- function(x) .C(C, x, length(x), out = double(1L), NAOK = TRUE)$out
short <- bench::mark(h_sorted = h_index(s10), h_random = h_index(r10),
                     h_increasing = h_index(i10), g_sorted = g_index(s10),
                     g_random = g_index(r10), bare_C = bare(s10),
                     min_iterations = 20000L, check = FALSE, filter_gc = FALSE,
                     time_unit = "us")
long <- bench::mark(h_1e7 = h_index(s7), g_1e7 = g_index(s7), sum_1e7 = sum(s7),
                    iterations = 15L, check = FALSE, filter_gc = FALSE, time_unit = "us")
t <- c(as.numeric(short$median), as.numeric(long$median))
cat("\n", paste(t, collapse = " "), "\n")
'
names_of <- c("h_sorted", "h_random", "h_increasing", "g_sorted", "g_random", "bare_C",
              "h_1e7", "g_1e7", "sum_1e7")
run <- function(lib) {
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)), stdout = TRUE,
                 env = sprintf("R_LIBS=%s", lib))
  stats::setNames(as.numeric(strsplit(trimws(tail(out, 1)), " ")[[1]]), names_of)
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
ratios <- function(t) c(
  "h_index(), sorted 10 items / bare .C" = t[["h_sorted"]] / t[["bare_C"]],
  "h_index(), random order / sorted" = t[["h_random"]] / t[["h_sorted"]],
  "h_index(), increasing order / sorted" = t[["h_increasing"]] / t[["h_sorted"]],
  "g_index(), sorted 10 items / bare .C" = t[["g_sorted"]] / t[["bare_C"]],
  "g_index(), random order / sorted" = t[["g_random"]] / t[["g_sorted"]],
  "h_index(), 10^7 sorted counts / sum()" = t[["h_1e7"]] / t[["sum_1e7"]],
  "g_index(), 10^7 sorted counts / sum()" = t[["g_1e7"]] / t[["sum_1e7"]])
times <- data.frame(figure = names_of, unit = rep(c("µs", "ms"), c(6, 3)),
                    this = n / rep(c(1, 1e3), c(6, 3)), baseline = b / rep(c(1, 1e3), c(6, 3)))
res <- data.frame(ratio = names(ratios(n)), this = unname(ratios(n)),
                  baseline = unname(ratios(b)))
write.csv(times, file.path(outdir, "short_records_times.csv"), row.names = FALSE)
write.csv(res, file.path(outdir, "short_records.csv"), row.names = FALSE)
fmt <- function(v) formatC(v, format = "fg", digits = 3)
cat(sprintf("load %.1f to %.1f; medians of %d rounds, this checkout against %s\n",
            min(load), max(load), rounds, baseline))
cat(sprintf("| %s | %s %s | %s %s |\n", times$figure, fmt(times$this), times$unit,
            fmt(times$baseline), times$unit), sep = "")
cat(sprintf("| %s | %.2f | %.2f |\n", res$ratio, res$this, res$baseline), sep = "")
