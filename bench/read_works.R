# Throughput of read_works() per format, in MB/s, on made-up exports of
# 10^5 works (scripts/make-exports.R), beside the previous landed release
# (bench/BASELINE) in fresh processes that alternate between the two
# installations; and impact(read_works(file)) end to end.  Then the
# data-frame form of impact() on 10^6 items against the same counts as a
# long table split beforehand (one row per author and item), for h and g
# and for all columns.  Each figure is the median of three runs; the
# one-minute load average is recorded beside it.  The table of formats is
# written into docs/performance.md (between its read_works markers).
# Usage: Rscript bench/read_works.R OUTDIR [N]   (make bench-r); ZARVO_BENCH_ONLY
# (a regular expression of file names) times some formats only, and
# ZARVO_BENCH_FORMATS_ONLY=1 stops after the formats.  ZARVO_EXPORTS=full
# times exports of full records instead: each work with an abstract of 150
# to 300 words and 15 to 60 cited references, as exports of full records
# carry, in the plain-text and CSV formats (files of 250 MB to 1.1 GB for
# 10^5 works); formats only, into the read_works_full markers.
source("bench/setup.R")
source("scripts/make-exports.R")
full <- identical(Sys.getenv("ZARVO_EXPORTS"), "full")
n <- if (length(args) >= 2L) as.numeric(args[2]) else 1e5
rounds <- as.integer(Sys.getenv("ZARVO_BENCH_ROUNDS", "3"))
baseline <- Sys.getenv("ZARVO_BASELINE", trimws(readLines("bench/BASELINE", n = 1L)))
base_lib <- file.path(outdir, paste0("lib-", baseline))
install_commit(baseline, base_lib)
new_lib <- .libPaths()[1]
dir <- file.path(outdir, sprintf(if (full) "exports-full-%g" else "exports-%g", n))
formats <- if (full) c("wos_plain", "wos_tab", "scopus_csv", "scopus_ris", "dimensions_csv",
                       "lens_csv")
if (!dir.exists(dir) || length(list.files(dir)) < (if (full) 6L else 9L))
  write_exports(dir, n, seed = 24, formats = formats, full = full)
files <- list.files(dir, full.names = TRUE)
# ZARVO_BENCH_ONLY: a regular expression of the export files to time (the
# table in docs/performance.md is then left as it is)
only <- Sys.getenv("ZARVO_BENCH_ONLY")
if (nzchar(only)) files <- files[grepl(only, basename(files))]
load1 <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])

# seconds of one call in a fresh process of the installation in lib
seconds <- function(lib, call, file) {
  code <- sprintf(paste0("suppressPackageStartupMessages(library(ZARVO)); f <- %s; ",
                         "t <- system.time(suppressMessages(%s))[['elapsed']]; cat('\\n', t)"),
                  deparse(file), call)
  in_process(lib, code)
}
side_by_side <- function(call, file) {
  t_base <- t_new <- load <- double(rounds)
  for (i in seq_len(rounds)) {
    load[i] <- load1()
    t_base[i] <- seconds(base_lib, call, file)
    t_new[i] <- seconds(new_lib, call, file)
  }
  c(baseline = stats::median(t_base), this = stats::median(t_new), load = mean(load))
}
rows <- lapply(files, function(f) {
  mb <- file.size(f) / 1e6
  t <- side_by_side("read_works(f)", f)
  fmt <- suppressMessages(ZARVO:::guess_format(ZARVO:::decode_export(f)$head, f))
  data.frame(format = fmt, file = basename(f), MB = round(mb, 1),
             baseline_s = round(t[["baseline"]], 2), this_s = round(t[["this"]], 2),
             baseline_MB_s = round(mb / t[["baseline"]], 1), this_MB_s = round(mb / t[["this"]], 1),
             load = round(t[["load"]], 1))
})
tab <- do.call(rbind, rows)
print(tab, row.names = FALSE)

ends <- if (full) list() else list(c("impact(read_works(Scopus CSV))", "scopus_export.csv$"),
             c("impact(read_works(WoS plain text))", "wos_export.txt$"),
             c("impact(read_works(OpenAlex JSON lines))", "openalex_works.jsonl$"))
ends <- Filter(function(e) any(grepl(e[2], files)), ends)
end <- do.call(rbind, c(list(data.frame(what = character(0), baseline_s = double(0),
                                          this_s = double(0), load = double(0))),
                     lapply(ends, function(e) {
  t <- side_by_side("impact(read_works(f), now = 2025)", files[grepl(e[2], files)])
  data.frame(what = e[1], baseline_s = round(t[["baseline"]], 2), this_s = round(t[["this"]], 2),
             load = round(t[["load"]], 1))
})))
if (nrow(end)) print(end, row.names = FALSE)

table <- c(
  sprintf(paste0("This checkout against the previous landed release (%s), %s, exports of ",
                 "%s works%s; medians of %d rounds of fresh processes alternating between the two ",
                 "installations; load is the one-minute load average of the %d-core machine."),
          baseline, format(Sys.Date()), format(n, big.mark = ",", scientific = FALSE),
          if (full) " of full records (abstracts and cited references)" else "", rounds, parallel::detectCores()),
  "",
  sprintf("| format | file | MB | %s s | this s | %s MB/s | this MB/s | load |", baseline, baseline),
  "|---|---|---|---|---|---|---|---|",
  sprintf("| %s | `%s` | %.1f | %.2f | %.2f | %.1f | %.1f | %.1f |", tab$format, tab$file, tab$MB,
          tab$baseline_s, tab$this_s, tab$baseline_MB_s, tab$this_MB_s, tab$load),
  if (nrow(end)) c(
    "",
    sprintf("| end to end | %s s | this s | load |", baseline),
    "|---|---|---|---|",
    sprintf("| `%s` | %.2f | %.2f | %.1f |", end$what, end$baseline_s, end$this_s, end$load)))
marker <- if (full) "read_works_full" else "read_works"
writeLines(table, file.path(outdir, paste0(marker, ".md")))
doc <- "docs/performance.md"
if (file.exists(doc) && !nzchar(only)) {
  lines <- readLines(doc, encoding = "UTF-8")
  start <- grep(sprintf("^<!-- %s: begin", marker), lines)
  stop_ <- grep(sprintf("^<!-- %s: end", marker), lines)
  if (length(start) == 1L && length(stop_) == 1L && stop_ > start) {
    writeLines(c(lines[seq_len(start)], table, lines[stop_:length(lines)]), doc, useBytes = TRUE)
    cat("wrote the table into", doc, "\n")
  }
}
if (full || nzchar(Sys.getenv("ZARVO_BENCH_FORMATS_ONLY"))) quit(save = "no")

# the data-frame form against the long table split beforehand, in this
# process
timed <- function(expr) {
  e <- substitute(expr)
  stats::median(vapply(1:3, function(i)
    system.time(suppressMessages(eval(e, parent.frame(3))))[["elapsed"]], 0))
}
set.seed(24)
items <- 1e6
pool <- sprintf("AUTHOR %06d", seq_len(2e5))
k <- 1L + stats::rpois(items, 2)
who <- sample(pool, sum(k), TRUE)
M <- data.frame(AU = vapply(split(who, rep.int(seq_len(items), k)), paste, "", collapse = ";"),
                TC = floor(4 * (stats::runif(items)^(-1 / 1.5) - 1)),
                PY = sample(1990:2024, items, TRUE))
el <- strsplit(M$AU, ";", fixed = TRUE)
long_au <- unlist(el)
long_i <- rep.int(seq_len(items), lengths(el))
split_hg <- timed(impact(M$TC[long_i], by = long_au, indices = c("h", "g")))
frame_hg <- timed(impact(M, indices = c("h", "g")))
split_all <- timed(impact(M$TC[long_i], by = long_au, years = M$PY[long_i],
                          authors = as.double(lengths(el))[long_i], now = 2025))
frame_all <- timed(impact(M, now = 2025))
ratio <- data.frame(columns = c("h, g", "all"), long_table_s = c(split_hg, split_all),
                    data_frame_s = c(frame_hg, frame_all),
                    ratio = round(c(frame_hg / split_hg, frame_all / split_all), 2))
print(ratio, row.names = FALSE)
saveRDS(list(formats = tab, end_to_end = end, frame = ratio, load = Sys.getenv("LOAD")),
        file.path(outdir, "read_works.rds"))
