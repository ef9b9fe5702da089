# Builds the vignettes into inst/doc (not committed), as R CMD build does,
# so that installing from the source folder (`make install`, R CMD INSTALL .)
# installs them and vignette() finds them.  They run against the installed
# package; the build happens in a scratch copy, leaving vignettes/ clean.
work <- tempfile("vignettes")
dir.create(work)
invisible(file.copy(c("DESCRIPTION", "vignettes"), work, recursive = TRUE))
built <- tools::buildVignettes(dir = work, tangle = TRUE, quiet = TRUE)
from <- file.path(work, "vignettes")
files <- c(basename(built$outputs), unlist(lapply(built$sources, basename)),
           list.files(from, pattern = "[.]Rmd$"))
dir.create("inst/doc", showWarnings = FALSE)
unlink(list.files("inst/doc", full.names = TRUE))
ok <- file.copy(file.path(from, unique(files)), "inst/doc", overwrite = TRUE)
if (!all(ok)) stop("could not copy the built vignettes into inst/doc")
cat("vignettes built into inst/doc:", basename(built$outputs), "\n")
