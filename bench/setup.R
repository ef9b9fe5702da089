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
heavy <- function(n) floor(rpareto2(n, shape = 1.5, scale = 4))
