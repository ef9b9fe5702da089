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
