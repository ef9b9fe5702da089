# Turns the CSV files of bench/bench.R into the markdown tables of
# docs/performance.md.  Usage: Rscript bench/report.R bench/build
args <- commandArgs(trailingOnly = TRUE)
dir <- if (length(args)) args[1] else "bench/build"
r <- read.csv(file.path(dir, "r_results.csv"))
f <- function(v, d = 1) ifelse(is.na(v), "", formatC(v, format = "f", digits = d, big.mark = ","))
cat("| function | n | order | package (µs) | bare .C (µs) | plain R (µs) | package / bare | plain / package |\n")
cat("|---|---|---|---|---|---|---|---|\n")
for (i in seq_len(nrow(r))) with(r[i, ], cat(sprintf(
  "| %s | %s | %s | %s | %s | %s | %s | %s |\n", fun, format(n, big.mark = ",", scientific = FALSE),
  order, f(package_us), f(bare_C_us), f(plain_R_us), f(package_over_bare, 2),
  f(plain_over_package, 2))))
y <- readRDS(file.path(dir, "yardsticks.rds"))
cat(sprintf("\nyardsticks at n = 10^7: sum(x) %s µs, sort(x, decreasing = TRUE) %s µs\n",
            f(y[["sum"]], 0), f(y[["sort"]], 0)))
if (file.exists(file.path(dir, "many_records.csv"))) {
m <- read.csv(file.path(dir, "many_records.csv"))
cat("\n| run | median (s), 10^6 records | R allocations (MB), 10^5 records | input (MB), 10^5 records |\n|---|---|---|---|\n")
for (i in seq_len(nrow(m))) with(m[i, ], cat(sprintf("| %s | %s | %s | %s |\n", expr,
  f(median_s, 2), f(mem_alloc_MB_tenth, 0), f(input_MB_tenth, 1))))
mem <- read.csv(file.path(dir, "memory.csv"))
cat("\n| process | peak resident memory (MB) |\n|---|---|\n")
for (i in seq_len(nrow(mem))) cat(sprintf("| %s | %s |\n", mem$run[i], f(mem$peak_MB[i], 0)))
}

# --- log-log plot of time against n, sorted input --------------------------
grDevices::png(file.path(dir, "r_bench.png"), width = 1000, height = 700, res = 120)
s <- r[r$order == "sorted", ]
ns <- sort(unique(s$n))
funs <- unique(s$fun)
cols <- grDevices::hcl.colors(length(funs), "Dark 3")
graphics::plot(NA, xlim = range(ns), ylim = range(c(s$package_us, s$bare_C_us), na.rm = TRUE),
               log = "xy", xlab = "n (items)", ylab = "median time (microseconds)",
               main = "ZARVO functions (solid) and bare .C calls (dashed), sorted records")
for (i in seq_along(funs)) {
  d <- s[s$fun == funs[i], ]
  graphics::lines(d$n, d$package_us, col = cols[i], lwd = 2, type = "b", pch = 19)
  graphics::lines(d$n, d$bare_C_us, col = cols[i], lwd = 1, lty = 2)
}
graphics::legend("topleft", legend = funs, col = cols, lwd = 2, cex = 0.8, bg = "white")
invisible(grDevices::dev.off())
