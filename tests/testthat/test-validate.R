# The checks every function applies to its input: records in any order,
# boundaries, missing values, the caller's vector untouched, and errors of
# our own that name the function called, the argument and what to do.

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
    list(quote(ZARVO::lp_index(list(1, 2))), "lp_index", "not a list"),
    # errors of the functions that another exported function calls for the
    # user name the outer one
    list(quote(hindex_model(zeros, by = "XX")), "hindex_model",
         'by names the column "XX", which the table does not have'),
    list(quote(hindex_model(zeros, by = "AU")), "hindex_model", "x is all zeros"),
    list(quote(hindex_model(c(0, 0), by = c("u", "v"))), "hindex_model", "x is all zeros"),
    # a function of the user's own around an index function
    list(quote(mine("a")), "h_index", "x must be a numeric vector")
  )
  zeros <- data.frame(TC = c(0, 0, 0), AU = c("A", "B", "C"))
  mine <- function(v) h_index(v)
  for (cs in cases) {
    err <- tryCatch(eval(cs[[1]]), error = identity)
    expect_s3_class(err, "zarvo_error")
    expect_identical(conditionCall(err), as.call(list(as.name(cs[[2]]))), label = deparse(cs[[1]]))
    expect_match(conditionMessage(err), cs[[3]], fixed = TRUE, label = deparse(cs[[1]]))
  }
})

# Odd inputs to every exported function: each gives its documented value or
# an error of our own that names the function called and the argument, never
# a crash or a message from deep inside R.

huge <- seq_len(2^31) # a compact sequence: longer than .C accepts, costs nothing

expect_clean_error <- function(expr, arg, label) {
  err <- tryCatch({ expr; NULL }, error = function(e) e)
  expect_false(is.null(err), label = paste(label, "gives an error"))
  if (is.null(err)) return(invisible())
  expect_s3_class(err, "zarvo_error")
  call <- conditionCall(err)
  expect_true(is.call(call) && length(call) == 1L &&
                as.character(call[[1L]]) %in% getNamespaceExports("ZARVO"),
              label = paste(label, "error call names the function"))
  expect_match(conditionMessage(err), paste0("^", arg, " "), label = label)
}

x_inputs <- list(
  # input,                       valid?
  list(NULL,                     FALSE),
  list("12",                     FALSE),
  list(factor(c(3, 1)),          FALSE),
  list(list(3, 1),               FALSE),
  list(c(TRUE, FALSE),           FALSE),
  list(1 + 2i,                   FALSE),
  list(-1,                       FALSE),
  list(c(2, -0.5),               FALSE),
  list(Inf,                      FALSE),
  list(c(1, -Inf),               FALSE),
  list(huge,                     FALSE),
  list(NA,                       TRUE),
  list(NaN,                      TRUE),
  list(c(1, NA_integer_),        TRUE),
  list(numeric(0),               TRUE),
  list(0,                        TRUE),
  list(5L,                       TRUE),
  list(c(9, 5, 5, 1, 0),         TRUE),
  list(c(0, 1, 5, 5, 9),         TRUE),
  list(c(1e300, 1e300, 2),       TRUE),
  list(rep(.Machine$double.xmax, 3), TRUE),
  list(c(.Machine$integer.max, 1L), TRUE),
  list(c(5e-324, 0),             TRUE)
)

record_funs <- list(
  h_index = h_index, g_index = g_index, s_statistic = s_statistic,
  rp_1 = function(x) rp_index(x, 1), rp_inf = function(x) rp_index(x, Inf),
  lp_2 = function(x) lp_index(x, 2), lp_inf = function(x) lp_index(x, Inf),
  e_index = e_index, hg_index = hg_index, a_index = a_index, r_index = r_index,
  h2_index = h2_index, i_index = i_index, w_index = w_index, maxprod = maxprod,
  real_h_index = real_h_index, rational_h_index = rational_h_index,
  tapered_h_index = tapered_h_index,
  m_quotient = function(x) m_quotient(x, rep_len(2000, length(x))),
  hc_index = function(x) hc_index(x, rep_len(2000, length(x))),
  awcr = function(x) awcr(x, rep_len(2000, length(x))),
  hi_index = function(x) hi_index(x, rep_len(2, length(x))),
  hi_norm = function(x) hi_norm(x, rep_len(2, length(x))),
  impact = function(x) impact(x),
  impact_by = function(x) impact(x, by = rep_len(1:2, length(x)))
)

test_that("record functions give a value or a clean error for odd x", {
  for (nm in names(record_funs)) for (cs in x_inputs) {
    x <- cs[[1]]
    if (identical(x, huge) && nm %in% c("m_quotient", "hc_index", "awcr", "hi_index",
                                        "hi_norm", "impact_by")) next # would build 2^31 years
    lab <- if (identical(x, huge)) paste0(nm, "(seq_len(2^31))")
           else paste0(nm, "(", deparse(x, width.cutoff = 40L)[1L], ")")
    s_ok <- nm == "s_statistic" && is.numeric(x) && !is.factor(x) &&
      length(x) < 2^31 && all(is.finite(x) | is.na(x))
    if (cs[[2]] || s_ok) {
      res <- record_funs[[nm]](x)
      vals <- unlist(res)
      expect_true(is.numeric(vals) || all(is.na(vals)), label = lab)
      expect_true(all(is.na(vals) | vals >= 0 | nm == "s_statistic"), label = lab)
      expect_false(any(is.nan(vals) & !anyNA(x)), label = lab)
    } else {
      expect_clean_error(record_funs[[nm]](x), "x", lab)
    }
  }
})

test_that("the exponent p gives a clean error for odd values", {
  for (p in list(0, -1, NA, NaN, -Inf, c(1, 2), "2", NULL, TRUE, list(2), 1i)) {
    for (f in list(rp_index, lp_index, impact))
      expect_clean_error(f(c(3, 2, 1), p = p), "p", deparse(p))
  }
  # tiny p: every power rounds to 1, yet the radius is min(n, x_1) = 3
  expect_equal(rp_index(c(3, 2, 1), p = 1e-300), 3)
  expect_equal(rp_index(c(3, 2, 1), p = 1e-6), 3, tolerance = 1e-5)
  expect_true(all(is.finite(lp_index(c(3, 2, 1), p = 40))))
})

test_that("distribution functions give values, NaN or clean errors for odd input", {
  ok_args <- list(q = c(-1, 0, 2, 10, NA, NaN, Inf, -Inf), n = 5, shape = 1, scale = 2)
  for (f in list(phindex, dhindex)) {
    res <- do.call(f, unname(ok_args))
    expect_length(res, 8)
    expect_true(all(is.na(res[5:6])))
    expect_true(all(res[-(5:6)] >= 0 & res[-(5:6)] <= 1))
  }
  expect_identical(qhindex(c(0, 1, NA), 5, 1, 2), c(0, 5, NA))
  odd_params <- list(-1, 0.5, NaN, Inf, -Inf, 0, 1e308)
  for (v in odd_params) for (which in c("n", "shape", "scale")) {
    args <- list(1, n = 5, shape = 1, scale = 2)
    args[[which]] <- v
    for (f in list(dhindex, phindex, qhindex)) {
      res <- suppressWarnings(do.call(f, args))
      expect_length(res, 1)
      expect_true(is.na(res) || (res >= 0 && res <= max(5, args$n)))
    }
  }
  for (bad in list("1", factor(1), list(1), 1i)) {
    expect_clean_error(dhindex(bad, 5, 1, 1), "x", "dhindex x")
    expect_clean_error(phindex(1, bad, 1, 1), "n", "phindex n")
    expect_clean_error(qhindex(0.5, 5, bad, 1), "shape", "qhindex shape")
    expect_clean_error(phindex(1, 5, 1, bad), "scale", "phindex scale")
  }
  expect_clean_error(phindex(huge, 5, 1, 1), "q", "huge q")
  expect_clean_error(rhindex("3", 5, 1, 1), "nn", "rhindex nn")
  expect_clean_error(rhindex(NA, 5, 1, 1), "nn", "rhindex NA")
  expect_warning(expect_true(is.nan(rhindex(1, -1, 1, 1))), "NaNs produced")
})

test_that("extreme finite counts give the values of the definitions", {
  M <- .Machine$double.xmax
  # hand-derived: h-core sums that overflow keep finite square roots
  # (sqrt(3 M) = sqrt(3) sqrt(M)), areas k x_(k) are compared without
  # overflowing, and a value beyond the double range (maxprod = 3 M) is Inf
  cases <- list(
    list(x = rep(M, 3), h = 3, g = 3, a = M, e = sqrt(3) * sqrt(M), r = sqrt(3) * sqrt(M),
         maxprod = Inf, linf = c(3, M), lp2 = c(3, M), rinf = 3, real_h = c(3, 4)),
    list(x = c(1e300, 1e300, 2), h = 2, g = 3, a = 1e300, e = sqrt(2) * 1e150,
         r = sqrt(2) * 1e150, maxprod = 2e300, linf = c(2, 1e300), lp2 = c(2, 1e300),
         rinf = 2, real_h = c(2, 3)),
    list(x = c(1e300, 1e300), h = 2, g = 2, a = 1e300, e = sqrt(2) * 1e150,
         r = sqrt(2) * 1e150, maxprod = 2e300, linf = c(2, 1e300), lp2 = c(2, 1e300),
         rinf = 2, real_h = c(2, 3)),
    list(x = c(.Machine$integer.max, 1L), h = 1, g = 2, a = 2147483647,
         e = sqrt(2147483646), r = sqrt(2147483647), maxprod = 2147483647,
         linf = c(1, 2147483647), lp2 = c(1, 2147483647), rinf = 1, real_h = c(1, 2)),
    list(x = c(5e-324, 0), h = 0, g = 0, a = 0, e = 0, r = 0, maxprod = 5e-324,
         linf = c(1, 5e-324), lp2 = c(1, 5e-324), rinf = 5e-324, real_h = c(0, 1))
  )
  for (cs in cases) {
    x <- cs$x
    lab <- deparse(x)
    expect_identical(h_index(x), cs$h, label = lab)
    expect_identical(g_index(x), cs$g, label = lab)
    expect_equal(a_index(x), cs$a, tolerance = 1e-14, label = lab)
    expect_equal(e_index(x), cs$e, tolerance = 1e-14, label = lab)
    expect_equal(r_index(x), cs$r, tolerance = 1e-14, label = lab)
    expect_equal(maxprod(x), cs$maxprod, tolerance = 1e-14, label = lab)
    expect_equal(unname(lp_index(x, Inf)), cs$linf, tolerance = 1e-14, label = lab)
    expect_equal(unname(lp_index(x, 2)), cs$lp2, tolerance = 1e-14, label = lab)
    expect_equal(rp_index(x, Inf), cs$rinf, tolerance = 1e-14, label = lab)
    rh <- real_h_index(x)
    expect_true(rh >= cs$real_h[1] && rh < cs$real_h[2], label = paste(lab, "real h"))
    # the many-record form gives the same
    tab <- impact(c(x, 3), by = c(rep(1, length(x)), 2),
                  indices = c("h", "g", "a", "e", "r", "maxprod", "linf", "real_h"))
    expect_equal(unlist(tab[1, -1]), c(h = cs$h, g = cs$g, linf_a = cs$linf[1],
                                       linf_b = cs$linf[2], e = cs$e, a = cs$a, r = cs$r,
                                       maxprod = cs$maxprod, real_h = rh)[names(tab)[-1]],
                 tolerance = 1e-14, label = paste(lab, "impact"))
  }
})

test_that("the main error messages read in full", {
  # every message a user meets first, in one place (_snaps/validate.md),
  # with the function it names
  show_error <- function(expr) {
    e <- tryCatch({ expr; NULL }, error = identity)
    cat(if (is.null(e)) "no error" else
          paste0("Error in ", deparse(conditionCall(e)), ": ", conditionMessage(e)), sep = "\n")
  }
  df <- data.frame(TC = c(3, 1), AU = c("A", "B"))
  expect_snapshot({
    show_error(h_index(df))
    show_error(g_index(df["TC"]))
    show_error(h_index(c("3", "10")))
    show_error(h_index(factor(c(3, 1))))
    show_error(rp_index(c(3, -1)))
    show_error(h_index(c(2, Inf)))
    show_error(h_index(1, na.rm = NA))
    show_error(rp_index(1:3, p = 0))
    show_error(lp_index(1:3, p = "2"))
    show_error(i_index(1:3, k = "10"))
    show_error(m_quotient(1:3, years = 1:2))
    show_error(hi_index(1:3, authors = c(1, 0, 2)))
    show_error(impact(c(3, 1, Inf), by = c("u", "v", "v")))
    show_error(impact(1:3, by = 1:2))
    show_error(impact(1:3, indices = "nope"))
    show_error(impact(1:3, indices = "hc"))
    show_error(impact(1:3, counting = "fractional"))
    show_error(impact(df, citations = "tc"))
    show_error(impact(df, by = "AU", years = "PY"))
    show_error(dhindex(1, n = "a", shape = 1, scale = 1))
    show_error(qhindex(0.5, 10, 1, 1, log.p = NA))
    show_error(ppareto_ii(1, "1", 1))
    show_error(rpareto_ii(-1, 1, 1))
    show_error(fit_pareto2(c(1, NA)))
    show_error(gof_pareto2(1))
    show_error(hindex_model(c(1, NA, 3)))
    show_error(hindex_model(1:3, level = 2))
    show_error(plot_record(1:3, show = "zz"))
  })
})


test_that("short records are sorted as sort() sorts them, in every order", {
  # every permutation of seven values with ties, zeros and a fraction: the
  # insertion sort for short records must give what sort() gives
  perms <- function(v) if (length(v) <= 1L) list(v) else
    do.call(c, lapply(seq_along(v), function(i) lapply(perms(v[-i]), function(p) c(v[i], p))))
  v <- c(4, 0, 2.5, 4, 0, 1, 7)
  want <- sort(v, decreasing = TRUE)
  ps <- perms(v)
  expect_length(ps, 5040L)
  for (p in ps) if (!identical(ZARVO:::sort_desc(p), want)) {
    expect_identical(ZARVO:::sort_desc(p), want, label = deparse(p))
    break
  }
  # lengths 0 to 17 on either side of the switch to quicksort, integer and double
  set.seed(24)
  for (n in 0:17) for (k in 1:20) {
    x <- sample(c(0:3, 10L), n, replace = TRUE)
    if (k %% 2) x <- x + 0.5
    expect_identical(ZARVO:::sort_desc(x), sort(x, decreasing = TRUE), label = deparse(x))
  }
})

test_that("the order test of long records looks at every pair of neighbours", {
  # records longer than a block of the test (65536 items), with one fault
  # placed at and around the joins of the blocks and at the ends
  n <- 3 * 65536 + 7
  base <- as.double(rev(seq_len(n)) %/% 3)
  at <- c(1, 2, 65536, 65537, 65538, 131072, 131073, 131074, n - 1, n)
  expect_true(ZARVO:::is_desc(base))
  for (p in at) {
    # the one pair of neighbours out of order: p and the item after it (or
    # before it, at the end)
    lo <- min(p, n - 1)
    swapped <- base
    swapped[lo + 1] <- base[lo] + 1
    expect_false(ZARVO:::is_desc(swapped), label = paste("inversion at", p))
    for (miss in c(NA, NaN)) {
      holed <- base
      holed[p] <- miss
      expect_false(ZARVO:::is_desc(holed), label = paste(miss, "at", p))
    }
  }
  # and what a user sees: the g-index of a record whose largest count sits
  # just after the first join is that of the sorted record
  x <- c(rep(5, 4), rep(0, n - 4))
  x[65538] <- 10
  expect_identical(g_index(x), 5)
  expect_identical(g_index(x), ref_g(c(10, 5, 5, 5, 5)))
  expect_identical(h_index(c(x, NA)), NA_real_)
  expect_identical(g_index(c(x, NA), na.rm = TRUE), 5)
  # a bad count behind the first block is found and named, with or without NA
  y <- base
  y[n - 2] <- -1
  negative <- sprintf("negative citation counts: item %.0f is -1", n - 2)
  expect_error(h_index(y), negative, fixed = TRUE)
  y[1] <- NA
  expect_error(h_index(y), negative, fixed = TRUE)
  y[n] <- Inf
  expect_error(g_index(y, na.rm = TRUE), sprintf("infinite values: item %.0f is Inf", n),
               fixed = TRUE)
})
