# The headline figures of this checkout beside the previous landed release,
# side by side: each figure is timed in fresh processes, alternating between
# the two installations, and the median of the rounds is reported with the
# machine's load.  A slowdown of more than 15 % is printed first, and the
# table is written into docs/performance.md (between its release markers).
# The previous landed release is the commit named in bench/BASELINE; it moves
# forward each time a release lands.
# Usage: Rscript bench/release.R OUTDIR [BASELINE]   (make bench-r)
source("bench/setup.R")
baseline <- if (length(args) >= 2L) args[2] else
  Sys.getenv("ZARVO_BASELINE", trimws(readLines("bench/BASELINE", n = 1L)))
rounds <- as.integer(Sys.getenv("ZARVO_BENCH_ROUNDS", "3"))
only <- Sys.getenv("ZARVO_BENCH_ONLY") # a pattern: run only the matching figures
base_lib <- file.path(outdir, paste0("lib-", baseline))
install_commit(baseline, base_lib)
new_lib <- .libPaths()[1]

# the data, drawn by base R alone (inverse of the Pareto II law, shape 1.5,
# scale 4), so that both installations read the same values
data_file <- file.path(outdir, "release-data.rds")
if (!file.exists(data_file)) {
  lomax <- function(n) floor(4 * (stats::runif(n)^(-1 / 1.5) - 1))
  records <- function(m) {
    by <- rep.int(seq_len(m), stats::rpois(m, 9) + 1L)
    by <- by[sample.int(length(by))]
    list(x = lomax(length(by)), by = by)
  }
  set.seed(20261221)
  r6 <- records(1e6)
  r5 <- records(1e5)
  n_items <- 2e5
  pool <- sprintf("AUTHOR%06d X", seq_len(6e4))
  k <- 1L + stats::rpois(n_items, 2)
  who <- sample(pool, sum(k), TRUE)
  frame <- data.frame(AU = vapply(split(who, rep.int(seq_len(n_items), k)), paste, "",
                                  collapse = ";"),
                      TC = lomax(n_items), PY = sample(1990:2024, n_items, TRUE))
  sorted7 <- sort(lomax(1e7), decreasing = TRUE)
  saveRDS(list(r6 = r6, r5 = r5, frame = frame, sorted7 = sorted7,
               s10 = sort(lomax(10), decreasing = TRUE),
               q = sample(0:59, 1e6, TRUE),
               qp = list(p = stats::runif(1e5), n = sample(10:200, 1e5, TRUE),
                         shape = stats::runif(1e5, 1, 3), scale = stats::runif(1e5, 1, 10))),
          data_file)
}

# name, unit, the code timed (d holds the data), iterations per process
figures <- list(
  list("full impact(), 10^6 records (10^7 items)", "s", "impact(d$r6$x, by = d$r6$by)", 1L),
  list("impact(indices = c(\"h\", \"g\")), 10^6 records", "s",
       "impact(d$r6$x, by = d$r6$by, indices = c('h', 'g'))", 3L),
  list("impact(indices = c(\"h\", \"g\")), 10^5 records", "s",
       "impact(d$r5$x, by = d$r5$by, indices = c('h', 'g'))", 15L),
  list("impact(M, indices = c(\"h\", \"g\")), frame of 2 x 10^5 items", "s",
       "impact(d$frame, indices = c('h', 'g'))", 3L),
  list("impact(M), all columns, frame of 2 x 10^5 items", "s",
       "impact(d$frame, now = 2025)", 3L),
  list("h_index(), 10^7 sorted counts", "ms", "h_index(d$sorted7)", 20L),
  list("h_index(), sorted 10-item record", "µs", "h_index(d$s10)", -1L),
  list("h_index(), unsorted 10-item record", "µs", "h_index(rev(d$s10))", -1L),
  list("phindex(), 10^6 points, 60 distinct, shared parameters", "s",
       "phindex(d$q, 60, 1.5, 4)", 3L),
  list("qhindex(), 10^5 points, distinct parameters", "s",
       "qhindex(d$qp$p, d$qp$n, d$qp$shape, d$qp$scale)", 1L),
  list("rhindex(), 10^5 draws, distinct parameters", "s",
       "rhindex(1e5, d$qp$n, d$qp$shape, d$qp$scale)", 1L),
  list("SQLite: impact(indices = c(\"h\", \"g\")), 10^6 rows", "s", paste0(
    "dplyr::collect(impact(tb, by = 'by', citations = 'x', indices = c('h', 'g')))"), 1L))
if (nzchar(only)) figures <- Filter(function(f) grepl(only, f[[1]]), figures)

scale_of <- c(s = 1, ms = 1e3, "µs" = 1e6)
code_for <- function(f) {
  setup <- paste0("suppressPackageStartupMessages(library(ZARVO)); d <- readRDS('", data_file,
                  "'); set.seed(1); ")
  if (grepl("^SQLite", f[[1]]))
    setup <- paste0(setup, "con <- DBI::dbConnect(RSQLite::SQLite(), ':memory:'); ",
                    "DBI::dbWriteTable(con, 'w', as.data.frame(d$r5)); tb <- dplyr::tbl(con, 'w'); ")
  timing <- if (f[[4]] < 0)
    sprintf("m <- bench::mark(%s, min_iterations = 20000L, time_unit = 's'); t <- as.numeric(m$median)",
            f[[3]])
  else sprintf("t <- median(replicate(%d, {gc(); system.time(invisible(%s))[['elapsed']]}))",
               f[[4]], f[[3]])
  # a warm-up call where the figure is the median of several
  warm <- if (f[[4]] == 1L) "" else paste0("invisible(", f[[3]], "); ")
  paste0(setup, warm, timing, "; cat('\\n', t * ", scale_of[[f[[2]]]], ")")
}
load1 <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])

# A figure that looks more than 15 % slower is timed again for as many rounds
# before it is reported, so that one burst of load on a shared machine does not
# pass for a slowdown; the medians are taken over all the rounds.
time_rounds <- function(code, k) {
  t_base <- t_new <- load <- double(k)
  for (i in seq_len(k)) {
    load[i] <- load1()
    t_base[i] <- in_process(base_lib, code)
    t_new[i] <- in_process(new_lib, code)
  }
  data.frame(base = t_base, new = t_new, load = load)
}
rows <- list()
for (f in figures) {
  code <- code_for(f)
  t <- time_rounds(code, rounds)
  if (stats::median(t$new) > 1.15 * stats::median(t$base))
    t <- rbind(t, time_rounds(code, rounds))
  row <- data.frame(figure = f[[1]], unit = f[[2]], baseline = stats::median(t$base),
                    this = stats::median(t$new), load = mean(t$load), rounds = nrow(t))
  row$ratio <- row$this / row$baseline
  cat(sprintf("%-62s %10.4g %-2s vs %10.4g %-2s (%.2fx)  load %.1f\n", f[[1]], row$this,
              f[[2]], row$baseline, f[[2]], row$ratio, row$load))
  rows[[length(rows) + 1L]] <- row
}
res <- do.call(rbind, rows)
write.csv(res, file.path(outdir, "release.csv"), row.names = FALSE)

# --- the table, and docs/performance.md ----------------------------------
slow <- res[res$ratio > 1.15, ]
this_commit <- tryCatch(system2("git", c("rev-parse", "--short", "HEAD"), stdout = TRUE,
                                stderr = FALSE), error = function(e) "?", warning = function(w) "?")
fmt <- function(v) formatC(v, format = "fg", digits = 3, big.mark = ",")
head_of <- if (nrow(slow))
  c(sprintf("**SLOWER than %s by more than 15 %%:** %s", baseline,
            paste(sprintf("%s (%.2fx)", slow$figure, slow$ratio), collapse = "; ")), "")
table <- c(
  head_of,
  sprintf("This checkout (%s) against the previous landed release (%s), %s; medians of %d rounds of",
          this_commit, baseline, format(Sys.Date()), rounds),
  "fresh processes alternating between the two installations (twice as many rounds where the",
  "first ones showed a slowdown of more than 15 %); load is the one-minute load",
  sprintf("average of the %d-core machine when the figure was taken.", parallel::detectCores()),
  "",
  sprintf("| figure | this checkout | %s | ratio | load |", baseline),
  "|---|---|---|---|---|",
  sprintf("| %s | %s %s | %s %s | %.2f | %.1f |", res$figure, fmt(res$this), res$unit,
          fmt(res$baseline), res$unit, res$ratio, res$load))
writeLines(table, file.path(outdir, "release.md"))
if (nrow(slow)) message("\n", head_of[1])
doc <- "docs/performance.md"
if (file.exists(doc) && !nzchar(only)) {
  lines <- readLines(doc, encoding = "UTF-8")
  start <- grep("^<!-- release comparison: begin", lines)
  end <- grep("^<!-- release comparison: end", lines)
  if (length(start) == 1L && length(end) == 1L && end > start) {
    lines <- c(lines[seq_len(start)], table, lines[end:length(lines)])
    writeLines(lines, doc, useBytes = TRUE)
    cat("wrote the table into", doc, "\n")
  }
}
