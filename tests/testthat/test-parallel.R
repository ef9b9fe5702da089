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
  # a worker that dies leaves its element without a result
  expect_error(forked_lapply(1:3, function(i) {
    if (i == 2) tools::pskill(Sys.getpid(), tools::SIGKILL)
    i
  }, workers = 2), "ended without a result", fixed = TRUE)
  # and nothing is left behind in the temporary folder
  expect_length(list.files(tempdir(), pattern = "^zarvo-shares-"), 0L)
})

test_that("forked workers take the elements as they become free, each element once", {
  skip_if_no_fork()
  forked_lapply <- ZARVO:::forked_lapply
  # element 1 cannot end before element 6 has: the worker that holds it
  # is busy, so the other worker must take 2 to 6
  flag <- tempfile()
  on.exit(unlink(flag), add = TRUE)
  f <- function(i) {
    if (i == 1) {
      waited <- 0
      while (!file.exists(flag) && waited < 60) {
        Sys.sleep(0.05)
        waited <- waited + 0.05
      }
    }
    if (i == 6) file.create(flag)
    list(i = i, pid = Sys.getpid())
  }
  got <- forked_lapply(1:6, f, workers = 2)
  expect_identical(vapply(got, function(g) g$i, 0), as.double(1:6))
  pids <- vapply(got, function(g) g$pid, 0L)
  expect_length(unique(pids[2:6]), 1L)
  expect_false(pids[1] == pids[2])
})

test_that("forked tables of known sizes come back as one table in the order of the shares", {
  skip_if_no_fork()
  forked_lapply <- ZARVO:::forked_lapply
  parts <- list(data.frame(k = factor(c("b", "a"), levels = c("b", "a")), v = c(1.5, 2), f = NA),
                data.frame(k = factor("a", levels = c("b", "a")), v = 3, f = TRUE),
                data.frame(k = factor(c(NA, "b", "b"), levels = c("b", "a")), v = c(NA, 4, 5),
                           f = c(FALSE, NA, TRUE)))
  want <- rbind(parts[[1]], parts[[2]], parts[[3]])
  got <- forked_lapply(3:1, function(j) parts[[4L - j]], workers = 2, rows = c(2, 1, 3))
  expect_identical(got, want)
  # a table of another size is an error, not a shifted table
  expect_error(forked_lapply(1:3, function(j) parts[[j]], workers = 2, rows = c(2, 2, 3)),
               "share 2 gave 1 rows instead of 2", fixed = TRUE)
})

test_that("a call stopped while a tree of forked workers runs ends every worker", {
  skip_if_no_fork()
  skip_if_not(dir.exists("/proc/self"), "process states are read from /proc")
  forked_lapply <- ZARVO:::forked_lapply
  seen <- tempfile()
  dir.create(seen)
  on.exit(unlink(seen, recursive = TRUE), add = TRUE)
  # each element leaves its process id; element 1 gives a table of the
  # wrong size (an error of the calling process) once workers forked by
  # other workers are busy with theirs
  f <- function(j) {
    file.create(file.path(seen, Sys.getpid()))
    if (j == 1) {
      waited <- 0
      while (length(list.files(seen)) < 6 && waited < 20) {
        Sys.sleep(0.02)
        waited <- waited + 0.02
      }
      return(data.frame(v = 1))
    }
    Sys.sleep(0.5)
    data.frame(v = 1:2)
  }
  # in a process of its own, so that a call that does not come back fails
  # the test instead of holding the suite
  job <- parallel::mcparallel(tryCatch(forked_lapply(1:16, f, workers = 8, rows = rep(2, 16)),
                                       error = conditionMessage))
  got <- parallel::mccollect(job, wait = FALSE, timeout = 60)
  if (is.null(got)) tools::pskill(job$pid, tools::SIGKILL)
  expect_identical(unname(got), list("parallel = TRUE: share 1 gave 1 rows instead of 2"))
  pids <- as.integer(list.files(seen))
  expect_gte(length(pids), 6L)
  # no worker is left running (an ended process may stay a zombie)
  state <- vapply(pids, function(p) {
    stat <- tryCatch(readLines(file.path("/proc", p, "stat"), warn = FALSE),
                     condition = function(e) "")
    sub("^[0-9]+ \\(.*\\) (.).*", "\\1", stat)
  }, "")
  left <- !state %in% c("", "Z", "X")
  expect_false(any(left), label = paste(pids, state, collapse = " "))
  # (those left would hold the output of the test run open)
  tools::pskill(pids[left], tools::SIGKILL)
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
      # counted keys give the number of records of each share (a missing
      # value is one record)
      if (!is.null(sh$records)) {
        first <- !duplicated(key)
        expect_identical(sh$records, tabulate(sh$part[first], nbins = length(sh$sizes)),
                         label = nm)
      }
    }
  }
  # shrinking shares: w of the first half, w of the next quarter, 2w of the
  # rest; on a key of distinct values their sizes follow
  at <- ZARVO:::shrinking_shares(4)
  expect_equal(at, c(0, cumsum(rep(c(1 / 8, 1 / 16, 1 / 32, 1 / 32), each = 4)))[1:16])
  sh <- key_shares(1:6400, at)
  expect_identical(sh$sizes, rep(c(800L, 400L, 200L, 200L), each = 4))
  expect_identical(sh$records, sh$sizes)
  # for local processes: w shares of a sixteenth, w of three sixteenths,
  # two rounds of w shares of a quarter, then 2w of the last quarter
  sh <- key_shares(1:6400, ZARVO:::shrinking_shares(4, local = TRUE))
  expect_identical(sh$sizes, rep(c(100L, 300L, 400L, 400L, 200L, 200L), each = 4))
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
  serial <- impact(x, by = by, years = years, now = 2025)
  expect_identical(impact(x, by = by, years = years, now = 2025, parallel = TRUE), serial)
  # and the shares local processes get by default (smaller ones first)
  withr::local_options(zarvo.parallel_shares = NULL)
  expect_identical(impact(x, by = by, years = years, now = 2025, parallel = TRUE), serial)
  # the files of the shares are gone
  expect_length(list.files(tempdir(), pattern = "^zarvo-shares-"), 0L)
})

test_that("plans that neither fork nor run local processes get one future per share", {
  skip_if_not_installed("future.apply")
  withr::local_options(zarvo.parallel_min_items = 0)
  old <- future::plan(future::sequential)
  on.exit(future::plan(old), add = TRUE)
  expect_parallel_serial(parallel_case(1500, seed = 13))
})

test_that("each plan and choice of columns has its own threshold, moved by the option", {
  skip_if_not_installed("future.apply")
  set.seed(14)
  n <- 1600
  x <- floor(3 * ((1 - runif(n))^(-1 / 1.2) - 1))
  by <- sample(1:160, n, TRUE)
  # parallel = TRUE on the plan: serial with one message, or the workers
  # without one; the table is the serial one either way
  expect_plan <- function(cols, workers, label) {
    serial <- impact(x, by = by, indices = cols)
    if (workers) {
      got <- expect_no_message(impact(x, by = by, indices = cols, parallel = TRUE))
    } else {
      expect_message(got <- impact(x, by = by, indices = cols, parallel = TRUE),
                     "computed serially", fixed = TRUE)
    }
    expect_identical(got, serial, label = label)
  }
  # with the option at n / 10, local processes need n / 10 items with the
  # r_p and l_p columns, 4 n / 10 without them and 16 n / 10 for h and g;
  # forked workers half, one and four times n / 10
  cases <- list(list(cols = c("h", "rp"), local = TRUE, forked = TRUE),
                list(cols = c("h", "e"), local = TRUE, forked = TRUE),
                list(cols = c("h", "g"), local = FALSE, forked = TRUE),
                list(cols = c("items", "citations", "h"), local = FALSE, forked = TRUE))
  old <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old), add = TRUE)
  expect_message(impact(x, by = by, indices = c("h", "g"), parallel = TRUE),
                 paste("parallel = TRUE: computed serially, as local processes pay only from",
                       "about 500,000 items with the r_p and l_p columns, 2,000,000 without",
                       "them and 8,000,000 for h and g alone (here 1,600 items for h and g",
                       "alone)"), fixed = TRUE)
  withr::with_options(list(zarvo.parallel_min_items = n / 10),
    for (case in cases) expect_plan(case$cols, case$local, paste("local:", case$cols)))
  # h and g on local processes: serial just below their threshold
  withr::with_options(list(zarvo.parallel_min_items = (n + 1) / 16),
    expect_plan(c("h", "g"), FALSE, "local, just below"))
  withr::with_options(list(zarvo.parallel_min_items = n / 16),
    expect_plan(c("h", "g"), TRUE, "local, at the threshold"))
  skip_if_not(future::supportsMulticore(), "forked processes are not supported here")
  future::plan(future::multicore, workers = 2)
  expect_message(impact(x, by = by, indices = c("h", "rp"), parallel = TRUE),
                 paste("parallel = TRUE: computed serially, as forked workers pay only from",
                       "about 250,000 items with the r_p and l_p columns, 500,000 without",
                       "them and 2,000,000 for h and g alone (here 1,600 items)"), fixed = TRUE)
  withr::with_options(list(zarvo.parallel_min_items = n / 10),
    for (case in cases) expect_plan(case$cols, case$forked, paste("forked:", case$cols)))
})
