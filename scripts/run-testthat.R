# Runs the testthat suite against the installed package and prints one
# summary line, "testthat: N passed, N failed, N skipped".  Any failure,
# error or unexpected warning makes the run fail.
suppressPackageStartupMessages(library(testthat))
args <- commandArgs(trailingOnly = TRUE)
dir <- if (length(args)) args[1L] else "tests/testthat"
res <- testthat::test_dir(dir, package = "ZARVO", load_package = "installed",
                          reporter = testthat::SummaryReporter$new(show_praise = FALSE),
                          stop_on_failure = FALSE, stop_on_warning = FALSE)
df <- as.data.frame(res)
passed <- sum(df$nb) - sum(df$failed) - sum(df$skipped) - sum(df$warning)
failed <- sum(df$failed) + sum(df$error) + sum(df$warning)
cat(sprintf("testthat: %d passed, %d failed, %d skipped\n",
            as.integer(passed), as.integer(failed), as.integer(sum(df$skipped))))
if (sum(df$warning) > 0) cat("unexpected warnings count as failures\n")
quit(status = if (failed > 0) 1L else 0L)
