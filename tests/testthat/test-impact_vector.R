per_record <- function(x, p) {
  c(items = length(x), citations = sum(x), h = h_index(x), g = g_index(x),
    rp = rp_index(x, p), rinf = rp_index(x, Inf),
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
    expect_identical(tab$group, sort(unique(by))) # sorted, as aggregate() sorts
    want <- t(vapply(sort(unique(by)), function(g) per_record(x[by == g], p), double(10)))
    expect_equal(as.matrix(tab[, colnames(want)]), want, ignore_attr = TRUE)
  }
  # fractional counts take the general path of the per-record sums
  frac <- impact(x / 3, by = by)
  want <- vapply(sort(unique(by)), function(g) c(e_index(x[by == g] / 3),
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
  # sorted by the levels, unused levels left out
  expect_identical(tab$group, factor(c("w", "v", "u"), levels = levels(by)))
  expect_true(all(is.na(tab[3, -1])))
  expect_identical(tab$h[1:2], c(1, 2))
  tab <- impact(x, by = by, na.rm = TRUE)
  expect_identical(tab$items, c(2, 2, 1))
  expect_identical(tab$h, c(1, 2, 1))
  expect_identical(nrow(impact(numeric(0), by = character(0))), 0L)
  expect_identical(impact(numeric(0))$h, 0)
})

test_that("impact() refuses invalid input with errors that name the argument", {
  expect_error(impact(1:3, by = 1:2), "by must have the same length as x", fixed = TRUE)
  expect_error(impact(1:3, by = list(1, 2, 3)), "by[[1]] must have the same length as x", fixed = TRUE)
  expect_error(impact(1:3, by = list(a = 1:3, b = list(1, 2, 3))),
               "by[[2]] must be a vector or a factor", fixed = TRUE)
  expect_error(impact(c(5, 3, 2, 1), by = matrix(c(1, 2, 1, 2), 2)),
               "not a matrix: convert it with as.data.frame()", fixed = TRUE)
  expect_error(impact(c(1, -2, 3), by = 1:3), "x must not contain negative citation counts", fixed = TRUE)
  expect_error(impact(c(1, Inf), by = 1:2), "x must not contain infinite values", fixed = TRUE)
  expect_error(impact("1", by = 1), "x must be a numeric vector", fixed = TRUE)
  expect_error(impact(1:3, na.rm = NA), "na.rm must be TRUE or FALSE", fixed = TRUE)
  # text whose bytes are not valid in the session's encoding, unmarked
  expect_error(impact(c(1, 2), by = list(AU = c("caf\xe9", "b"))),
               'by holds text that is not valid UTF-8: "caf\\xe9" in "AU"', fixed = TRUE,
               class = "zarvo_error")
})

test_that("by takes a list or a data frame: one row per combination, sorted", {
  x <- c(9, 4, 7, 1, 3, 3, 8)
  au <- c("B", "A", "B", "A", "B", NA, "A")
  py <- c(2002, 2001, 2001, 2001, 2002, 2001, 2002)
  # the combinations that occur, sorted by author, then year; NA last
  want <- data.frame(AU = c("A", "A", "B", "B", NA), PY = c(2001, 2002, 2001, 2002, 2001))
  for (by in list(list(AU = au, PY = py), data.frame(AU = au, PY = py))) {
    tab <- impact(x, by = by)
    expect_identical(tab[c("AU", "PY")], want)
    expect_identical(tab$items, c(2, 1, 1, 2, 1))
    expect_identical(tab$citations, c(5, 8, 7, 12, 3))
    expect_identical(tab$h, c(1, 1, 1, 2, 1))
  }
  expect_named(impact(x, by = list(au, py))[1:2], c("group1", "group2"))
  expect_named(impact(x, by = list(author = au))[1], "author")
  expect_identical(impact(x, by = au)$group, c("A", "B", NA))
  # agrees with aggregate() on what both compute
  ok <- !is.na(au)
  agg <- aggregate(list(citations = x[ok]), by = list(AU = au[ok], PY = py[ok]), FUN = sum)
  agg <- agg[order(agg$AU, agg$PY), ]
  expect_equal(impact(x[ok], by = list(AU = au[ok], PY = py[ok]))$citations, agg$citations)
})

test_that("a missing year or number of authors affects only the columns that need it", {
  x <- c(10, 8, 5, 4, 3, 7, 2)
  by <- c("a", "a", "a", "a", "a", "b", "b")
  years <- c(2010, NA, 2015, 2016, 2020, 2012, 2014)
  authors <- c(2, 3, NA, 1, 1, 2, 2)
  for (na.rm in c(FALSE, TRUE)) {
    tab <- impact(x, by = by, years = years, authors = authors, now = 2024, na.rm = na.rm)
    expect_identical(tab$h, c(4, 2))       # every item with a count
    expect_identical(tab$items, c(5, 2))
    expect_identical(tab$g, c(5, 2))
    for (g in c("a", "b")) {
      s <- by == g
      i <- which(tab$group == g)
      want <- c(m_quotient = m_quotient(x[s], years[s], 2024, na.rm = na.rm),
                hc = hc_index(x[s], years[s], 2024, na.rm = na.rm),
                awcr = awcr(x[s], years[s], 2024, na.rm = na.rm),
                hi = hi_index(x[s], authors[s], na.rm = na.rm),
                hi_norm = hi_norm(x[s], authors[s], na.rm = na.rm),
                awcr_pa = awcr(x[s], years[s], 2024, authors[s], na.rm = na.rm))
      expect_equal(unlist(tab[i, names(want)]), want, label = paste(g, na.rm))
    }
  }
  tab <- impact(x, by = by, years = years, authors = authors, now = 2024)
  expect_true(all(is.na(tab[1, c("m_quotient", "hc", "awcr", "hi", "hi_norm", "awcr_pa")])))
  expect_false(anyNA(tab[2, ]))
  # logical NA years are unknown years, not an error
  expect_identical(impact(x, years = rep(NA, 7))$m_quotient, NA_real_)
})

test_that("records of every key type group and sort as R's radix order() sorts them", {
  # a plain-R reference: the combinations in order(method = "radix") order,
  # each record's h and g from its items (NaN is missing, as NA is)
  reference <- function(x, by) {
    by <- lapply(by, function(v) { if (is.double(v)) v[is.nan(v)] <- NA; v })
    o <- do.call(order, c(unname(by), list(method = "radix")))
    keys <- as.data.frame(lapply(by, function(v) v[o]), stringsAsFactors = FALSE)
    keys <- keys[!duplicated(keys), , drop = FALSE]
    rows <- lapply(seq_len(nrow(keys)), function(r) {
      hit <- Reduce(`&`, Map(function(v, k) v %in% k, by, keys[r, , drop = FALSE]))
      c(items = sum(hit), citations = sum(x[hit]), h = ref_h(x[hit]), g = ref_g(x[hit]))
    })
    rownames(keys) <- NULL
    cbind(keys, as.data.frame(do.call(rbind, rows)))
  }
  set.seed(11)
  n <- 300
  pick <- function(v) v[sample.int(length(v), n, TRUE)]
  keys <- list(
    integer = pick(c(3L, -1L, 2147483647L, NA, 0L)),
    double = pick(c(2.5, -0, 0, NaN, NA, -1e300, 7)),
    logical = pick(c(TRUE, FALSE, NA)),
    factor = factor(pick(c("b", "a", NA, "c")), levels = c("c", "b", "a", "unused")),
    ordered = factor(pick(c("lo", "hi")), levels = c("lo", "hi"), ordered = TRUE),
    text = pick(c("b", "B", "a", "\u00e9", "e", NA, "")),
    date = as.Date("2020-01-01") + pick(c(0, 40, NA, -3))
  )
  whole <- floor(3 * ((1 - runif(n))^(-1 / 1.2) - 1))
  for (x in list(whole, whole / 4, whole * 3e9)) { # integers, fractions, beyond int
    for (k in names(keys)) {
      by <- stats::setNames(list(keys[[k]]), k)
      expect_identical(impact(x, by = by, indices = c("items", "citations", "h", "g")),
                       reference(x, by), label = k)
    }
    by <- list(a = keys$logical, b = keys$double, c = keys$text)
    expect_identical(impact(x, by = by, indices = c("items", "citations", "h", "g")),
                     reference(x, by))
  }
})
