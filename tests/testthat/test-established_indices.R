batch_funs <- list(e = e_index, hg = hg_index, a = a_index, r = r_index,
                 h2 = h2_index, i10 = i_index, w = w_index, maxprod = maxprod,
                 real_h = real_h_index, rational_h = rational_h_index,
                 tapered_h = tapered_h_index)

odd_sum <- function(from, to) if (to < from) 0 else sum(1 / (2 * (from:to) - 1))

test_that("established indices give the hand-derived values", {
  # (20, 12, 9, 7, 4, 3, 1, 0): h = 4, g = 7, h-core sum 48; rank * count
  # 20, 24, 27, 28, 20, ...; the 5 most cited lack 1 citation for h = 5.
  # A single item with 7 citations: h = g = 1, x_2 = 0 continues the record.
  # (3, 3, 3): h = n = 3, an exact square.
  tapered_7 <- 1 + odd_sum(2, 7)
  cases <- list(
    list(c(20, 12, 9, 7, 4, 3, 1, 0),
         c(e = sqrt(32), hg = sqrt(28), a = 12, r = sqrt(48), h2 = 3, i10 = 2,
           w = 1, maxprod = 28, real_h = 4.75, rational_h = 5 - 1 / 9)),
    list(7, c(e = sqrt(6), hg = 1, a = 7, r = sqrt(7), h2 = 1, i10 = 0, w = 0,
              maxprod = 7, real_h = 14 / 8, rational_h = 4 / 3, tapered_h = tapered_7)),
    list(c(3, 3, 3), c(e = 0, hg = 3, a = 3, r = 3, h2 = 1, i10 = 0, w = 0,
                       maxprod = 9, real_h = 3, rational_h = 3, tapered_h = 3)),
    list(numeric(0), c(e = 0, hg = 0, a = 0, r = 0, h2 = 0, i10 = 0, w = 0,
                       maxprod = 0, real_h = 0, rational_h = 0, tapered_h = 0)),
    list(c(0, 0), c(e = 0, hg = 0, a = 0, r = 0, h2 = 0, i10 = 0, w = 0,
                    maxprod = 0, real_h = 0, rational_h = 0, tapered_h = 0)),
    list(c(100, 50, 30, 2), c(h2 = 3, i10 = 3, w = 3))
  )
  for (cs in cases) for (nm in names(cs[[2]])) {
    expect_equal(batch_funs[[nm]](cs[[1]]), cs[[2]][[nm]], tolerance = 1e-14,
                 label = paste(nm, deparse(cs[[1]])))
  }
  expect_identical(i_index(c(5, 3, 3, 1), k = 3), 3)
  # extreme counts: the h-core sum overflows, the indices do not
  xmax <- .Machine$double.xmax
  big <- rep(xmax, 3)
  expect_equal(a_index(big), xmax)
  expect_equal(r_index(big), sqrt(3) * sqrt(xmax))
  expect_equal(e_index(big), sqrt(3) * sqrt(xmax))
  expect_equal(impact(c(big, 1, 2, 3), by = c(1, 1, 1, 2, 2, 2))$a, c(xmax, 2.5))
  # the real h-index stays in [h, h + 1) without overflow
  for (x in list(c(1e308, 1e308, 1), c(1e300, 1e300), rep(.Machine$double.xmax, 3))) {
    rh <- real_h_index(x)
    h <- h_index(x)
    expect_true(rh >= h && rh < h + 1, label = deparse(x))
    expect_gt(rh, h + 1 - 1e-12)
  }
})

# Plain-R definitions, brute force.
ref_tapered <- function(x) {
  x <- floor(desc(x))
  total <- 0
  for (j in seq_along(x)) for (i in seq_len(x[j])) total <- total + 1 / (2 * max(i, j) - 1)
  total
}
ref_largest <- function(x, need) {
  x <- desc(x)
  ok <- vapply(seq_along(x), function(k) sum(x >= need(k)) >= k, logical(1))
  if (any(ok)) as.double(max(which(ok))) else 0
}

test_that("established indices agree with the definitions and with each other", {
  for (x in random_records(80, seed = 21, max_n = 40)) {
    y <- sample(x)
    h <- h_index(y); g <- g_index(y)
    e <- e_index(y); r <- r_index(y)
    expect_equal(e^2 + h^2, r^2, tolerance = 1e-12)
    if (h > 0) expect_equal(a_index(y), r^2 / h) else expect_identical(a_index(y), 0)
    hg <- hg_index(y)
    expect_true(h <= hg + 1e-12 && hg <= g + 1e-12)
    expect_identical(maxprod(y), prod(lp_index(y, Inf)))
    expect_identical(h2_index(y), ref_largest(y, function(k) k^2))
    expect_identical(w_index(y), ref_largest(y, function(k) 10 * k))
    expect_identical(i_index(y, 3), as.double(sum(y >= 3)))
    rh <- real_h_index(y)
    if (h > 0) expect_true(rh >= h - 1e-12 && rh < h + 1)
    ra <- rational_h_index(y)
    expect_true(ra >= h && ra <= h + 1)
    expect_equal(tapered_h_index(y), ref_tapered(y), tolerance = 1e-12)
    expect_gte(tapered_h_index(y) + 1e-12, h)
  }
})

test_that("established indices follow the input rules", {
  for (nm in names(batch_funs)) {
    f <- batch_funs[[nm]]
    expect_identical(f(c(5, NA, 2)), NA_real_, label = nm)
    expect_identical(f(c(5, NA, 2), na.rm = TRUE), f(c(2, 5)), label = nm)
    expect_error(f("3"), "x must be a numeric vector", fixed = TRUE, label = nm)
    expect_error(f(c(1, -1)), "x must not contain negative citation counts",
                 fixed = TRUE, label = nm)
    expect_error(f(c(1, Inf)), "x must not contain infinite values", fixed = TRUE, label = nm)
  }
  expect_error(i_index(1:3, k = "a"), "k must be a single number", fixed = TRUE)
})

test_that("ties at the h-core boundary do not depend on the order of the items", {
  # h = 3; the two items with 3 citations tie for the third place, and the
  # one with fewer authors enters the h-core: 9 / (1 + 1 + 1)
  x <- c(10, 5, 3, 3)
  authors <- c(1, 1, 1, 9)
  expect_identical(hi_index(x, authors), 3)
  expect_identical(hi_index(rev(x), rev(authors)), 3)
  set.seed(23)
  d <- data.frame(x = rpois(60, 2), a = sample(1:6, 60, TRUE), g = sample(1:5, 60, TRUE))
  want <- impact(d$x, by = d$g, authors = d$a)
  for (i in 1:5) {
    o <- sample(60)
    expect_identical(impact(d$x[o], by = d$g[o], authors = d$a[o]), want)
  }
})

test_that("the single-record functions give the engine's doubles", {
  # each function adds as the engine does, so that fractional counts, where
  # the order of the additions shows, give the same doubles; records longer
  # than the loops of the short path, and counts whose h-core sum overflows
  set.seed(29)
  frac <- lapply(c(3, 10, 40, 300, 2000), function(n) 4 * (runif(n)^(-1 / 1.3) - 1))
  recs <- c(frac, lapply(frac, floor), list(numeric(0), 0, 0.4, c(3, 3, 3), rep(700.5, 600),
            c(.Machine$double.xmax, 1e308, 5, 2), c(1e308, 1e308, 1)))
  ns <- asNamespace("ZARVO")
  engine <- list(e = "batch_e", a = "batch_a", r = "batch_r", h2 = "batch_h2", w = "batch_w",
                 real_h = "batch_real_h", rational_h = "batch_rational_h",
                 tapered_h = "batch_tapered")
  for (x in recs) {
    lay <- ns$single_layout(desc(x))
    for (nm in names(engine))
      expect_identical(batch_funs[[nm]](sample(x)), ns[[engine[[nm]]]](lay),
                       label = sprintf("%s, n = %d, x_1 = %g", nm, length(x), max(0, x)))
  }
})
