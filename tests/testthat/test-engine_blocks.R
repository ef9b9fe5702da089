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
  expect_message(small <- impact(x, by = by, years = years, authors = authors, now = 2025,
                                 parallel = TRUE),
                 "parallel = TRUE: computed serially", fixed = TRUE)
  expect_identical(small, serial)
  expect_message(impact(x, by = by, indices = c("h", "g"), parallel = TRUE),
                 "records without them)", fixed = TRUE)
  withr::local_options(zarvo.parallel_min_records = 0) # the workers at any size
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
