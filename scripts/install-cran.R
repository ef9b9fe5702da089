# Builds R packages that Debian does not have from CRAN, into the site
# library. Their dependencies come from Debian first (r-cran-<name>, built
# against the system's libraries), and from CRAN only where Debian has none
# or an older version than the package asks for. R's output is kept in a log
# and printed when an install fails.
# Usage: Rscript scripts/install-cran.R PKG...

pkgs <- commandArgs(trailingOnly = TRUE)
if (!length(pkgs)) quit(status = 0)
# the repository R is configured with (Debian's R sets one in Rprofile.site)
if (identical(unname(getOption("repos")["CRAN"]), "@CRAN@")) {
  message("no CRAN repository is set: set options(repos = ...) in Rprofile.site")
  quit(status = 1)
}
lib <- .Library.site[1L]
log <- tempfile("install-cran-", fileext = ".log")

db <- available.packages()
lacking <- setdiff(pkgs, rownames(db))
if (length(lacking)) {
  message("not on CRAN: ", paste(lacking, collapse = ", "))
  quit(status = 1)
}
fields <- c("Depends", "Imports", "LinkingTo")
deps <- unique(unlist(tools::package_dependencies(pkgs, db, which = fields, recursive = TRUE)))
base <- rownames(installed.packages(priority = "base"))
deps <- setdiff(deps, c(base, pkgs))

# the least version of each dependency that the packages to build ask for
closure <- intersect(c(pkgs, deps), rownames(db))
least <- list()
for (p in closure) for (f in fields) {
  txt <- db[p, f]
  if (is.na(txt)) next
  for (req in trimws(strsplit(gsub("\n", " ", txt), ",")[[1L]])) {
    m <- regmatches(req, regexec("^([A-Za-z0-9.]+)\\s*\\(\\s*>=?\\s*([0-9.-]+)\\s*\\)", req))[[1L]]
    if (length(m) == 3L && (is.null(least[[m[2L]]]) ||
                            package_version(m[3L]) > least[[m[2L]]]))
      least[[m[2L]]] <- package_version(m[3L])
  }
}
usable <- function(p) {
  v <- tryCatch(packageVersion(p), error = function(e) NULL)
  !is.null(v) && (is.null(least[[p]]) || v >= least[[p]])
}

# from Debian: the dependencies that are missing, where Debian has them
missing <- deps[!vapply(deps, usable, TRUE)]
deb <- paste0("r-cran-", tolower(missing))
have <- vapply(deb, function(d)
  system2("apt-cache", c("show", "--no-all-versions", d), stdout = FALSE, stderr = FALSE) == 0L,
  TRUE)
if (any(have)) {
  message("installing from Debian: ", paste(deb[have], collapse = " "))
  st <- system2("apt-get", c("install", "-y", "-qq", "--no-install-recommends", deb[have]),
                stdout = log, stderr = log, env = "DEBIAN_FRONTEND=noninteractive")
  if (st != 0L) {
    writeLines(readLines(log), stderr())
    message("apt-get could not install ", paste(deb[have], collapse = " "))
    quit(status = 1)
  }
}

# from CRAN: the packages asked for, and what Debian lacks or has too old
build <- c(deps[!vapply(deps, usable, TRUE)], pkgs)
build <- build[!duplicated(build)]
message("installing from CRAN: ", paste(build, collapse = ", "))
# in an R of its own, so that the compilers' output goes to the log too
expr <- sprintf("install.packages(c(%s), lib = %s, dependencies = NA, Ncpus = 2L)",
                paste0("\"", build, "\"", collapse = ", "), deparse(lib))
res <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(expr)),
               stdout = log, stderr = log)
res <- if (res != 0L) sprintf("R stopped with status %d", res)
failed <- build[!vapply(build, usable, TRUE)]
if (length(failed) || !is.null(res)) {
  writeLines(readLines(log), stderr())
  message("could not install ", paste(if (length(failed)) failed else build, collapse = ", "),
          " from CRAN", if (!is.null(res)) paste0(": ", res), " (R's output above)")
  quit(status = 1)
}
