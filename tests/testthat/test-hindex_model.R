# The h-index of records against a reference law: the columns of the model,
# many records at once, the calibration of its percentiles.

test_that("the model's columns follow from the distribution of H", {
  ref <- c(shape = 1.2, scale = 4)
  set.seed(8)
  x <- floor(rpareto_ii(25, 1.2, 4))
  m <- hindex_model(x, reference = ref)
  h <- h_index(x)
  mass <- dhindex(0:25, 25, 1.2, 4)
  expect_equal(m$expected, sum((0:25) * mass), tolerance = 1e-12)
  expect_equal(m$p_upper, sum(mass[(0:25) >= h]), tolerance = 1e-12)
  expect_equal(m$percentile, 100 * (sum(mass[(0:25) < h]) + mass[h + 1] / 2), tolerance = 1e-12)
  expect_identical(m$interval, qhindex(c(0.025, 0.975), 25, 1.2, 4))
  expect_false(m$self)
  expect_identical(coef(m), c(shape = 1.2, scale = 4))
  # short records, which have no fit of their own, are compared with the reference
  for (r in list(c(5, 1), c(3, 2, 1), 0)) {
    mr <- hindex_model(r, reference = ref)
    expect_true(mr$percentile > 0 && mr$percentile < 100)
  }
  expect_error(hindex_model(c(5, 1)), "give the law of a reference population", fixed = TRUE)
  expect_error(hindex_model(x, reference = c(1, -1)), "reference must be a fit", fixed = TRUE)
  expect_error(hindex_model(x, reference = c(shape = 1, size = 2)), "named c(shape = , scale = )",
               fixed = TRUE)
})

test_that("many records at once equal one at a time, the reference by default pooled", {
  set.seed(9)
  n <- sample(c(1:40, 300), 60, TRUE)
  x <- floor(rpareto_ii(sum(n), 1.3, 5))
  g <- rep(sprintf("r%02d", seq_along(n)), n)
  fit <- fit_pareto2(x)
  expect_message(tab <- hindex_model(x, by = list(who = g)), "units have fewer than 10 peers")
  expect_identical(attr(tab, "reference"), coef(fit))
  cols <- c("items", "h", "expected", "lower", "upper", "p_upper", "percentile", "p_upper_low",
            "p_upper_high", "percentile_low", "percentile_high")
  expect_named(tab, c("who", cols, "peers", "peer_percentile"))
  for (i in c(1, 17, 60)) {
    m <- hindex_model(x[g == tab$who[i]], reference = fit)
    expect_equal(unlist(tab[i, cols]), unlist(as.data.frame(m)[cols]), tolerance = 1e-12)
  }
  # a bibliographic table: the reference is the law of its items, each once
  tab2 <- hindex_model(biblio, by = "AU")
  expect_identical(attr(tab2, "reference"), coef(fit_pareto2(biblio$TC)))
  imp <- impact(biblio, by = "AU", indices = c("items", "h"))
  expect_identical(tab2[c("AU", "items", "h")], as.data.frame(imp))
})

test_that("percentiles of records drawn from the reference law are close to uniform", {
  set.seed(10)
  k <- 1.4; s <- 6
  n <- sample(20:120, 3000, TRUE)
  x <- floor(rpareto_ii(sum(n), k, s))
  g <- rep(seq_along(n), n)
  tab <- hindex_model(x, by = g, reference = c(shape = k, scale = s))
  pc <- tab$percentile / 100
  # mid-distribution percentiles of a discrete law: mean 1/2, quartiles near
  # their place (a lenient bound for the lumps of the discrete law)
  expect_equal(mean(pc), 0.5, tolerance = 0.03)
  expect_equal(unname(quantile(pc, c(0.25, 0.5, 0.75))), c(0.25, 0.5, 0.75), tolerance = 0.1)
  # a valid p-value rejects at most at its level, up to Monte Carlo error
  for (level in c(0.01, 0.05, 0.1))
    expect_lte(mean(tab$p_upper <= level), level + 3 * sqrt(level * (1 - level) / nrow(tab)))
})

test_that("the fit and the model draw without warnings", {
  set.seed(14)
  whole <- fit_pareto2(floor(rpareto_ii(300, 1.3, 5)))
  values <- fit_pareto2(rpareto_ii(200, 2, 3))
  m <- hindex_model(floor(rpareto_ii(30, 1.3, 5)), reference = whole)
  path <- tempfile(fileext = ".png")
  grDevices::png(path)
  on.exit({ grDevices::dev.off(); unlink(path) })
  expect_silent(root <- plot(whole))
  expect_equal(sum(root$observed), 300)
  expect_silent(qq <- plot(values))
  expect_identical(qq$observed, sort(values$data$value))
  expect_silent(d <- plot(m))
  expect_true(m$observed %in% d$h)
  expect_error(plot_hindex(30), "give shape and scale, or a model", fixed = TRUE)
})

test_that("many records at once stop on missing counts and on no items", {
  M <- data.frame(AU = c("A", "A", "B"), TC = c(3, NA, 1))
  cases <- list(
    list(list(M, reference = c(2, 10)), 'citations holds missing counts (row 2 of column "TC")'),
    list(list(M[0, ], reference = c(2, 10)), "x has no rows"),
    list(list(c(3, NA, 1), by = c(1, 1, 2), reference = c(2, 10)), "x holds missing counts"),
    list(list(numeric(0), by = character(0), reference = c(2, 10)), "x holds no counts")
  )
  for (cs in cases) expect_error(do.call(hindex_model, cs[[1]]), cs[[2]], fixed = TRUE,
                                 class = "zarvo_error")
  # with na.rm = TRUE the missing count is dropped
  expect_message(tab <- hindex_model(M, reference = c(2, 10), na.rm = TRUE),
                 "2 of 2 units have fewer than 10 peers")
  expect_identical(tab$items, c(1, 1))
})

test_that("hindex_model's interval holds the observed h of most simulated records", {
  set.seed(11)
  inside <- vapply(seq_len(60), function(i) {
    x <- floor(rpareto_ii(80, 1.5, 6))
    m <- hindex_model(x)
    m$observed >= m$interval[1] && m$observed <= m$interval[2]
  }, logical(1))
  expect_gt(mean(inside), 0.8)
  m <- hindex_model(floor(rpareto_ii(100, 2, 10)))
  expect_true(m$p_upper > 0 && m$p_upper <= 1)
  expect_equal(m$expected, sum((0:100) * dhindex(0:100, 100, coef(m$fit)[1], coef(m$fit)[2])))
  expect_output(print(m), "observed h")
})

test_that("the model of a table reads its counts through the same cleaning as impact()", {
  # counts as a Scopus CSV read as text holds them: numbers as text, a blank
  # for an uncited item; the fit and the table must see 3, 0, 10, 2, 1000, 4
  raw <- data.frame(AU = c("A;B", "B", "C", "A", "C", "B"), WC = "X",
                    TC = c("3", "", "10", "2", "1,000", "4"))
  names(raw)[3] <- "Cited by"
  num <- raw
  num$`Cited by` <- c(3, 0, 10, 2, 1000, 4)
  for (args in list(list(reference = c(shape = 1.5, scale = 4)), list(strata = "WC", min_stratum = 2))) {
    got <- suppressMessages(do.call(hindex_model, c(list(raw, by = "AU", citations = "Cited by"), args)))
    want <- suppressMessages(do.call(hindex_model, c(list(num, by = "AU", citations = "Cited by"), args)))
    expect_identical(got, want)
  }
  said <- capture_messages(hindex_model(raw, by = "AU", citations = "Cited by",
                                        reference = c(2, 10)))
  expect_match(said, "empty citation counts taken as 0", all = FALSE, fixed = TRUE)
})
