# Runs the testthat suite against the installed package: one line per test
# file with its counts, every failure in full, and one closing line,
# "testthat: N passed, N failed, N skipped".  Any failure, error or
# unexpected warning makes the run fail.  The reporter is an R6 class, as
# testthat's own are (R6 is in Suggests).
suppressPackageStartupMessages(library(testthat))
args <- commandArgs(trailingOnly = TRUE)
dir <- if (length(args)) args[1L] else "tests/testthat"

FileReporter <- R6::R6Class("FileReporter", inherit = testthat::Reporter,
  public = list(
    counts = NULL, totals = c(passed = 0, failed = 0, skipped = 0),
    problems = list(), file = NULL, started = NULL,
    start_file = function(filename) {
      self$file <- sub("^test-?", "", sub("\\.[rR]$", "", basename(filename)))
      self$counts <- c(passed = 0, failed = 0, skipped = 0)
      self$problems <- list()
      self$started <- proc.time()[["elapsed"]]
    },
    add_result = function(context, test, result) {
      kind <- if (inherits(result, "expectation_success")) "passed"
              else if (inherits(result, "expectation_skip")) "skipped"
              else "failed" # failures, errors and warnings alike
      self$counts[[kind]] <- self$counts[[kind]] + 1
      if (kind != "passed")
        self$problems[[length(self$problems) + 1L]] <- list(test = test, result = result, kind = kind)
    },
    end_file = function() {
      k <- self$counts
      took <- proc.time()[["elapsed"]] - self$started
      mark <- if (k[["failed"]] > 0) "FAIL" else "ok  "
      self$cat_line(sprintf("%s %-24s %6d passed %4d failed %4d skipped  %5.1f s",
                            mark, self$file, as.integer(k[["passed"]]),
                            as.integer(k[["failed"]]), as.integer(k[["skipped"]]), took))
      for (p in self$problems) {
        r <- p$result
        where <- if (!is.null(r$srcref)) sprintf(" (%s:%d)", basename(attr(r$srcref, "srcfile")$filename),
                                                 r$srcref[1L]) else ""
        label <- if (p$kind == "skipped") "skipped" else sub("^expectation_", "", class(r)[1L])
        self$cat_line(sprintf("  -- %s in \"%s\"%s", label, p$test, where))
        self$cat_line(paste0("     ", strsplit(conditionMessage(r), "\n")[[1L]]))
      }
      self$totals <- self$totals + k
    },
    end_reporter = function() {
      t <- self$totals
      self$cat_line(sprintf("testthat: %d passed, %d failed, %d skipped",
                            as.integer(t[["passed"]]), as.integer(t[["failed"]]),
                            as.integer(t[["skipped"]])))
    }
  ))

reporter <- FileReporter$new()
testthat::test_dir(dir, package = "ZARVO", load_package = "installed",
                   reporter = reporter, stop_on_failure = FALSE,
                   stop_on_warning = FALSE)
quit(status = if (reporter$totals[["failed"]] > 0) 1L else 0L)
