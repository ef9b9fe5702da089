lp_call <- function(x, p, work = rep(-1L, length(x) + 1L)) {
  x <- as.double(x)
  r <- .C("index_lp_finite", x, length(x), as.double(p), work = work,
          out = double(2), PACKAGE = "ZARVO", NAOK = TRUE)
  list(out = r$out, work = r$work)
}
linf_call <- function(x) {
  x <- as.double(x)
  .C("index_lp_infinite", x, length(x), out = double(2), PACKAGE = "ZARVO")$out
}

test_that("r_p routines give the hand-derived values", {
  cases <- list(
    # x,               p,  r_p,      r_inf
    list(c(5, 4, 3, 2, 1), 1, 5,        3),
    list(c(5, 4, 3, 2, 1), 2, sqrt(13), 3),
    list(c(10, 1),     1,  2,        1),
    list(c(3, 3, 3),   2,  3,        3),
    list(0.5,          2,  0.5,      0.5),
    list(c(0, 0),      2,  0,        0),
    list(numeric(0),   2,  0,        0),
    # every power overflows, or the smallest underflows: still the radius
    list(c(1e3, 1e3, 1e3), 700, 3,   3),
    list(0.5,          2000, 0.5,    0.5),
    list(c(50, 0.25),  1500, 1,      1)
  )
  for (cs in cases) {
    x <- cs[[1]]
    expect_equal(native1("index_rp_finite", x, as.double(cs[[2]])), cs[[3]],
                 tolerance = 1e-14, label = deparse(x))
    expect_identical(native1("index_rp_infinite", x), cs[[4]], label = deparse(x))
  }
})

test_that("l_p routine gives the hand-derived values and chain", {
  cases <- list(
    # x,                 p,   out,               work on return (sentinel -1)
    list(c(4, 4, 4),         2.5, c(3, 4),           c(0, 3, -1, -1)),
    list(5,                  3,   c(1, 5),           c(0, 1)),
    list(c(2, 1),            1,   c(2, 2),           c(0, 2, -1)),
    list(c(5, 4, 3, 2, 1),   1,   c(5, 5),           c(0, 5, -1, -1, -1, -1)),
    list(c(5, 4, 3, 2, 1),   2,   c(sqrt(13), sqrt(13)), 0:5),
    list(c(10, 1),           1,   c(10 / 9, 10),     0:2),
    list(c(6, 2, 2, 1, 0),   1,   c(4, 8 / 3),       c(0, 1, 4, -1, -1, -1)),
    # position 2 is pushed, popped by 3 with 1; it stays in the third entry
    list(c(10, 9, 8.5, 0),   1,   c(3, 10),          c(0, 3, 2, -1, -1)),
    # values within 1e-9 of the top level belong to it
    list(c(5, 5 - 5e-10, 2), 1,   c(3, 5),           c(0, 3, -1, -1)),
    # a drift below 1e-9 per step adds up: the skip test compares with the
    # top of the stack (position 2), so position 4 becomes a corner, and is
    # popped again by position 5 = n (comparing with the left neighbour
    # would have skipped it)
    list(1 - c(0, 0.6, 1.2, 1.8, 2.3) * 1e-9, 1, c(5, 1), c(0, 5, 4, -1, -1, -1))
  )
  for (cs in cases) {
    r <- lp_call(cs[[1]], cs[[2]])
    lab <- paste(deparse(cs[[1]]), "p =", cs[[2]])
    expect_equal(r$out, cs[[3]], tolerance = 1e-12, label = lab)
    if (!is.null(cs[[4]])) expect_identical(r$work, as.integer(cs[[4]]), label = lab)
  }
})

test_that("l_infinity routine gives the hand-derived values", {
  cases <- list(
    list(c(5, 4, 3, 2, 1), c(3, 3)),  # areas 5, 8, 9, 8, 5
    list(c(10, 1),         c(1, 10)),
    list(c(4, 4, 4),       c(3, 4)),
    list(c(3, 1.5),        c(1, 3)),  # areas tie: fewest items
    list(c(0, 0),          c(0, 0)),
    list(2.5,              c(1, 2.5)),
    list(numeric(0),       c(0, 0))
  )
  for (cs in cases) expect_identical(linf_call(cs[[1]]), cs[[2]], label = deparse(cs[[1]]))
})

test_that("geometric routines agree with the definitions on random records", {
  for (x in random_records(150, seed = 2, max_n = 25)) {
    expect_identical(native1("index_rp_infinite", x), ref_rp(x, Inf))
    expect_identical(linf_call(x), unname(ref_linf(x)))
    for (p in c(0.5, 1, 2, 3.7)) {
      lab <- paste(deparse(x), "p =", p)
      expect_equal(native1("index_rp_finite", x, p), ref_rp(x, p),
                   tolerance = 1e-12, label = lab)
      got <- lp_call(x, p)$out
      want <- ref_lp(x, p)
      # the best product is unique even where several edges attain it
      expect_equal(prod(got^p), want[["AB"]], tolerance = 1e-9, label = lab)
    }
  }
})

test_that("r_p falls towards r_inf as p grows", {
  for (x in random_records(40, seed = 3)) {
    if (x[1] <= 0) next
    r <- vapply(c(1, 2, 4, 8, 16, 64), function(p) native1("index_rp_finite", x, p),
                double(1))
    expect_true(all(diff(r) <= 1e-12))
    expect_equal(native1("index_rp_finite", x, 1000), ref_rp(x, Inf),
                 tolerance = 0.01)
  }
})

test_that("the l_p quarter-ellipse fits under the step function", {
  for (x in random_records(60, seed = 4)) {
    for (p in c(0.5, 1, 2, 3.7)) {
      ab <- lp_call(x, p)$out
      if (ab[1] == 0) next
      # every corner (i, x_(i+1)) with i < a must lie on or outside the
      # ellipse (the step is lowest there), and the ellipse must end by n
      n <- length(x)
      i <- seq_len(n) - 1
      inside <- i < ab[1]
      expect_true(all((i[inside] / ab[1])^p + (x[inside] / ab[2])^p >= 1 - 1e-9))
      expect_lte(ab[1], n * (1 + 1e-12))
    }
  }
})

test_that("l_p stays exact for large and small p and long records", {
  # the reported cases: p = 1000 and p = Inf both give (2, 3)
  expect_equal(lp_index(c(5, 3, 1), 1100), c(a = 2, b = 3), tolerance = 1e-14)
  expect_equal(prod(lp_index(50:1, 400)), 650)
  # against the definition on the log scale, on both sides of the range of
  # the power scale
  for (x in random_records(60, seed = 12, max_n = 12)) {
    if (x[1] <= 0) next
    for (p in c(1e-3, 0.5, 2, 50, 150, 300, 1000)) {
      want <- ref_lp_log(x, p)
      expect_equal(log(prod(lp_index(x, p))), log(prod(want)), tolerance = 1e-10,
                   label = paste(deparse(x), "p =", p))
    }
  }
  # long records: the rectangle of l_inf fits inside the ellipse's box and
  # the box shrunk by 2^(1/p) fits under the curve, so
  # l_inf area <= a b <= 4^(1/p) l_inf area
  set.seed(13)
  x <- floor(rpareto_ii(1000, 1.2, 4))
  rect <- prod(lp_index(x, Inf))
  for (p in c(20, 110, 150, 300, 1000, 1e5)) {
    ab <- prod(lp_index(x, p))
    expect_gte(ab, rect * (1 - 1e-12))
    expect_lte(ab, rect * 4^(1 / p) * (1 + 1e-12))
  }
  expect_equal(lp_index(x, 1e6), lp_index(x, Inf), tolerance = 1e-5)
  # inside the range of the power scale the routine's own result is kept
  for (p in c(0.5, 2, 20)) {
    sx <- sort(x, decreasing = TRUE)
    expect_identical(unname(lp_index(x, p)), lp_call(sx, p)$out)
  }
  # the many-record form takes the same way
  g <- rep(1:2, c(600, 400))
  tab <- impact(x, by = g, p = 300, indices = "lp")
  expect_identical(c(tab$lp_a[2], tab$lp_b[2]), unname(lp_index(x[g == 2], 300)))
  # as p goes to 0 only the corners on the axes, (0, x_(1)) and (n, 0), bind
  expect_equal(lp_index(c(3, 2, 1), 1e-20), c(a = 3, b = 3))
  expect_equal(lp_index(x, 1e-12), c(a = sum(x > 0), b = max(x))) # a zero ends the curve
  # a single item at any p
  expect_equal(lp_index(4.4, 1000), c(a = 1, b = 4.4))
})

test_that("long records give the routines' results on the whole record", {
  # r_p reads the items up to x_1, l_p finds the smallest positive count by
  # bisection: records far longer than x_1, with x_1 just below a whole
  # number, below 1 and below the level tolerance 1e-9, ending in uncited
  # items (-0 among them) or not
  n <- 3000
  set.seed(17)
  heavy <- sort(4 * (runif(n)^(-1 / 1.2) - 1), decreasing = TRUE)
  cases <- list(
    c(5 - 1e-11, rep(1, n)), c(37.5, rep(2, n), rep(0, 2000)), rep(0.5, n),
    c(0.5, rep(0, n)), c(5e-10, rep(0, n)), c(2e-9, rep(1e-9, 1500), rep(0, 2000)),
    c(40, rep(3, n), rep(-0, 10)), heavy, c(floor(heavy), rep(0, 500)), c(n / 2, rep(0, n))
  )
  for (x in cases) for (p in c(2, 1, 0.5, 1e-3, 5e-5, 60, Inf)) {
    lab <- sprintf("x_1 = %g, n = %d, p = %g", x[1], length(x), p)
    r <- if (p == Inf) native1("index_rp_infinite", x)
         else native1("index_rp_finite", x, as.double(p))
    expect_identical(rp_index(sample(x), p), r, label = lab)
    # l_p where the routine's powers stay in range (elsewhere R's own
    # geometry on the log scale reads the whole record)
    if (!p %in% c(2, 1, 0.5, Inf)) next
    l <- if (p == Inf) linf_call(x) else lp_call(x, p)$out
    expect_identical(unname(lp_index(x, p)), l, label = lab)
    if (p == Inf) expect_identical(maxprod(x), prod(l), label = lab)
  }
  # counts that only in units of x_1 keep their powers in range
  x <- c(1e200, rep(1e150, n), rep(0, n))
  l <- lp_call(x / 1e200, 2)$out
  expect_identical(unname(lp_index(x, 2)), c(l[1], l[2] * 1e200))
  expect_identical(unname(lp_index(c(1e308, 1e308, rep(0, n)), Inf)), c(2, 1e308))
})
