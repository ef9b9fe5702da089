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
  tried <- 0
  for (nm in names(record_funs)) for (cs in x_inputs) {
    x <- cs[[1]]
    if (identical(x, huge) && nm %in% c("m_quotient", "hc_index", "awcr", "hi_index",
                                        "hi_norm", "impact_by")) next # would build 2^31 years
    lab <- if (identical(x, huge)) paste0(nm, "(seq_len(2^31))")
           else paste0(nm, "(", deparse(x, width.cutoff = 40L)[1L], ")")
    tried <- tried + 1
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
  expect_gt(tried, 500)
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
