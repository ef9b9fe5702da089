# The engine over blocks of records, serial and through the future framework.

test_that("records evaluated in blocks give the table of one block", {
  recs <- batch_records()
  by <- rep(sprintf("R%03d", seq_along(recs)), lengths(recs))
  x <- unlist(recs)
  years <- rep_len(1990:2024, length(x))
  x[c(5, 500)] <- NA
  whole <- impact(x, by = by, years = years, now = 2025)
  withr::local_options(zarvo.block_items = 97) # blocks of about 97 items
  expect_identical(impact(x, by = by, years = years, now = 2025), whole)
})

test_that("parallel = TRUE gives the serial table under any future plan", {
  skip_if_not_installed("future.apply")
  recs <- batch_records()
  by <- rep(sprintf("R%03d", seq_along(recs)), lengths(recs))
  x <- unlist(recs)
  years <- rep_len(1990:2024, length(x))
  authors <- rep_len(c(1, 3, NA, 2), length(x))
  x[c(5, 500)] <- NA
  serial <- impact(x, by = by, years = years, authors = authors, now = 2025)
  # below the size where workers pay, the table is serial and says so once
  # (the plan here is sequential: the thresholds of local processes)
  expect_message(small <- impact(x, by = by, years = years, authors = authors, now = 2025,
                                 parallel = TRUE),
                 paste("parallel = TRUE: computed serially, as workers pay only from about",
                       "500,000 items with the r_p and l_p columns, 2,000,000 without them",
                       "and 8,000,000 for h and g alone"),
                 fixed = TRUE)
  expect_identical(small, serial)
  expect_message(impact(x, by = by, indices = c("h", "g"), parallel = TRUE),
                 "items for h and g alone)", fixed = TRUE)
  # h and g need sixteen times as many items as the r_p and l_p columns
  withr::with_options(list(zarvo.parallel_min_items = length(x) / 15), {
    expect_message(impact(x, by = by, indices = c("h", "g"), parallel = TRUE),
                   "computed serially", fixed = TRUE)
    expect_identical(expect_no_message(impact(x, by = by, indices = c("h", "rp"),
                                              parallel = TRUE)),
                     impact(x, by = by, indices = c("h", "rp")))
  })
  withr::with_options(list(zarvo.parallel_min_items = length(x) / 17),
    expect_identical(expect_no_message(impact(x, by = by, indices = c("h", "g"),
                                              parallel = TRUE)),
                     impact(x, by = by, indices = c("h", "g"))))
  withr::local_options(zarvo.parallel_min_items = 0) # the workers at any size
  old <- future::plan(future::sequential)
  on.exit(future::plan(old), add = TRUE)
  expect_identical(impact(x, by = by, years = years, authors = authors, now = 2025,
                          parallel = TRUE), serial)
  future::plan(future::multisession, workers = 2)
  expect_identical(impact(x, by = by, years = years, authors = authors, now = 2025,
                          parallel = TRUE), serial)
  expect_identical(impact(x, by = by, na.rm = TRUE, indices = c("h", "g"), parallel = TRUE),
                   impact(x, by = by, na.rm = TRUE, indices = c("h", "g")))
})

test_that("records split among the workers before ordering give the serial table", {
  skip_if_not_installed("future.apply")
  withr::local_options(zarvo.parallel_min_items = 0)
  old <- future::plan(future::multisession, workers = 3)
  on.exit(future::plan(old), add = TRUE)
  expect_parallel_serial(parallel_case(2000, seed = 8))
})

test_that("the shares are ranges of the key: whole records, in the order of the table", {
  key_ranges <- ZARVO:::key_ranges
  for (key in list(c(5, 1, NA, 3, 3, 9, 1, 2, NaN, 4), rep(2L, 6), c(1:20, 20L, 20L), 3)) {
    for (k in c(1, 2, 3, 8)) {
      part <- key_ranges(key, k)
      lv <- as.integer(part)
      # every share is used, at most k of them
      expect_identical(sort(unique(lv)), seq_len(nlevels(part)))
      expect_lte(nlevels(part), k)
      # equal keys share a share, and shares rise with the key (missing last)
      o <- order(key)
      expect_false(is.unsorted(lv[o]))
      same <- tapply(lv, ifelse(is.na(key), "missing", format(key)), function(z) length(unique(z)))
      expect_true(all(same == 1L))
    }
  }
})

test_that("records left empty by na.rm = TRUE keep their place, first, inside and last", {
  x <- c(NA, NA, 3, 1, NA, 4, NA)
  by <- c(1, 1, 2, 2, 3, 4, 5)
  for (block in c(2^18, 1)) {
    withr::local_options(zarvo.block_items = block)
    tab <- impact(x, by = by, na.rm = TRUE, indices = c("items", "citations", "h", "g"))
    expect_identical(tab$items, c(0, 2, 0, 1, 0))
    expect_identical(tab$citations, c(0, 4, 0, 4, 0))
    expect_identical(tab$h, c(0, 1, 0, 1, 0))
    expect_identical(tab$g, c(0, 2, 0, 1, 0))
  }
})
