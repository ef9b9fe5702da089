# The model view at many parameter sets: rhindex() and qhindex() with a
# distinct number of items per point, against the package before the work
# per parameter set was shared (commit fb73681, installed into
# OUTDIR/lib-model-before), and hindex_model() over 10^5 records.
# Usage: Rscript bench/model.R OUTDIR   (make bench-r)
source("bench/setup.R")
before_commit <- "fb73681"
lib <- file.path(outdir, "lib-model-before")
install_commit(before_commit, lib)
timed <- function(m, call) sprintf(paste0(
  "suppressPackageStartupMessages(library(ZARVO)); set.seed(1); m <- %d; ",
  "n <- sample.int(1e6, m, TRUE); u <- runif(m); ",
  "cat(system.time(%s)[['elapsed']])"), m, call)
rows <- list()
for (what in c("rhindex(m, n, 1.5, 4)", "qhindex(u, n, 1.5, 4)")) {
  before <- in_process(lib, timed(1e5, what))
  now <- in_process(.libPaths()[1], timed(1e6, what))
  rows[[what]] <- data.frame(call = what, points = "10^6 (10^5 before)",
                             seconds = now, before_seconds_1e5 = before,
                             us_per_set = 1e6 * now / 1e6, before_us_per_set = 1e6 * before / 1e5)
}
tab <- do.call(rbind, rows)
tab$speedup <- tab$before_us_per_set / tab$us_per_set
print(tab, row.names = FALSE)

set.seed(2)
n <- pmin(rgeom(1e5, 1 / 30) + 1, 2000)
x <- floor(rpareto_ii(sum(n), 1.3, 5))
g <- rep(seq_along(n), n)
t_model <- system.time(hindex_model(x, by = g, reference = c(shape = 1.3, scale = 5)))[["elapsed"]]
t_impact <- system.time(impact(x, by = g, indices = c("items", "h")))[["elapsed"]]
cat(sprintf("\nhindex_model(), 10^5 records (%d items, %d distinct n): %.2f s; impact() of the same (items, h): %.2f s\n",
            length(x), length(unique(n)), t_model, t_impact))
writeLines(c(capture.output(print(tab, row.names = FALSE)),
             sprintf("hindex_model 1e5 records: %.2f s (impact alone %.2f s)", t_model, t_impact)),
           file.path(outdir, "model.txt"))
