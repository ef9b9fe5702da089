# impact() at scale, each figure beside its contender measured in the same
# run: h and g against the vectorised base-R idiom, the full table against
# the previous release (0.1.0 as first committed, installed from git into
# OUTDIR/lib-old), parallel shares at 2, 4 and 8 workers against serial
# runs alternating with them (8 workers also with the previous landed
# release, bench/BASELINE), and the crossover, single records
# against the bare .C call, peak memory against the input, and the
# database form in a PostgreSQL server against one sort of the table.
# Usage: Rscript bench/scale.R OUTDIR   (make bench-r)
# ZARVO_SCALE_PARTS (comma-separated: hg, release, parallel, crossover,
# single, memory, frame, database) runs some parts alone; default all.
source("bench/setup.R")
parts <- strsplit(Sys.getenv("ZARVO_SCALE_PARTS", "all"), ",", fixed = TRUE)[[1L]]
run_part <- function(name) "all" %in% parts || name %in% parts
# a comma-separated list from the environment variable `name`
env_list <- function(name, default) {
  v <- Sys.getenv(name, "")
  if (nzchar(v)) strsplit(v, ",", fixed = TRUE)[[1L]] else default
}
old_commit <- "722a1ba"
results <- list()
note <- function(what, contender, value, against, unit = "s") {
  results[[length(results) + 1L]] <<- data.frame(
    what = what, contender = contender, value = value, contender_value = against,
    ratio = value / against, unit = unit)
  cat(sprintf("%-58s %10.4g %s  vs %-34s %10.4g  (%.2fx)\n", what, value, unit, contender,
              against, value / against))
}
median_time <- function(expr, times = 3L) {
  e <- substitute(expr)
  env <- parent.frame()
  stats::median(vapply(seq_len(times), function(i) {
    gc()
    system.time(eval(e, env))[["elapsed"]]
  }, 0))
}
make_records <- function(m, seed = 20261221) {
  set.seed(seed)
  by <- rep.int(seq_len(m), rpois(m, 9) + 1L)
  by <- by[sample.int(length(by))] # records arrive in no order
  list(x = heavy(length(by)), by = by)
}
# the idiom a user writes by hand: one radix order by group and decreasing
# count, then tabulate() of x >= rank and of the running sum >= rank^2
idiom <- function(x, by) {
  o <- order(by, -x, method = "radix")
  xs <- x[o]; bs <- by[o]
  sizes <- tabulate(bs); starts <- cumsum(sizes) - sizes
  rank <- seq_along(xs) - starts[bs]
  cs <- cumsum(xs); base <- c(0, cs)[starts + 1L][bs]
  list(h = tabulate(bs[xs >= rank], length(sizes)),
       g = tabulate(bs[cs - base >= rank^2], length(sizes)))
}

# --- h and g: 10^5 and 10^6 records --------------------------------------
if (run_part("hg")) for (m in c(1e5, 1e6)) {
  d <- make_records(m)
  a <- idiom(d$x, d$by)
  b <- impact(d$x, by = d$by, indices = c("h", "g"))
  stopifnot(all(a$h == b$h), all(a$g == b$g))
  t_idiom <- median_time(idiom(d$x, d$by), 5L)
  t_hg <- median_time(impact(d$x, by = d$by, indices = c("h", "g")), 5L)
  note(sprintf("impact(indices = c(\"h\", \"g\")), %g records", m), "vectorised base-R idiom",
       t_hg, t_idiom)
}

# the records of the parts below, 10^6 of them (ZARVO_RECORDS: a file of
# such records made before, read instead)
data_file <- Sys.getenv("ZARVO_RECORDS", "")
if (nzchar(data_file)) {
  d <- readRDS(data_file)
} else {
  d <- make_records(1e6)
  data_file <- file.path(outdir, "records.rds")
  saveRDS(d, data_file)
}

# --- the full table at 10^6 records: this release against 0.1.0 ----------
old_lib <- file.path(outdir, "lib-old")
if (run_part("release") || run_part("memory")) install_commit(old_commit, old_lib)
timed <- function(call) sprintf(paste0(
  "suppressPackageStartupMessages(library(ZARVO)); d <- readRDS('%s'); ",
  "ts <- replicate(3, {gc(); system.time(%s)[['elapsed']]}); cat(median(ts))"), data_file, call)
if (run_part("release")) {
  t_old <- in_process(old_lib, timed("impact(d$x, by = d$by)"))
  t_new <- in_process(.libPaths()[1], timed("impact(d$x, by = d$by)"))
  note("full impact(), 10^6 records, one core", "release 0.1.0, same data", t_new, t_old)
}

# --- parallel: the records split among the workers before ordering -------
# Serial and parallel back to back in one process (workers started first),
# `pairs` pairs; the speedup of each pair is serial / parallel, and the
# figure is the median of the pairs, with the one-minute load before and
# after.  8 workers on each plan also run with the previous landed release
# (bench/BASELINE), its processes alternating with this checkout's.
baseline <- Sys.getenv("ZARVO_BASELINE", trimws(readLines("bench/BASELINE", n = 1L)))
base_lib <- Sys.getenv("ZARVO_BASELINE_LIB", file.path(outdir, paste0("lib-", baseline)))
pairs <- as.integer(Sys.getenv("ZARVO_BENCH_PAIRS", "7"))
# every column the counts allow but the per-record r_p and l_p
no_rp_lp <- "setdiff(unlist(ZARVO:::impact_families[c('counts', 'step', 'geometric', 'established')]), c('rp', 'lp_a', 'lp_b'))"
par_code <- function(w, how = "multisession", records = 1e6, indices = "NULL", n = pairs)
  sprintf(paste0(
    "suppressPackageStartupMessages(library(ZARVO)); d <- readRDS('%s'); ",
    "if (%.0f < 1e6) { k <- d$by <= %.0f; d <- list(x = d$x[k], by = d$by[k]) }; ",
    "options(zarvo.parallel_min_items = 0); future::plan(future::%s, workers = %d); ",
    "invisible(impact(d$x[1:1000], by = d$by[1:1000], parallel = TRUE)); ", # workers up
    "ld <- function() as.numeric(strsplit(readLines('/proc/loadavg'), ' ')[[1]][1]); ",
    "l0 <- ld(); ts <- tp <- numeric(%d); for (i in seq_along(ts)) { ",
    "gc(); ts[i] <- system.time(a <- impact(d$x, by = d$by, indices = %s))[['elapsed']]; ",
    "gc(); tp[i] <- system.time(b <- impact(d$x, by = d$by, indices = %s, ",
    "parallel = TRUE))[['elapsed']]; stopifnot(identical(a, b)) }; ",
    "cat(median(ts), median(tp), median(ts / tp), l0, ld(), min(ts / tp), max(ts / tp), '\\n')"),
    data_file, records, records, how, w, n, indices, indices)
pair <- function(code, lib = .libPaths()[1]) {
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)), stdout = TRUE,
                 env = sprintf("R_LIBS=%s", lib))
  as.numeric(strsplit(trimws(tail(out, 1)), " +")[[1]])
}
load_text <- function(t) sprintf("load %.1f to %.1f", t[4], t[5])
has_future <- requireNamespace("future.apply", quietly = TRUE)
# ZARVO_PARALLEL_PLANS (for instance "8:multisession,8:multicore") narrows
# the plans and numbers of workers
if (has_future && run_part("parallel")) {
  install_commit(baseline, base_lib)
  configs <- lapply(strsplit(env_list("ZARVO_PARALLEL_PLANS", c(
    "2:multisession", "4:multisession", "8:multisession", "8:multicore")), ":", fixed = TRUE),
    function(cfg) list(as.integer(cfg[1L]), cfg[2L]))
  for (cfg in configs) {
    t2 <- pair(par_code(cfg[[1]], cfg[[2]]))
    note(sprintf("full impact(parallel = TRUE), 10^6 records, %d %s workers (%s)", cfg[[1]],
                 cfg[[2]], load_text(t2)), "serial, same process (speedup = 1 / ratio)",
         t2[2], t2[1])
    note(sprintf("  speedup, median of %d pairs (%.2f to %.2f)", pairs, t2[6], t2[7]),
         "4x (the target)", t2[3], 4, "x")
    if (cfg[[1]] == 8L) {
      t0 <- pair(par_code(8L, cfg[[2]]), base_lib)
      note(sprintf("  speedup, release %s, same script (%s; %.3g s, %.3g s; %.2f to %.2f)",
                   baseline, load_text(t0), t0[1], t0[2], t0[6], t0[7]),
           "this checkout, the run before", t0[3], t2[3], "x")
    }
  }
}
# the crossover: where 8 workers start to pay, on both plans, with the
# r_p and l_p columns (all columns) and without them; records of
# 1 + Poisson(9) items, so that items are about ten times the records
# ZARVO_CROSSOVER_PLANS (multicore, multisession) and ZARVO_CROSSOVER_COLUMNS
# (all, rest, hg) narrow it; ZARVO_CROSSOVER_SIZES (records, comma-separated)
# replaces the sizes of each choice
if (has_future && run_part("crossover")) {
  sizes <- list(all = c(5e3, 1e4, 2e4, 3e4, 5e4, 1e5),
                "all but r_p and l_p" = c(1e4, 3e4, 1e5, 3e5, 1e6),
                "h and g" = c(3e4, 1e5, 2e5, 3e5, 5e5, 1e6))
  chosen <- c(all = "NULL", "all but r_p and l_p" = no_rp_lp, "h and g" = "c('h', 'g')")
  short <- c(all = "all", "all but r_p and l_p" = "rest", "h and g" = "hg")
  columns <- names(short)[short %in% env_list("ZARVO_CROSSOVER_COLUMNS", short)]
  own_sizes <- as.numeric(env_list("ZARVO_CROSSOVER_SIZES", character(0)))
  for (how in env_list("ZARVO_CROSSOVER_PLANS", c("multicore", "multisession"))) {
    for (cols in columns) for (r in if (length(own_sizes)) own_sizes else sizes[[cols]]) {
      t2 <- pair(par_code(8L, how, records = r, indices = chosen[[cols]]))
      note(sprintf("crossover: %s, %g records, 8 %s workers (%s; %.2f to %.2f)", cols, r, how,
                   load_text(t2), 1 / t2[7], 1 / t2[6]),
           "serial, same process", t2[2], t2[1])
    }
  }
}

# --- single records -------------------------------------------------------
if (run_part("single")) {
  set.seed(2)
  s <- sort(heavy(10), decreasing = TRUE)
  u <- rev(s)
  mk <- bench::mark(sorted = h_index(s), unsorted = h_index(u),
                    bare = .C("index_h_log", s, 10L, out = double(1), PACKAGE = "ZARVO")$out,
                    check = FALSE, min_iterations = 20000L, time_unit = "us")
  med <- setNames(as.numeric(mk$median), as.character(mk$expression))
  note("h_index(), unsorted 10-item record", "h_index(), sorted 10-item record",
       med[["unsorted"]], med[["sorted"]], "µs")
  note("h_index(), sorted 10-item record", "the bare .C call", med[["sorted"]], med[["bare"]], "µs")
}

# --- peak memory of impact() at 10^6 records -------------------------------
if (run_part("memory")) {
  peak_code <- function(call) sprintf(paste0(
    "suppressPackageStartupMessages(library(ZARVO)); d <- readRDS('%s'); invisible(gc(reset = TRUE)); ",
    "before <- sum(gc()[, 2]); %s; cat(sum(gc()[, 6]) - before)"), data_file, call)
  input_mb <- as.numeric(object.size(d$x) + object.size(d$by)) / 2^20
  peak_new <- in_process(.libPaths()[1], peak_code("invisible(impact(d$x, by = d$by))"))
  peak_old <- in_process(old_lib, peak_code("invisible(impact(d$x, by = d$by))"))
  note("peak R memory above the data, impact(), 10^6 records", "the input (x and by)",
       peak_new, input_mb, "MB")
  note("peak R memory above the data, release 0.1.0", "the input (x and by)", peak_old, input_mb, "MB")
}

# --- a bibliographic table of 10^6 items, three authors each on average ---
if (run_part("frame")) {
  set.seed(5)
  n_items <- 1e6
  pool <- sprintf("AUTHOR%06d X", seq_len(3e5))
  k <- 1L + rpois(n_items, 2)
  item <- rep.int(seq_len(n_items), k)
  who <- sample(pool, sum(k), TRUE)
  M <- data.frame(AU = vapply(split(who, item), paste, "", collapse = ";"),
                  TC = heavy(n_items), PY = sample(1990:2024, n_items, TRUE))
  # the same data split by hand into a long table, one row per (author, item)
  u <- !duplicated(data.frame(item, who))
  item <- item[u]; who <- who[u]; k <- tabulate(item, n_items)
  long <- data.frame(AU = who, TC = M$TC[item], PY = M$PY[item], nau = k[item])
  t_frame <- median_time(impact(M, now = 2025), 3L)
  t_long <- median_time(impact(long$TC, by = list(AU = long$AU), years = long$PY,
                               authors = long$nau, now = 2025), 3L)
  stopifnot(identical(impact(M, now = 2025, indices = c("h", "g")),
                      impact(long$TC, by = list(AU = long$AU), indices = c("h", "g"))))
  note(sprintf("impact(M), a frame of %g items (%d author rows)", n_items, nrow(long)),
       "numeric impact() on the hand-split long table", t_frame, t_long)
  rm(M, long, item, who)
}

# --- PostgreSQL: h and g of 10^6 (author, item) rows ----------------------
if (run_part("database") && requireNamespace("dbplyr", quietly = TRUE) &&
    requireNamespace("RPostgreSQL", quietly = TRUE)) {
  source("tests/testthat/helper-databases.R")
  pg <- function() {
    con <- tryCatch(local_postgres(), condition = function(e) NULL)
    if (is.null(con)) return(invisible())
    set.seed(3)
    a <- 1e5
    rows <- data.frame(author = rep.int(seq_len(a), rpois(a, 9) + 1L))
    rows <- rows[sample.int(nrow(rows)), , drop = FALSE]
    rows$cites <- heavy(nrow(rows))
    rows <- rbind(rows, rows[seq_len(1e6 - nrow(rows)) %% nrow(rows) + 1L, , drop = FALSE])
    DBI::dbWriteTable(con, "authorship", rows, row.names = FALSE)
    DBI::dbExecute(con, "ANALYZE authorship")
    tb <- suppressWarnings(dplyr::tbl(con, "authorship"))
    q <- impact(tb, by = "author", citations = "cites", indices = c("h", "g"))
    sql <- suppressWarnings(dbplyr::sql_render(q))
    # the server's own time, without sending rows to R
    server_time <- function(query) {
      plan <- DBI::dbGetQuery(con, paste("EXPLAIN ANALYZE", query))[[1L]]
      as.numeric(sub(".*Execution Time: ([0-9.]+) ms.*", "\\1",
                     grep("Execution Time", plan, value = TRUE))) / 1000
    }
    t_q <- stats::median(replicate(3L, server_time(sql)))
    t_sort <- stats::median(replicate(3L, server_time(
      "SELECT * FROM authorship ORDER BY author, cites DESC")))
    got <- DBI::dbGetQuery(con, sql)
    mem <- impact(rows$cites, by = list(author = rows$author), indices = c("h", "g"))
    stopifnot(all(got$h == mem$h), all(got$g == mem$g))
    note(sprintf("PostgreSQL: impact(indices = c(\"h\", \"g\")), %d rows", nrow(rows)),
         "one sort of the table (ORDER BY author, cites DESC)", t_q, t_sort)
  }
  pg()
}

res <- do.call(rbind, results)
write.csv(res, file.path(outdir, "scale.csv"), row.names = FALSE)
