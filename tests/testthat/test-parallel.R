# parallel = TRUE on forked workers: the shares are taken from the memory
# of the calling process, and the values come back through files.

skip_if_no_fork <- function() {
  skip_if_not_installed("future.apply")
  skip_if_not(future::supportsMulticore(), "forked processes are not supported here")
}

test_that("forked workers give the serial table for every kind of first key", {
  skip_if_no_fork()
  withr::local_options(zarvo.parallel_min_items = 0)
  old <- future::plan(future::multicore, workers = 2)
  on.exit(future::plan(old), add = TRUE)
  case <- parallel_case(3000, seed = 11)
  expect_parallel_serial(case)
  # more shares than workers, each worker taking the next as it is free
  withr::local_options(zarvo.parallel_shares = 3)
  expect_identical(impact(case$x, by = case$keys$integer, parallel = TRUE),
                   impact(case$x, by = case$keys$integer))
})

test_that("forked workers pass on their warnings and messages in order, and their errors", {
  skip_if_no_fork()
  forked_lapply <- ZARVO:::forked_lapply
  f <- function(i) {
    message("share ", i)
    if (i %% 2 == 0) warning("even share ", i, call. = FALSE)
    i * 10
  }
  got <- list()
  value <- withCallingHandlers(forked_lapply(1:4, f, workers = 2),
    message = function(m) {
      got[[length(got) + 1L]] <<- conditionMessage(m)
      invokeRestart("muffleMessage")
    },
    warning = function(w) {
      got[[length(got) + 1L]] <<- conditionMessage(w)
      invokeRestart("muffleWarning")
    })
  expect_identical(value, list(10, 20, 30, 40))
  expect_identical(unlist(got), c("share 1\n", "share 2\n", "even share 2", "share 3\n",
                                  "share 4\n", "even share 4"))
  # an error of a worker stops the call with its own condition
  expect_error(forked_lapply(1:3, function(i) if (i == 2) stop_arg("bad share", call = "impact")
                             else i, workers = 2),
               class = "zarvo_error", regexp = "bad share")
  # and nothing is left behind in the temporary folder
  expect_length(list.files(tempdir(), pattern = "^zarvo-shares-"), 0L)
})

test_that("the shares of a key count every item once, in ranges that follow the key", {
  key_shares <- ZARVO:::key_shares
  keys <- list(codes = c(3L, 1L, NA, 3L, 2L, 7L, 7L, 1L), offset = c(-2L, 5L, 5L, NA, 0L),
               all_true = c(TRUE, NA, TRUE), logical = c(FALSE, TRUE, NA, TRUE, FALSE),
               wide = c(2e9L, -2e9L, 5L, NA, 5L), double = c(0.5, -0, 0, NaN, 2, NA, 2),
               one = 4L, missing = c(NA_integer_, NA_integer_))
  for (nm in names(keys)) {
    key <- keys[[nm]]
    for (k in c(1, 2, 3, 16)) {
      sh <- key_shares(key, k)
      expect_identical(as.integer(sh$sizes), tabulate(sh$part, nbins = length(sh$sizes)),
                       label = nm)
      expect_true(all(sh$sizes > 0L), label = nm)
      # shares rise with the key, missing values last
      o <- order(key)
      expect_false(is.unsorted(sh$part[o]), label = nm)
    }
  }
})

test_that("local workers given more shares than there are workers give the serial table", {
  skip_if_not_installed("future.apply")
  withr::local_options(zarvo.parallel_min_items = 0, zarvo.parallel_shares = 3)
  old <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old), add = TRUE)
  set.seed(12)
  n <- 2000
  x <- floor(3 * ((1 - runif(n))^(-1 / 1.2) - 1))
  by <- sample(c(1:300, NA), n, TRUE)
  years <- sample(1990:2024, n, TRUE)
  expect_identical(impact(x, by = by, years = years, now = 2025, parallel = TRUE),
                   impact(x, by = by, years = years, now = 2025))
  # the files of the shares are gone
  expect_length(list.files(tempdir(), pattern = "^zarvo-shares-"), 0L)
})
