test_that("h- and g-index routines give the hand-derived values", {
  cases <- list(
    # x,                  h, g
    list(c(5, 4, 3, 2, 1), 3, 3),
    list(0.5,              0, 0),
    list(1,                1, 1),
    list(c(3, 3, 3),       3, 3),  # the scan runs to the end
    list(c(10, 1),         1, 2),
    list(c(2, 2),          2, 2),
    list(c(3, 2, 2),       2, 2),  # x[1] == 2 ends the search at its first probe
    list(c(2.5, 1.9),      1, 2),  # 1.9 < 2
    list(c(10, 5, 1),      2, 3),  # sums 10, 15, 16 against 4, 9
    list(c(3, 0, 0),       1, 1),  # 4 > 3
    list(c(0.9, 0.5),      0, 0),
    list(c(100, 0, 0, 0),  1, 4),  # g never exceeds n
    list(numeric(0),       0, 0)
  )
  for (cs in cases) {
    x <- cs[[1]]
    expect_identical(native1("index_h", x), cs[[2]], label = deparse(x))
    expect_identical(native1("index_h_log", x), cs[[2]], label = deparse(x))
    expect_identical(native1("index_g", x), cs[[3]], label = deparse(x))
  }
})

test_that("NaN goes where the comparisons send it", {
  # The stop tests are false for NaN: the scan passes over it, the search
  # moves up, and a NaN sum runs the g loop to n.
  expect_identical(native1("index_h", c(3, NaN, 1)), 2)
  expect_identical(native1("index_h_log", c(3, NaN, 1)), 2)
  expect_identical(native1("index_h", c(NaN, 0.5)), 1)
  expect_identical(native1("index_g", c(5, NaN, 0)), 3)
  expect_identical(native1("index_g", c(NaN, 0)), 2) # NaN < 1 is false, then 4 > NaN is false
  expect_identical(native1("Sstat2", c(0.9, NaN, 0.1)), 2 / 3)
})

test_that("a negative length reads nothing and gives 0", {
  for (r in c("index_h", "index_h_log", "index_g", "Sstat2")) {
    out <- .C(r, double(0), -1L, out = double(1), PACKAGE = "ZARVO")$out
    expect_identical(out, 0, label = r)
  }
})

test_that("the S-statistic routine gives the hand-derived values", {
  cases <- list(
    list(c(0.9, 0.6, 0.2), 0.6),
    list(c(0.9, 0.3, 0.25), 1 / 3),
    list(c(0.2, 0.1), 0.2),       # 1/2 > 0.2: x[0] itself
    list(c(1, 1), 1),
    list(0.4, 0.4),
    list(7, 1),
    list(c(-1, -2), -1),          # no value reaches 1/n
    list(numeric(0), 0)
  )
  for (cs in cases)
    expect_equal(native1("Sstat2", cs[[1]]), cs[[2]], tolerance = 1e-15,
                 label = deparse(cs[[1]]))
})

test_that("scan, binary search and the definitions agree on random records", {
  for (x in random_records(300, seed = 1)) {
    h <- ref_h(x)
    expect_identical(native1("index_h", x), h)
    expect_identical(native1("index_h_log", x), h)
    expect_identical(native1("index_g", x), ref_g(x))
    y <- x / max(1, max(x)) # values on [0, 1] for S
    expect_equal(native1("Sstat2", y), ref_s(y), tolerance = 1e-14)
  }
})

test_that("a compact sequence of the caller stays compact", {
  # R's inspect() tells a compact sequence from its expanded form
  compact <- function(v) any(grepl("(compact)", capture.output(.Internal(inspect(v))),
                                   fixed = TRUE))
  for (f in list(h_index, g_index, s_statistic, rp_index, lp_index, e_index, a_index,
                 tapered_h_index, maxprod, impact)) {
    for (v in list(as.double(2e5:1), as.double(1:2e5), 2e5:1)) {
      expect_true(compact(v))
      f(v)
      expect_true(compact(v))
    }
  }
  expect_identical(h_index(as.double(2e5:1)), 1e5)
  expect_identical(h_index(as.double(1:2e5)), 1e5)
})
