test_that("h- and g-index routines give the hand-derived values", {
  # the table the native suite reads too: x, h, g and why
  cases <- read_cases("step_indices.csv")
  expect_gte(nrow(cases), 10L)
  for (i in seq_len(nrow(cases))) {
    x <- case_numbers(cases$x[i])
    h <- as.double(cases$h[i]); g <- as.double(cases$g[i])
    expect_identical(native1("index_h", x), h, label = deparse(x))
    expect_identical(native1("index_h_log", x), h, label = deparse(x))
    expect_identical(native1("index_g", x), g, label = deparse(x))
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

test_that("long records give the indices of their whole length", {
  # the h- and g-index read only the items up to x_1 (neither exceeds it);
  # records longer than x_1 by far, with x_1 on and off whole numbers
  n <- 3000
  set.seed(7)
  heavy <- sort(floor(4 * (runif(n)^(-1 / 1.5) - 1)), decreasing = TRUE)
  cases <- list(rep(0.5, n), rep(1, n), rep(37.5, n), rep(38, n), rep(n - 1, n),
                rep(n, n), rep(n + 0.5, n), c(40, rep(2, n - 1)), heavy, sample(heavy))
  for (x in cases) {
    z <- sort(x, decreasing = TRUE)
    lab <- sprintf("x_1 = %g, %s", z[1], if (is.unsorted(-x)) "unsorted" else "sorted")
    h <- native1("index_h", z)
    g <- native1("index_g", z)
    expect_identical(h, ref_h(z), label = lab)
    expect_identical(h_index(x), h, label = lab)
    expect_identical(h_index(x, method = "scan"), h, label = lab)
    expect_identical(g_index(x), g, label = lab)
    expect_identical(hg_index(x), sqrt(h * g), label = lab)
    expect_identical(e_index(x), sqrt(sum(z[seq_len(h)]) - h^2), label = lab)
  }
})
