# Throughput of read_works() per format, in MB/s, on made-up exports of
# 10^5 works (scripts/make-exports.R), and impact(read_works(files)) end
# to end; then the data-frame form of impact() on 10^6 items against the
# same counts as a long table split beforehand (one row per author and
# item), for h and g and for all columns.  Each figure is the median of
# three runs.
# Usage: Rscript bench/read_works.R OUTDIR [N]   (make bench-r)
source("bench/setup.R")
source("scripts/make-exports.R")
n <- if (length(args) >= 2L) as.numeric(args[2]) else 1e5
dir <- file.path(outdir, sprintf("exports-%g", n))
if (!dir.exists(dir) || length(list.files(dir)) < 9L) write_exports(dir, n, seed = 24)
files <- list.files(dir, full.names = TRUE)

timed <- function(expr) {
  e <- substitute(expr)
  t <- vapply(1:3, function(i) system.time(suppressMessages(eval(e, parent.frame(3))))[["elapsed"]], 0)
  stats::median(t)
}
rows <- lapply(files, function(f) {
  mb <- file.size(f) / 1e6
  s <- timed(read_works(f))
  fmt <- suppressMessages(ZARVO:::guess_format(ZARVO:::decode_export(f)$text, f))
  data.frame(format = fmt, file = basename(f), MB = round(mb, 1), seconds = round(s, 2),
             MB_per_s = round(mb / s, 1))
})
tab <- do.call(rbind, rows)
print(tab, row.names = FALSE)

csv <- files[grepl("scopus_export.csv$", files)]
wos <- files[grepl("wos_export.txt$", files)]
end <- data.frame(
  what = c("impact(read_works(Scopus CSV))", "impact(read_works(WoS plain text))"),
  seconds = c(timed(impact(read_works(csv), now = 2025)),
              timed(impact(read_works(wos), now = 2025))))
print(end, row.names = FALSE)

# the data-frame form against the long table split beforehand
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
