# Indices of years and numbers of authors.

test_that("year and author indices give the hand-derived values", {
  x <- c(30, 12, 8, 5, 2)
  years <- c(2015, 2018, 2020, 2022, 2024)
  authors <- c(3, 1, 2, 4, 1)
  # ages 10, 7, 5, 3, 1
  expect_equal(m_quotient(x, years, 2024), 4 / 10)
  this_year <- as.numeric(format(Sys.Date(), "%Y"))
  expect_equal(m_quotient(x, years), 4 / (this_year - 2015 + 1)) # now = this year
  expect_equal(m_quotient(x, years, 2030), 4 / 16)
  # scores 12, 6.86, 6.4, 6.67, 8: all five reach their rank
  expect_identical(hc_index(x, years, 2024), 5)
  rate <- x / c(10, 7, 5, 3, 1)
  expect_equal(awcr(x, years, 2024), sum(rate))
  expect_equal(awcr(x, years, 2024, authors), sum(rate / authors))
  expect_equal(aw_index(x, years, 2024), sqrt(sum(rate)))
  expect_equal(hi_index(x, authors), 16 / 10)
  # citations per author 10, 12, 4, 1.25, 2
  expect_identical(hi_norm(x, authors), 3)
  # single authors: the individual and normalised h are the h-index
  for (y in random_records(20, seed = 22)) {
    expect_equal(hi_index(y, rep(1, length(y))), h_index(y))
    expect_identical(hi_norm(y, rep(1, length(y))), h_index(y))
  }
  # years and authors are reordered together with x
  o <- c(3, 5, 1, 4, 2)
  expect_identical(hc_index(x[o], years[o], 2024), 5)
  expect_equal(hi_index(x[o], authors[o]), 16 / 10)
  expect_identical(hi_norm(x[o], authors[o]), 3)
  expect_identical(m_quotient(numeric(0), numeric(0)), 0)
})

test_that("year and author indices check their aligned inputs", {
  x <- c(5, 3, 1)
  expect_error(m_quotient(x, c(2000, 2001)), "years must have the same length as x", fixed = TRUE)
  expect_error(m_quotient(x, c("a", "b", "c")), "years must be a numeric vector", fixed = TRUE)
  expect_error(awcr(x, 2000:2002, now = NA), "now must be a single finite year", fixed = TRUE)
  expect_error(hi_index(x, c(1, 0, 2)), "authors must hold whole numbers of at least 1", fixed = TRUE)
  expect_error(hi_index(x, c(1, 2)), "authors must have the same length as x", fixed = TRUE)
  expect_error(hi_norm(x), "authors must be given", fixed = TRUE)
  expect_error(m_quotient(x), "years must be given", fixed = TRUE)
  expect_identical(m_quotient(x, c(2000, NA, 2001)), NA_real_)
  expect_equal(m_quotient(x, c(2000, NA, 2001), now = 2001, na.rm = TRUE), 1 / 2)
})

test_that("items published after now count with age 1, with one message", {
  x <- c(30, 12, 8, 5, 2)
  years <- c(2015, 2018, 2020, 2025, 2026) # two items after now = 2024
  expect_message(a <- awcr(x, years, now = 2024),
                 "2 items published after now = 2024 are counted with age 1", fixed = TRUE)
  expect_equal(a, 30 / 10 + 12 / 7 + 8 / 5 + 5 + 2)
  expect_message(expect_equal(m_quotient(c(4, 3), c(2030, 2031), now = 2024), 2),
                 "2 items")
  expect_message(tab <- impact(x, years = years, now = 2024), "2 items", fixed = TRUE)
  expect_equal(tab$awcr, a)
  expect_message(hc_index(x, c(2015, 2018, 2020, 2022, 2025), now = 2024),
                 "1 item published after now = 2024 is counted with age 1", fixed = TRUE)
})

test_that("a unit's hm does not depend on the units laid out before it", {
  # unit "A" comes first and sums 1/authors over 2 x 10^5 items, so that a
  # running sum over the whole table would carry its rounding into the
  # effective ranks of the small units after it
  set.seed(3)
  small <- rep(sprintf("U%03d", 1:200), times = c(rep(3L, 100), rep(300L, 100)))
  unit <- c(rep("A", 2e5), small)
  x <- c(rep(1e6, 2e5), sample(0:40, length(small), TRUE))
  authors <- c(rep(1, 2e5), sample(c(1, 3, 7), length(small), TRUE))
  tab <- impact(x, by = unit, authors = authors, indices = "hm")
  alone <- vapply(split(seq_along(unit), unit), function(i) hm_index(x[i], authors[i]), 0)
  expect_identical(tab$hm, unname(alone[tab[[1L]]]))
  # the same hm, whatever order the table is given in
  o <- sample(length(x))
  expect_identical(impact(x[o], by = unit[o], authors = authors[o], indices = "hm")$hm, tab$hm)
})
