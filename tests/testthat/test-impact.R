per_record <- function(x, p) {
  c(items = length(x), citations = sum(x), h = h_index(x), g = g_index(x),
    rp = rp_index(x, p), r_inf = rp_index(x, Inf),
    lp_a = lp_index(x, p)[["a"]], lp_b = lp_index(x, p)[["b"]],
    linf_a = lp_index(x, Inf)[["a"]], linf_b = lp_index(x, Inf)[["b"]])
}

test_that("impact() over many records agrees with the per-record functions", {
  set.seed(5)
  n <- 400
  by <- sample(c("b", "a", "d", "c", "e", "f"), n, replace = TRUE)
  x <- floor(3 * ((1 - runif(n))^(-1 / 1.2) - 1))
  for (p in c(2, 0.7, Inf)) {
    tab <- impact(x, by = by, p = p)
    expect_identical(tab$group, unique(by)) # order of first appearance
    want <- t(vapply(unique(by), function(g) per_record(x[by == g], p), double(10)))
    expect_equal(as.matrix(tab[, colnames(want)]), want, ignore_attr = TRUE)
  }
  # fractional counts take the general path of the per-record sums
  frac <- impact(x / 3, by = by)
  want <- vapply(unique(by), function(g) c(e_index(x[by == g] / 3),
                                           rational_h_index(x[by == g] / 3)), double(2))
  expect_equal(frac$e, want[1, ], ignore_attr = TRUE)
  expect_equal(frac$rational_h, want[2, ], ignore_attr = TRUE)
  one <- impact(x, p = 3)
  expect_identical(nrow(one), 1L)
  want <- per_record(x, 3)
  expect_equal(unlist(one[names(want)]), want)
})

test_that("impact() handles factors, missing counts and empty records", {
  x <- c(5, NA, 3, 8, 0, 2)
  by <- factor(c("u", "u", "v", "v", "w", "w"), levels = c("w", "v", "u", "z"))
  tab <- impact(x, by = by)
  expect_identical(as.character(tab$group), c("u", "v", "w"))
  expect_true(all(is.na(tab[1, -1])))
  expect_identical(tab$h[2:3], c(2, 1))
  tab <- impact(x, by = by, na.rm = TRUE)
  expect_identical(tab$items, c(1, 2, 2))
  expect_identical(tab$h, c(1, 2, 1))
  expect_identical(nrow(impact(numeric(0), by = character(0))), 0L)
  expect_identical(impact(numeric(0))$h, 0)
})

test_that("impact() refuses invalid input with errors that name the argument", {
  expect_error(impact(1:3, by = 1:2), "by must have the same length as x", fixed = TRUE)
  expect_error(impact(1:3, by = list(1, 2, 3)), "by must be a vector or a factor", fixed = TRUE)
  expect_error(impact(c(1, -2, 3), by = 1:3), "x must not contain negative citation counts", fixed = TRUE)
  expect_error(impact(c(1, Inf), by = 1:2), "x must not contain infinite values", fixed = TRUE)
  expect_error(impact("1", by = 1), "x must be a numeric vector", fixed = TRUE)
  expect_error(impact(1:3, na.rm = NA), "na.rm must be TRUE or FALSE", fixed = TRUE)
})
