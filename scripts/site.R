# Builds the pkgdown site of the installed package into the folder given as
# the first argument (out/site by default).  The site is not committed.
# the site is built offline: no lookup of the package on CRAN or Bioconductor
options(pkgdown.internet = FALSE)
args <- commandArgs(trailingOnly = TRUE)
out <- normalizePath(if (length(args)) args[1L] else "out/site", mustWork = FALSE)
pkgdown::build_site(".", override = list(destination = out), install = FALSE,
                    new_process = FALSE, devel = FALSE, preview = FALSE)

# the pages load KaTeX from the site itself (pkgdown/templates/head.html), so
# that formulas render without a network: ship the system's copy with it
katex <- Sys.getenv("KATEX_DIR", "/usr/share/javascript/katex")
files <- c("katex.min.js", "katex.min.css", "contrib/auto-render.js")
if (!all(file.exists(file.path(katex, files))))
  stop("KaTeX not found in ", katex, " (install libjs-katex or set KATEX_DIR)")
dir.create(file.path(out, "katex", "contrib"), recursive = TRUE, showWarnings = FALSE)
invisible(file.copy(file.path(katex, files), file.path(out, "katex", files), overwrite = TRUE))
fonts <- list.files(file.path(katex, "fonts"), full.names = TRUE)
dir.create(file.path(out, "katex", "fonts"), showWarnings = FALSE)
# copies the files behind the system's links, not the links
invisible(file.copy(normalizePath(fonts), file.path(out, "katex", "fonts", basename(fonts)),
                    overwrite = TRUE))
cat("site written to", out, "\n")
