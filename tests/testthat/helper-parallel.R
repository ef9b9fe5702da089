# Items of many records under every kind of first grouping key, for the
# tests of parallel = TRUE: counts with missing values, years, numbers of
# authors, and the keys.
parallel_case <- function(n, seed) {
  set.seed(seed)
  x <- floor(3 * ((1 - runif(n))^(-1 / 1.2) - 1))
  x[c(7, n %/% 2)] <- NA
  list(
    x = x,
    years = sample(c(1990:2024, NA), n, TRUE),
    authors = sample(c(1, 2, 5, NA), n, TRUE),
    keys = list(
      integer = sample(c(1:150, NA), n, TRUE),
      offset = sample(1e6 + 1:40, n, TRUE), # counted keys that do not start at 1
      sparse = sample(c(-5L, 3L, 2e9L, NA), n, TRUE), # too wide to count: cut values
      double = sample(c(-0, 0, 2.5, NaN, NA, 1e9), n, TRUE),
      logical = sample(c(TRUE, FALSE, NA), n, TRUE),
      factor = factor(sample(c(letters, NA), n, TRUE), levels = rev(letters)),
      few = rep(7L, n), # one value: one share
      pair = list(u = sample(1:4, n, TRUE), v = sample(c("b", "a", NA), n, TRUE))
    )
  )
}

# The table of parallel = TRUE is the serial one for every key of the case,
# with and without na.rm; and the message on late items is given once,
# with the count of the whole table.
expect_parallel_serial <- function(case) {
  for (k in names(case$keys)) {
    for (na.rm in c(FALSE, TRUE)) {
      serial <- impact(case$x, by = case$keys[[k]], years = case$years, authors = case$authors,
                       now = 2025, na.rm = na.rm)
      expect_identical(impact(case$x, by = case$keys[[k]], years = case$years,
                              authors = case$authors, now = 2025, na.rm = na.rm,
                              parallel = TRUE), serial, label = k)
    }
  }
  late <- sum(case$years + 5 > 2025 & !is.na(case$x), na.rm = TRUE)
  expect_message(impact(case$x, by = case$keys$integer, years = case$years + 5, now = 2025,
                        parallel = TRUE, indices = c("h", "m_quotient")),
                 sprintf("%d items published after now", late), fixed = TRUE)
}
