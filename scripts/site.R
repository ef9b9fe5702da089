# Builds the pkgdown site of the installed package into the folder given as
# the first argument (out/site by default).  The site is not committed.
# the site is built offline: no lookup of the package on CRAN or Bioconductor
options(pkgdown.internet = FALSE)
args <- commandArgs(trailingOnly = TRUE)
out <- normalizePath(if (length(args)) args[1L] else "out/site", mustWork = FALSE)
pkgdown::build_site(".", override = list(destination = out), install = FALSE,
                    new_process = FALSE, devel = FALSE, preview = FALSE)
cat("site written to", out, "\n")
