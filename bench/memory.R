# Peak R memory of each single-record function and of impact(), as a
# multiple of the input, each in a fresh process: the record (Pareto II
# counts, shape 1.5, scale 4, drawn by base R alone, so that releases are
# measured on the same footing) is made, the
# counters of gc() are reset, the function runs, and the largest memory in
# use beyond the input is read from gc()'s "max used".
# Usage: Rscript bench/memory.R OUTDIR [LOG2_N]   (make bench-r)
args <- commandArgs(trailingOnly = TRUE)
outdir <- if (length(args)) args[1] else "bench/build"
k <- if (length(args) > 1) as.integer(args[2]) else 24L
dir.create(outdir, showWarnings = FALSE, recursive = TRUE)
calls <- c("h_index(x)", "g_index(x)", "s_statistic(x)", "rp_index(x)", "rp_index(x, Inf)",
           "lp_index(x)", "lp_index(x, Inf)", "e_index(x)", "hg_index(x)", "a_index(x)",
           "r_index(x)", "h2_index(x)", "i_index(x)", "w_index(x)", "maxprod(x)",
           "real_h_index(x)", "rational_h_index(x)", "tapered_h_index(x)", "impact(x)")
peak <- function(call, sorted) {
  code <- sprintf(paste0(
    "suppressPackageStartupMessages(library(ZARVO)); set.seed(1); ",
    "x <- floor(4 * expm1(-log1p(-runif(2^%d)) / 1.5)); %s",
    "invisible(gc(reset = TRUE)); base <- sum(gc()[, 2]); ",
    "invisible(%s); cat(sum(gc()[, 6]) - base)"), k,
    if (sorted) "x <- sort(x, decreasing = TRUE); " else "", call)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)), stdout = TRUE)
  as.numeric(tail(out, 1))
}
input_mb <- 8 * 2^k / 2^20
rows <- lapply(calls, function(cl) {
  u <- peak(cl, FALSE); s <- peak(cl, TRUE)
  data.frame(call = cl, unsorted_mb = u, unsorted_x = u / input_mb, sorted_mb = s,
             sorted_x = s / input_mb)
})
tab <- do.call(rbind, rows)
cat(sprintf("\npeak R memory beyond the input, 2^%d items (%.0f MB of input)\n", k, input_mb))
print(tab, row.names = FALSE, digits = 3)
# a compact sequence stays compact: its size in memory before and after
code <- paste0("suppressPackageStartupMessages(library(ZARVO)); x <- as.double(1e8:1); ",
               "invisible(gc(reset = TRUE)); b <- sum(gc()[, 2]); invisible(h_index(x)); ",
               "invisible(gc()); cat(sum(gc()[, 2]) - b)")
kept <- as.numeric(tail(system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)),
                                stdout = TRUE), 1))
cat(sprintf("\nh_index(as.double(1e8:1)): %.1f MB more in use after the call\n", kept))
writeLines(c(capture.output(print(tab, row.names = FALSE, digits = 3)),
             sprintf("compact 1e8:1 after h_index: +%.1f MB", kept)),
           file.path(outdir, "memory.txt"))
