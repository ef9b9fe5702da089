# Shared by the R benchmark scripts: packages, the output folder (first
# command-line argument) and the records, Pareto II counts (shape 1.5,
# scale 4, rounded down) as heavy-tailed as real citation records.
suppressPackageStartupMessages({
  library(ZARVO)
  library(bench)
})
args <- commandArgs(trailingOnly = TRUE)
outdir <- if (length(args)) args[1] else "bench/build"
dir.create(outdir, showWarnings = FALSE, recursive = TRUE)
heavy <- function(n) floor(rpareto_ii(n, shape = 1.5, scale = 4))

# The package as of an earlier commit, installed once into lib (from git),
# for side-by-side timings in processes of their own.
install_commit <- function(commit, lib) {
  if (dir.exists(file.path(lib, "ZARVO"))) return(invisible(lib))
  src <- file.path(tempdir(), paste0("zarvo-", commit))
  dir.create(src)
  dir.create(lib, showWarnings = FALSE)
  stopifnot(system(sprintf("git archive %s | tar -x -C %s", commit, shQuote(src))) == 0)
  stopifnot(system2(file.path(R.home("bin"), "R"),
                    c("CMD", "INSTALL", "-l", shQuote(lib), shQuote(src)),
                    stdout = FALSE, stderr = FALSE) == 0)
  invisible(lib)
}

# The last number that code prints, run by Rscript with the library lib.
in_process <- function(lib, code) {
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)), stdout = TRUE,
                 env = sprintf("R_LIBS=%s", lib))
  as.numeric(tail(out, 1))
}
