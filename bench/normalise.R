# Field normalisation and the model of records of several strata.
#
# 1. impact() on 10^6 items in 10^4 reference sets (100 fields times 100
#    years), one author of 10^5 per item, with and without normalise =,
#    in the same run: the cost of the field-normalised columns.
# 2. hindex_model(strata =) for 10^5 units of 1 to 200 items (drawn
#    uniformly, 10^7 items, and drawn from a geometric law of mean 30 capped
#    at 200) in 200 strata (20 fields times 10 years), one core, beside the
#    single-law model of the same records.
# 3. The cleaning of a works table: impact() on a frame of 10^6 items (3
#    authors each on average, from 2 x 10^5) against numeric impact() on
#    the same items split and deduplicated beforehand (the long table), for
#    h and g and for all columns, timed in turns, medians of 3; once on
#    clean ASCII names joined by ";", once on messy ones ("; " between
#    names, no-break spaces, line ends, Latin-1 names, placeholders).
#    Each round is a fresh process of this checkout and one of the
#    previous landed release (bench/BASELINE), with the load beside.
#    With ZARVO_BENCH_ONLY=frame only this part runs.
# Usage: Rscript bench/normalise.R OUTDIR
source("bench/setup.R")
only_frame <- grepl("frame", Sys.getenv("ZARVO_BENCH_ONLY"))
load1 <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
tab1 <- tab2 <- NULL
if (!only_frame) {
set.seed(26)
n <- 1e6
M <- data.frame(AU = paste0("A", sample.int(1e5, n, TRUE)),
                WC = paste0("F", sample.int(100, n, TRUE)),
                PY = 1925L + sample.int(100, n, TRUE),
                TC = heavy(n))
t_plain <- system.time(impact(M, now = 2025))[["elapsed"]]
t_norm <- system.time(impact(M, normalise = c("WC", "PY"), now = 2025))[["elapsed"]]
t_hplain <- system.time(impact(M, indices = c("items", "h")))[["elapsed"]]
t_hnorm <- system.time(impact(M, indices = c("items", "h"), normalise = c("WC", "PY")))[["elapsed"]]
t_scores <- system.time(item_scores(M, normalise = c("WC", "PY")))[["elapsed"]]
tab1 <- data.frame(call = c("impact(M)", "impact(M, normalise = c(\"WC\", \"PY\"))",
                            "impact(M, indices = c(\"items\", \"h\"))",
                            "  ... with normalise", "item_scores(M, normalise)"),
                   seconds = c(t_plain, t_norm, t_hplain, t_hnorm, t_scores))
tab1$ratio <- c(1, t_norm / t_plain, 1, t_hnorm / t_hplain, NA)
print(tab1, row.names = FALSE)
rm(M); invisible(gc())

model_case <- function(sizes, label) {
  units <- length(sizes)
  N <- sum(sizes)
  field <- sample.int(20, N, TRUE)
  W <- data.frame(AU = rep.int(paste0("U", seq_len(units)), sizes),
                  WC = paste0("F", field), PY = 2010L + sample.int(10, N, TRUE))
  W$TC <- floor(rpareto_ii(N, shape = 1 + field / 20, scale = 2 + field / 2))
  t_mixed <- system.time(hindex_model(W, by = "AU", strata = c("WC", "PY")))[["elapsed"]]
  t_single <- system.time(hindex_model(W, by = "AU"))[["elapsed"]]
  data.frame(units = label, items = N, seconds_strata = t_mixed, seconds_one_law = t_single)
}
tab2 <- rbind(model_case(sample.int(200, 1e5, TRUE), "10^5, 1 to 200 items (uniform)"),
              model_case(pmin(rgeom(1e5, 1 / 30) + 1, 200), "10^5, geometric mean 30, at most 200"))
print(tab2, row.names = FALSE)
}

# --- 3. the data-frame form against the long table split beforehand -------
works_frame <- function(n, messy, seed = 24) {
  set.seed(seed)
  pool <- sprintf("AUTHOR %06d", seq_len(2e5))
  if (messy) {
    pool[1:2000] <- paste0(pool[1:2000], " M\u00fcller")
    pool[2001:2100] <- c("[ANONYMOUS]", "NA", "[No author name available]", "Anonymous")[1:4]
  }
  k <- 1L + stats::rpois(n, 2)
  item <- rep.int(seq_len(n), k)
  who <- sample(pool, sum(k), TRUE)
  tc <- floor(4 * (stats::runif(n)^(-1 / 1.5) - 1))
  py <- sample(1990:2024, n, TRUE)
  # the long table: the same items split and deduplicated by hand (and
  # without the placeholders), one row per author and item
  u <- !duplicated(data.frame(item, who)) & !(who %in% pool[2001:2100] & messy)
  nau <- tabulate(item[u], n)
  long <- list(AU = who[u], TC = tc[item[u]], PY = py[item[u]], nau = as.double(nau[item[u]]))
  if (messy) {
    deco <- sample(c("", "", "", " ", "\u00a0", "\r\n", "\t"), length(who), TRUE)
    who <- paste0(who, deco)
  }
  au <- vapply(split(who, item), paste, "", collapse = if (messy) "; " else ";")
  if (messy) {
    lat <- sample.int(n, n %/% 20)
    au[lat] <- iconv(au[lat], "UTF-8", "latin1")
  }
  list(M = data.frame(AU = au, TC = tc, PY = py), long = long)
}
# Each round times the calls in a fresh process of this checkout and one
# of the previous landed release (bench/BASELINE), in turns; the long table
# is timed in the process of this checkout, beside the frame.
baseline <- Sys.getenv("ZARVO_BASELINE", trimws(readLines("bench/BASELINE", n = 1L)))
base_lib <- file.path(outdir, paste0("lib-", baseline))
install_commit(baseline, base_lib)
new_lib <- .libPaths()[1]
runs <- c(
  frame_hg = 'impact(M, indices = c("h", "g"))',
  long_hg = 'impact(long$TC, by = list(AU = long$AU), indices = c("h", "g"))',
  frame_all = "impact(M, now = 2025)",
  long_all = "impact(long$TC, by = list(AU = long$AU), years = long$PY, authors = long$nau, now = 2025)")
# the seconds of the calls `which` in a fresh process of the installation
# in lib, on the tables saved in `rds`.  The calls are made twice in turns
# and timed the second time, so that none pays alone for what the first
# call of a session pays (namespaces loaded, functions compiled, the heap
# grown).
times_in_process <- function(lib, rds, which) {
  code <- c("suppressPackageStartupMessages(library(ZARVO))",
            sprintf("d <- readRDS(%s); M <- d$M; long <- d$long; rm(d)", deparse(rds)),
            sprintf("for (pass in 1:2) t <- c(%s)", paste(sprintf(
              "{invisible(gc()); system.time(suppressMessages(%s))[['elapsed']]}", runs[which]),
              collapse = ", ")),
            "cat('\\n', t)")
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(paste(code, collapse = "; "))),
                 stdout = TRUE, env = sprintf("R_LIBS=%s", lib))
  stats::setNames(as.numeric(strsplit(trimws(utils::tail(out, 1)), " ")[[1]]), which)
}
frame_rows <- list()
for (messy in c(FALSE, TRUE)) {
  d <- works_frame(1e6, messy)
  # the same table either way (the placeholders leave both)
  stopifnot(identical(suppressMessages(impact(d$M, now = 2025)),
                      impact(d$long$TC, by = list(AU = d$long$AU), years = d$long$PY,
                             authors = d$long$nau, now = 2025)))
  rds <- file.path(outdir, "works-frame.rds")
  saveRDS(d, rds, compress = FALSE)
  rm(d)
  invisible(gc())
  tm <- matrix(NA_real_, 3L, length(runs) + 2L,
               dimnames = list(NULL, c(names(runs), "base_frame_hg", "base_frame_all")))
  load <- double(3L)
  for (r in 1:3) {
    load[r] <- load1()
    tm[r, names(runs)] <- times_in_process(new_lib, rds, names(runs))
    tm[r, c("base_frame_hg", "base_frame_all")] <-
      times_in_process(base_lib, rds, c("frame_hg", "frame_all"))
  }
  unlink(rds)
  med <- apply(tm, 2L, stats::median)
  frame_rows[[length(frame_rows) + 1L]] <- data.frame(
    names = if (messy) "messy" else "clean", columns = c("h, g", "all"),
    long_table_s = med[c("long_hg", "long_all")], data_frame_s = med[c("frame_hg", "frame_all")],
    ratio = med[c("frame_hg", "frame_all")] / med[c("long_hg", "long_all")],
    baseline_frame_s = med[c("base_frame_hg", "base_frame_all")],
    baseline_ratio = med[c("base_frame_hg", "base_frame_all")] / med[c("long_hg", "long_all")],
    load = mean(load))
}
names(frame_rows[[1]])[6:7] <- names(frame_rows[[2]])[6:7] <-
  paste0(c("frame_", "ratio_"), baseline)
tab3 <- do.call(rbind, frame_rows)
rownames(tab3) <- NULL
print(tab3, row.names = FALSE)
writeLines(c(if (!is.null(tab1)) c(knitr::kable(tab1, digits = 2), "", knitr::kable(tab2, digits = 1), ""),
             knitr::kable(tab3, digits = 2)),
           file.path(outdir, if (only_frame) "normalise-frame.md" else "normalise.md"))
