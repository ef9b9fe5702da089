index_funs <- list(h_index = h_index, g_index = g_index, s_statistic = s_statistic,
                   rp_index = rp_index, lp_index = lp_index)

test_that("the index functions give the definitions' values on records in any order", {
  for (x in random_records(60, seed = 11)) {
    y <- sample(x) # unsorted, as records come
    if (length(y) > 1 && runif(1) < 0.3) y <- as.integer(y * (y == round(y)))
    z <- desc(y)
    expect_identical(h_index(y), ref_h(z))
    expect_identical(h_index(y, method = "scan"), ref_h(z))
    expect_identical(g_index(y), ref_g(z))
    expect_equal(s_statistic(y / 100), ref_s(z / 100), tolerance = 1e-14)
    expect_equal(rp_index(y, 2), ref_rp(z, 2), tolerance = 1e-12)
    expect_identical(rp_index(y, Inf), ref_rp(z, Inf))
    expect_identical(lp_index(y, Inf), ref_linf(z))
    ab <- lp_index(y, 1.5)
    expect_named(ab, c("a", "b"))
    expect_equal(prod(ab^1.5), ref_lp(z, 1.5)[["AB"]], tolerance = 1e-9)
  }
})

test_that("boundary records give the documented values", {
  cases <- list(
    # x,                h, g, S,   r_1, l_1
    list(numeric(0),    0, 0, 0,   0,   c(a = 0, b = 0)),
    list(integer(0),    0, 0, 0,   0,   c(a = 0, b = 0)),
    list(c(0, 0, 0),    0, 0, 0,   0,   c(a = 0, b = 0)),
    list(7,             1, 1, 1,   1,   c(a = 1, b = 7)),
    list(7L,            1, 1, 1,   1,   c(a = 1, b = 7)),
    list(c(1, 2, 3, 4, 5), 3, 3, 1, 5,  c(a = 5, b = 5)), # reversed
    list(c(1e300, 1e300), 2, 2, 1, 2,   c(a = 2, b = 1e300))
  )
  for (cs in cases) {
    x <- cs[[1]]
    lab <- deparse(x)
    expect_identical(h_index(x), cs[[2]], label = lab)
    expect_identical(g_index(x), cs[[3]], label = lab)
    expect_identical(s_statistic(x), cs[[4]], label = lab)
    expect_equal(rp_index(x, 1), cs[[5]], label = lab)
    expect_equal(lp_index(x, 1), cs[[6]], label = lab)
  }
})

test_that("NA and NaN give NA unless na.rm = TRUE drops them", {
  x <- c(10, NA, 4, NaN, 3)
  for (nm in names(index_funs)) {
    f <- index_funs[[nm]]
    res <- f(x)
    expect_true(all(is.na(res)), label = nm)
    expect_identical(f(x, na.rm = TRUE), f(c(10, 4, 3)), label = nm)
  }
  expect_identical(lp_index(NA), c(a = NA_real_, b = NA_real_))
  expect_identical(h_index(c(NA, NA), na.rm = TRUE), 0)
})

test_that("the caller's vector is never modified", {
  x <- c(3, 10, 1, 7)
  x0 <- x
  for (f in index_funs) f(x)
  impact(x, by = c(1, 1, 2, 2))
  expect_identical(x, x0)
})

test_that("invalid input is refused with an error that names the argument", {
  bad_x <- list(
    list("a",             "x must be a numeric vector"),
    list(factor(1:3),     "x must be a numeric vector"),
    list(list(1, 2),      "x must be a numeric vector"),
    list(TRUE,            "x must be a numeric vector"),
    list(1i,              "x must be a numeric vector"),
    list(NULL,            "x must be a numeric vector"),
    list(c(3, -1),        "x must not contain negative citation counts"),
    list(c(3, Inf),       "x must not contain infinite values"),
    list(c(-Inf, 2),      "x must not contain infinite values")
  )
  for (nm in names(index_funs)) for (cs in bad_x) {
    if (nm == "s_statistic" && grepl("negative", cs[[2]])) next
    expect_error(index_funs[[nm]](cs[[1]]), cs[[2]], fixed = TRUE,
                 label = paste(nm, deparse(cs[[1]])))
  }
  expect_identical(s_statistic(c(-0.5, -0.2)), -0.2) # any real values
  bad_p <- list(0, -1, NA, NA_real_, c(1, 2), "2", numeric(0), TRUE)
  for (p in bad_p) {
    expect_error(rp_index(1:3, p), "p must be a single positive number or Inf",
                 fixed = TRUE, label = deparse(p))
    expect_error(lp_index(1:3, p), "p must be a single positive number or Inf",
                 fixed = TRUE, label = deparse(p))
    expect_error(impact(1:3, p = p), "p must be a single positive number or Inf",
                 fixed = TRUE, label = deparse(p))
  }
  for (v in list(NA, "yes", c(TRUE, FALSE), 1))
    expect_error(h_index(1:3, na.rm = v), "na.rm must be TRUE or FALSE", fixed = TRUE)
  expect_error(h_index(1:3, method = "fast"), 'method must be one of "binary", "scan"',
               fixed = TRUE)
})

test_that("the exponent p is 2 by default everywhere", {
  x <- c(42, 17, 12, 9, 8, 8, 5, 3, 2, 1, 0, 0)
  tab <- impact(x)
  expect_identical(rp_index(x), tab$rp)
  expect_identical(rp_index(x), rp_index(x, 2))
  expect_identical(lp_index(x), c(a = tab$lp_a, b = tab$lp_b))
  for (f in list(rp_index, lp_index, impact, plot_record))
    expect_identical(formals(f)$p, 2)
})

test_that("errors name the function the user called and say what to do", {
  df <- data.frame(TC = c(3, 1), AU = c("A", "B"))
  cases <- list(
    list(quote(h_index(df)), "h_index", "pick its column of citation counts, e.g. df$TC"),
    list(quote(g_index(df["TC"])), "g_index", 'take the column, e.g. df[["TC"]]'),
    list(quote(h_index(c("3", "10"))), "h_index", "numbers stored as text; convert them with as.numeric(x)"),
    list(quote(rp_index(c(3, -1))), "rp_index", "negative citation counts: item 2 is -1"),
    list(quote(impact(c(3, 1), p = 0)), "impact", "p must be a single positive number"),
    list(quote(impact(c(3, 1, Inf), by = c("u", "v", "v"))), "impact",
         'infinite values: item 3 (group = "v") is Inf'),
    list(quote(impact(c(3, -2), by = list(AU = c("u", "v"), PY = c(2001, 2002)))), "impact",
         'item 2 (AU = "v", PY = "2002") is -2'),
    list(quote(hindex_model(c(1, NA, 3))), "hindex_model", "drop them with na.rm = TRUE"),
    list(quote(do.call(h_index, list("a"))), "h_index", "x must be a numeric vector"),
    list(quote(ZARVO::lp_index(list(1, 2))), "lp_index", "not a list")
  )
  for (cs in cases) {
    err <- tryCatch(eval(cs[[1]]), error = identity)
    expect_s3_class(err, "zarvo_error")
    expect_identical(conditionCall(err), as.call(list(as.name(cs[[2]]))), label = deparse(cs[[1]]))
    expect_match(conditionMessage(err), cs[[3]], fixed = TRUE, label = deparse(cs[[1]]))
  }
})
