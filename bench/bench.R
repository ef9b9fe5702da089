# R-level benchmarks: each user-facing function against the bare .C call on
# a pre-sorted double vector and against the plain-R code a user would
# write instead.
# impact() over many records and the memory figures are in bench/many.R.
# Usage: Rscript bench/bench.R OUTDIR   (make bench-r)
source("bench/setup.R")
set.seed(20261220)

bare <- function(name, xs, ...) .C(name, xs, length(xs), ..., out = double(1),
                                   PACKAGE = "ZARVO")$out
bare2 <- function(name, xs, ...) {
  o <- .C(name, xs, length(xs), ..., out = double(2), PACKAGE = "ZARVO")$out
  c(a = o[1], b = o[2])
}

# plain-R alternatives, from the definitions
plain <- list(
  h = function(x) sum(sort(x, decreasing = TRUE) >= seq_along(x)),
  g = function(x) { s <- sort(x, decreasing = TRUE); sum(cumsum(s) >= seq_along(s)^2) },
  s = function(x) { s <- sort(x, decreasing = TRUE); max(pmin(s, seq_along(s) / length(s))) },
  rp2 = function(x) { s <- sort(x, decreasing = TRUE)
    if (!length(s) || s[1] <= 0) 0 else min(length(s), sqrt((seq_along(s) - 1)^2 + s^2)) },
  rpinf = function(x) { s <- sort(x, decreasing = TRUE)
    if (!length(s) || s[1] <= 0) 0 else min(length(s), pmax(seq_along(s) - 1, s)) },
  linf = function(x) { s <- sort(x, decreasing = TRUE); a <- seq_along(s) * s
    k <- which.max(a); c(a = k, b = s[k]) },
  # every line through two corners (on the p-th power scale) that leaves all
  # corners on or above it, the best product of intercepts
  lp2 = function(x, p = 2) {
    s <- sort(x, decreasing = TRUE); n <- length(s)
    u <- c(seq_len(n) - 1, n)^p; v <- c(s, 0)^p
    best <- c(a = 0, b = 0); bestab <- -Inf
    for (i in seq_len(n)) {
      j <- (i + 1):(n + 1)
      j <- j[v[j] < v[i]]
      if (!length(j)) next
      slope <- (v[j] - v[i]) / (u[j] - u[i])
      B <- v[i] - slope * u[i]; A <- -B / slope
      for (q in seq_along(j)) {
        if (A[q] * B[q] > bestab &&
            all(v - (B[q] + slope[q] * u) >= -1e-9 * B[q])) {
          bestab <- A[q] * B[q]; best <- c(a = A[q]^(1 / p), b = B[q]^(1 / p))
        }
      }
    }
    best
  }
)

cases <- list(
  list(fun = "h_index", call = function(x) h_index(x), bare = function(xs) bare("index_h_log", xs),
       plain = plain$h),
  list(fun = "g_index", call = function(x) g_index(x), bare = function(xs) bare("index_g", xs),
       plain = plain$g),
  list(fun = "s_statistic", call = function(x) s_statistic(x / 1e4),
       bare = function(xs) bare("Sstat2", xs / 1e4), plain = function(x) plain$s(x / 1e4)),
  list(fun = "rp_index(p = 2)", call = function(x) rp_index(x, 2),
       bare = function(xs) bare("index_rp_finite", xs, 2), plain = plain$rp2),
  list(fun = "rp_index(p = Inf)", call = function(x) rp_index(x, Inf),
       bare = function(xs) bare("index_rp_infinite", xs), plain = plain$rpinf),
  list(fun = "lp_index(p = Inf)", call = function(x) lp_index(x, Inf),
       bare = function(xs) bare2("index_lp_infinite", xs), plain = plain$linf),
  list(fun = "lp_index(p = 2)", call = function(x) lp_index(x, 2),
       bare = function(xs) { o <- .C("index_lp_finite", xs, length(xs), 2, integer(length(xs) + 1L),
                                     out = double(2), PACKAGE = "ZARVO")$out
                             c(a = o[1], b = o[2]) },
       plain = plain$lp2, plain_max_n = 1000)
)

ns <- c(10, 1e3, 1e5, 1e7)
rows <- list()
for (n in ns) {
  xs <- sort(heavy(n), decreasing = TRUE)
  xu <- sample(xs)
  iters <- if (n >= 1e7) 3L else if (n >= 1e5) 20L else 2000L
  for (cs in cases) {
    for (order in c("sorted", "unsorted")) {
      x <- if (order == "sorted") xs else xu
      exprs <- list(package = quote(cs$call(x)), bare_C = quote(cs$bare(xs)))
      for (e in exprs) eval(e) # warm up: the first call of a closure costs more
      has_plain <- is.null(cs$plain_max_n) || n <= cs$plain_max_n
      if (has_plain) exprs$plain_R <- quote(cs$plain(x))
      it <- if (has_plain && !is.null(cs$plain_max_n) && n >= 1000) 3L else iters
      m <- bench::mark(exprs = exprs, iterations = it, check = TRUE,
                       filter_gc = FALSE, time_unit = "us")
      med <- setNames(as.numeric(m$median), names(exprs))
      alloc <- setNames(as.numeric(m$mem_alloc), names(exprs))
      rows[[length(rows) + 1]] <- data.frame(
        fun = cs$fun, n = n, order = order,
        package_us = med[["package"]], bare_C_us = med[["bare_C"]],
        plain_R_us = if (has_plain) med[["plain_R"]] else NA,
        package_alloc_MB = alloc[["package"]] / 2^20)
      cat(sprintf("%-18s n=%-8g %-8s package %12.2f us  bare %12.2f us  plain %12.2f us\n",
                  cs$fun, n, order, med[["package"]], med[["bare_C"]],
                  if (has_plain) med[["plain_R"]] else NA))
    }
  }
  # one pass over the data and one sort, as yardsticks for the 10^7 targets
  if (n == 1e7) {
    y <- bench::mark(sum = sum(xs), sort = sort(xu, decreasing = TRUE),
                     iterations = 5L, check = FALSE, time_unit = "us")
    yard <- setNames(as.numeric(y$median), c("sum", "sort"))
    cat(sprintf("yardsticks at 10^7: sum(x) %.0f us, sort(x, decreasing = TRUE) %.0f us\n",
                yard[["sum"]], yard[["sort"]]))
    saveRDS(yard, file.path(outdir, "yardsticks.rds"))
  }
}
res <- do.call(rbind, rows)
res$package_over_bare <- res$package_us / res$bare_C_us
res$plain_over_package <- res$plain_R_us / res$package_us
write.csv(res, file.path(outdir, "r_results.csv"), row.names = FALSE)

cat("\nresults in", outdir, "\n")
