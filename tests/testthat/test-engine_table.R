# The batch engine of impact() against the single-record functions, which
# are thin wrappers over the native routines: exactly equal on whole counts,
# within rounding on fractional ones.

single_row <- function(x, p) {
  lp <- lp_index(x, p)
  linf <- lp_index(x, Inf)
  c(items = length(x), citations = sum(x), h = h_index(x), g = g_index(x),
    rp = rp_index(x, p), rinf = rp_index(x, Inf), lp_a = lp[["a"]], lp_b = lp[["b"]],
    linf_a = linf[["a"]], linf_b = linf[["b"]], e = e_index(x), hg = hg_index(x),
    a = a_index(x), r = r_index(x), h2 = h2_index(x), i10 = i_index(x), w = w_index(x),
    maxprod = maxprod(x), real_h = real_h_index(x), rational_h = rational_h_index(x),
    tapered_h = tapered_h_index(x))
}

test_that("impact() equals the single-record functions exactly on whole counts", {
  recs <- lapply(batch_records(), floor)
  by <- rep(seq_along(recs), lengths(recs))
  x <- unlist(recs)
  for (p in c(2, 1, Inf)) {
    tab <- impact(x, by = by, p = p)
    want <- t(vapply(recs, single_row, double(21), p = p))
    expect_identical(as.matrix(tab[colnames(want)]), want, label = paste("p =", p))
  }
})

test_that("l_p of records beyond the range of the powers agrees with lp_index()", {
  # one range test for all records sends each either straight to the routine
  # or through the checks of lp_index(): records with uncited items, counts
  # whose p-th powers overflow or underflow, and p far from 1
  recs <- list(c(5, 4, 0, 0), c(1e200, 3, 0), c(1e-200, 1e-210, 0), c(2, 1e-300),
               c(7, 7, 7), c(1e15, 1e15, 2, 0), c(0.4, 0.3, 0), 0, c(9, 0, 0, 0, 0))
  by <- rep(seq_along(recs), lengths(recs))
  for (p in c(1e-3, 0.5, 2, 60)) {
    tab <- impact(unlist(recs), by = by, p = p, indices = "lp")
    want <- t(vapply(recs, function(r) unlist(lp_index(r, p)), double(2)))
    expect_identical(unname(as.matrix(tab[c("lp_a", "lp_b")])), unname(want),
                     label = paste("p =", p))
  }
})

test_that("impact() agrees with the single-record functions on fractional counts", {
  recs <- lapply(batch_records(), function(r) floor(r) / 3.3)
  # a near tie of the g-index behind large counts: 2.5 + 1.5 = 2^2
  recs <- c(list(c(1e7 + 0.1, 3e6 + 0.3)), recs, list(c(2.5, 1.5)))
  by <- rep(seq_along(recs), lengths(recs))
  tab <- impact(unlist(recs), by = by)
  want <- t(vapply(recs, single_row, double(21), p = 2))
  exact <- c("items", "h", "g", "rinf", "linf_a", "linf_b", "h2", "i10", "w", "rp", "lp_a", "lp_b")
  expect_identical(as.matrix(tab[exact]), want[, exact])
  expect_equal(as.matrix(tab[colnames(want)]), want, tolerance = 1e-13)
  expect_identical(tab$g[length(recs)], 2)
})

test_that("indices = asks for columns and families, and only those are computed", {
  x <- c(10, 8, 5, 4, 3, 0, 7, 7, 1)
  by <- rep(c("A", "B"), c(6, 3))
  full <- impact(x, by = by, years = 2001:2009, now = 2010)
  cases <- list(
    list(c("h", "g"), c("h", "g")),
    list(c("g", "h"), c("h", "g")),                       # the table's order
    list("step", c("h", "g")),
    list(c("lp", "items"), c("items", "lp_a", "lp_b")),
    list(c("maxprod", "linf"), c("linf_a", "linf_b", "maxprod")),
    list("years", c("m_quotient", "hc", "awcr", "aw", "citation_years", "cites_per_year",
                    "acc1", "acc2", "acc5", "acc10", "acc20")),
    list(c("hg", "e"), c("e", "hg"))
  )
  for (cs in cases) {
    tab <- impact(x, by = by, years = 2001:2009, now = 2010, indices = cs[[1]])
    expect_named(tab, c("group", cs[[2]]))
    expect_identical(tab, full[c("group", cs[[2]])], label = deparse(cs[[1]]))
  }
  expect_error(impact(x, indices = c("h", "zz")), 'unknown: "zz"', fixed = TRUE)
  expect_error(impact(x, indices = "hi"), 'indices "hi" need authors', fixed = TRUE)
  expect_error(impact(x, indices = character(0)), "indices must be NULL or a character vector",
               fixed = TRUE)
})

test_that("every column holds numbers, even when no item has a year", {
  # (a table cut into shares by parallel = TRUE binds tables of records
  # with and without years: their columns must have one type)
  tab <- impact(c(1, 2, 3), by = c(1, 1, 2), years = c(NA, NA, NA), authors = c(1, 2, 1),
                now = 2025)
  types <- vapply(tab[-1], typeof, "")
  expect_true(all(types == "double"), label = paste(names(types)[types != "double"],
                                                    collapse = ", "))
  expect_identical(tab$cites_per_year, c(NA_real_, NA_real_))
})

test_that("impact() adds the established columns, agreeing with the per-record functions", {
  d <- citations[citations$author %in% c("A001", "A002", "A050", "A123"), ]
  d <- d[sample(nrow(d)), ]
  tab <- impact(d$citations, by = d$author, years = d$year, authors = d$coauthors,
                now = 2025)
  for (i in seq_len(nrow(tab))) {
    s <- d[d$author == tab$group[i], ]
    x <- s$citations
    want <- c(e = e_index(x), hg = hg_index(x), a = a_index(x), r = r_index(x),
              h2 = h2_index(x), i10 = i_index(x), w = w_index(x),
              maxprod = maxprod(x), real_h = real_h_index(x),
              rational_h = rational_h_index(x), tapered_h = tapered_h_index(x),
              m_quotient = m_quotient(x, s$year, 2025),
              hc = hc_index(x, s$year, 2025), awcr = awcr(x, s$year, 2025),
              aw = aw_index(x, s$year, 2025), hi = hi_index(x, s$coauthors),
              hi_norm = hi_norm(x, s$coauthors),
              awcr_pa = awcr(x, s$year, 2025, s$coauthors),
              aw_pa = aw_index(x, s$year, 2025, s$coauthors))
    expect_equal(unlist(tab[i, names(want)]), want, tolerance = 1e-12)
  }
  plain <- impact(c(3, 1, 2))
  expect_false(any(c("hc", "hi", "awcr_pa") %in% names(plain)))
  expect_identical(plain$tapered_h, tapered_h_index(c(3, 1, 2)))
})
