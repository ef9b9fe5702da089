# impact() over 10^6 records with 10^7 citations against a bare loop of the
# same .C calls over pre-split, pre-sorted records and against split +
# vapply over the per-record functions; peak memory of fresh R processes.
# Usage: Rscript bench/many.R OUTDIR   (make bench-r)
source("bench/setup.R")
set.seed(20261221)

# --- many records -------------------------------------------------------
m <- 1e6
sizes <- pmax(1L, rpois(m, 9) + 1L) # 10^7 citations in all, about
by <- rep.int(seq_len(m), sizes)
x <- heavy(length(by))
cat(sprintf("\n%d records, %d citations\n", m, length(x)))
pre <- split(x, by)
pre <- lapply(pre, sort, decreasing = TRUE)
bare_loop <- function(records, p = 2) {
  k <- length(records)
  h <- g <- rp <- ri <- la <- lb <- ia <- ib <- double(k)
  for (i in seq_len(k)) {
    r <- records[[i]]; n <- length(r)
    h[i] <- .C("index_h_log", r, n, out = double(1), PACKAGE = "ZARVO")$out
    g[i] <- .C("index_g", r, n, out = double(1), PACKAGE = "ZARVO")$out
    ri[i] <- .C("index_rp_infinite", r, n, out = double(1), PACKAGE = "ZARVO")$out
    li <- .C("index_lp_infinite", r, n, out = double(2), PACKAGE = "ZARVO")$out
    rp[i] <- .C("index_rp_finite", r, n, p, out = double(1), PACKAGE = "ZARVO")$out
    lp <- .C("index_lp_finite", r, n, p, integer(n + 1L), out = double(2), PACKAGE = "ZARVO")$out
    la[i] <- lp[1]; lb[i] <- lp[2]; ia[i] <- li[1]; ib[i] <- li[2]
  }
  data.frame(h, g, rp, ri, la, lb, ia, ib)
}
idiom <- function(x, by) {
  recs <- split(x, by)
  data.frame(h = vapply(recs, h_index, 0), g = vapply(recs, g_index, 0),
             rp = vapply(recs, rp_index, 0, p = 2), ri = vapply(recs, rp_index, 0, p = Inf),
             la = vapply(recs, function(r) lp_index(r, 2)[[1]], 0),
             lb = vapply(recs, function(r) lp_index(r, 2)[[2]], 0))
}
# times without memory profiling (which would log every one of the ~10^7
# small allocations); allocations are measured on a tenth of the records
mm <- bench::mark(impact = impact(x, by = by), bare_loop = bare_loop(pre),
                  iterations = 3L, check = FALSE, filter_gc = FALSE, memory = FALSE,
                  time_unit = "s")
mi <- bench::mark(split_vapply = idiom(x, by), iterations = 1L, check = FALSE,
                  filter_gc = FALSE, memory = FALSE, time_unit = "s")
mm <- rbind(mm, mi)
tenth <- by <= m / 10
xt <- x[tenth]; byt <- by[tenth]; pret <- pre[seq_len(m / 10)]
ma <- bench::mark(impact = impact(xt, by = byt), bare_loop = bare_loop(pret),
                  split_vapply = idiom(xt, byt),
                  iterations = 1L, check = FALSE, filter_gc = FALSE, time_unit = "s")
many <- data.frame(expr = as.character(mm$expression), median_s = as.numeric(mm$median),
                   mem_alloc_MB_tenth = as.numeric(ma$mem_alloc) / 2^20)
many$input_MB_tenth <- as.numeric(object.size(xt) + object.size(byt)) / 2^20
print(many)
write.csv(many, file.path(outdir, "many_records.csv"), row.names = FALSE)
chk <- impact(x[by <= 1000], by = by[by <= 1000])
ref <- bare_loop(pre[1:1000])
stopifnot(isTRUE(all.equal(chk$h, ref$h)), isTRUE(all.equal(chk$lp_a, ref$la)))

# --- memory: peak resident size of fresh R processes ----------------------
peak <- function(code) {
  out <- system2(file.path(R.home("bin"), "Rscript"),
                 c("-e", shQuote(paste0(
                   "suppressPackageStartupMessages(library(ZARVO)); set.seed(1); ",
                   code, "; s <- readLines('/proc/self/status'); ",
                   "cat(sub('.*:\\\\s*', '', grep('^VmHWM', s, value = TRUE)))"))),
                 stdout = TRUE)
  as.numeric(sub(" kB", "", tail(out, 1))) / 1024
}
mem <- data.frame(
  run = c("R with ZARVO loaded", "10^7 sorted counts made",
          "h_index on 10^7 sorted", "h_index on 10^7 unsorted",
          "10^6 records made (10^7 counts)", "impact() on 10^6 records"),
  peak_MB = c(
    peak("invisible(0)"),
    peak("x <- sort(floor(rpareto_ii(1e7, 1.5, 4)), decreasing = TRUE)"),
    peak("x <- sort(floor(rpareto_ii(1e7, 1.5, 4)), decreasing = TRUE); h_index(x)"),
    peak("x <- floor(rpareto_ii(1e7, 1.5, 4)); h_index(x)"),
    peak("by <- rep.int(seq_len(1e6), rpois(1e6, 9) + 1L); x <- floor(rpareto_ii(length(by), 1.5, 4))"),
    peak("by <- rep.int(seq_len(1e6), rpois(1e6, 9) + 1L); x <- floor(rpareto_ii(length(by), 1.5, 4)); invisible(impact(x, by = by))")))
print(mem)
write.csv(mem, file.path(outdir, "memory.csv"), row.names = FALSE)

