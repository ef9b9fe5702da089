# Quantiles and random h-indices at 10^6 points with parameters of their
# own, beside the previous landed release (the commit named in
# bench/BASELINE, installed into OUTDIR/lib-COMMIT) and beside one vectorised pass of pbeta() over the
# same points: the distribution function evaluated once per point, at its
# answer, which is the least that an exact quantile can cost.  Each figure
# is the median of fresh processes alternating between the two
# installations, with the one-minute load average beside it; the answers
# of the two installations are compared with identical().
# Usage: Rscript bench/quantile.R OUTDIR   (make bench-r)
source("bench/setup.R")
baseline <- Sys.getenv("ZARVO_BASELINE", trimws(readLines("bench/BASELINE", n = 1L)))
rounds <- as.integer(Sys.getenv("ZARVO_BENCH_ROUNDS", "3"))
base_lib <- file.path(outdir, paste0("lib-", baseline))
install_commit(baseline, base_lib)
new_lib <- .libPaths()[1]

# the points, drawn by base R alone so that both installations read them
data_file <- file.path(outdir, "quantile-data.rds")
if (!file.exists(data_file)) {
  set.seed(20261220)
  m <- 1e6
  saveRDS(list(u = stats::runif(m),
               # every point with its own number of items, one law
               n = as.double(sample.int(1e6, m, TRUE)),
               # every point with its own n, shape and scale
               n2 = as.double(sample(10:200, m, TRUE)), k2 = stats::runif(m, 1, 3),
               s2 = stats::runif(m, 1, 10)),
          data_file)
}

# label, the call (d holds the data), and the pbeta() pass of its points
figures <- list(
  list("qhindex(u, n, 1.5, 4): n uniform on 1..10^6", "qhindex(d$u, d$n, 1.5, 4)",
       "lower", "d$n", "1.5", "4"),
  list("rhindex(10^6, n, 1.5, 4): n uniform on 1..10^6", "{set.seed(1); rhindex(1e6, d$n, 1.5, 4)}",
       "lower", "d$n", "1.5", "4"),
  list("qhindex(u, n, k, s): n, shape, scale of their own", "qhindex(d$u, d$n2, d$k2, d$s2)",
       "lower", "d$n2", "d$k2", "d$s2"),
  list("qhindex(u, n, 1.5, 4, lower.tail = FALSE)",
       "qhindex(d$u, d$n, 1.5, 4, lower.tail = FALSE)", "upper", "d$n", "1.5", "4"),
  list("qhindex(log(u), n, 1.5, 4, log.p = TRUE)",
       "qhindex(log(d$u), d$n, 1.5, 4, log.p = TRUE)", "lower", "d$n", "1.5", "4"),
  list("qhindex(u, 60, 1.5, 4): one shared parameter set", "qhindex(d$u, 60, 1.5, 4)",
       "lower", "60", "1.5", "4")
)

# each process runs the call once before the timed call, so that the timed
# call finds the code loaded and the memory allocator warmed to vectors of
# this size (the first call of a session pays for fresh pages), as the
# pbeta() pass, a median of three in one process, does
timed <- function(call, save) sprintf(paste0(
  "suppressPackageStartupMessages(library(ZARVO)); d <- readRDS('%s'); invisible(%s); ",
  "t <- system.time(res <- %s)[['elapsed']]; saveRDS(res, '%s'); cat(t)"),
  data_file, call, call, save)

# one pbeta() pass over the points, at each point's answer h: the
# distribution function P(H <= h) (or the upper tail) as the quantile
# evaluates it, and, beside it, pbeta() at uniform x with the same shapes.
# The call and the pass alternate three times in one process (this
# checkout's), and the medians are compared.
pass_code <- function(f, save) sprintf(paste0(
  "suppressPackageStartupMessages(library(ZARVO)); ",
  "d <- readRDS('%s'); h <- readRDS('%s'); m <- length(d$u); n <- rep_len(%s, m); ",
  "k <- rep_len(%s, m); s <- rep_len(%s, m); h <- pmin(h, n - 1); ",
  "q <- (s / (s + h + 1))^k; x <- if ('%s' == 'upper') q else 1 - q; ",
  "a <- if ('%s' == 'upper') h + 1 else n - h; b <- if ('%s' == 'upper') n - h else h + 1; ",
  "t <- matrix(0, 3, 3); for (i in 1:3) t[i, ] <- c(",
  "system.time(%s)[['elapsed']], system.time(pbeta(x, a, b))[['elapsed']], ",
  "system.time(pbeta(d$u, a, b))[['elapsed']]); ",
  "cat(apply(t, 2, median))"),
  data_file, save, f[[4]], f[[5]], f[[6]], f[[3]], f[[3]], f[[3]], f[[2]])

load_now <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])

rows <- list()
for (f in figures) {
  ours <- theirs <- loads <- numeric(0)
  new_file <- file.path(outdir, "quantile-new.rds")
  old_file <- file.path(outdir, "quantile-old.rds")
  for (r in seq_len(rounds)) {
    loads <- c(loads, load_now())
    ours <- c(ours, in_process(new_lib, timed(f[[2]], new_file)))
    theirs <- c(theirs, in_process(base_lib, timed(f[[2]], old_file)))
  }
  same <- identical(readRDS(new_file), readRDS(old_file))
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(pass_code(f, new_file))),
                 stdout = TRUE)
  side <- as.numeric(strsplit(tail(out, 1), " ")[[1]])
  rows[[length(rows) + 1L]] <- data.frame(
    call = f[[1]], now = median(ours), before = median(theirs),
    speedup = median(theirs) / median(ours), in_process = side[1],
    pbeta_at_answers = side[2], ratio_to_pass = side[1] / side[2],
    pbeta_uniform_x = side[3], identical = same, load = median(loads))
  cat(sprintf("%-55s %6.2f s  %s %6.2f s  in one process %.3f s, pass %.3f s (%.1fx)  identical %s  load %.1f\n",
              f[[1]], median(ours), baseline, median(theirs), side[1], side[2],
              side[1] / side[2], same, median(loads)))
}
tab <- do.call(rbind, rows)
md <- c(sprintf(paste("| call, 10^6 points | now | %s | faster | now, beside the pass |",
                      "one pbeta() pass at the answers | now / pass | pbeta() at uniform x |",
                      "identical | load |"), baseline),
        "|---|---|---|---|---|---|---|---|---|---|",
        sprintf("| `%s` | %.2f s | %.2f s | %.1f x | %.2f s | %.3f s | %.1f | %.3f s | %s | %.1f |",
                tab$call, tab$now, tab$before, tab$speedup, tab$in_process,
                tab$pbeta_at_answers, tab$ratio_to_pass, tab$pbeta_uniform_x, tab$identical,
                tab$load))
writeLines(md, file.path(outdir, "quantile.md"))
writeLines(md)
if (!all(tab$identical)) stop("the quantiles differ from ", baseline)
