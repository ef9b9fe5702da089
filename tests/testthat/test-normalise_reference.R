# Field normalisation: item scores against reference sets and the unit
# columns of impact(), on a table small enough to derive by hand, against a
# plain-R reference written from the definitions, and by the identities
# that the definitions imply.

# Seven items in two fields; item 7 is in both (weight 1/2 in each).
hand_table <- function() {
  data.frame(AU = c("A", "A;B", "B", "C", "A", "C", "B"),
             WC = c("MATH", "MATH", "MATH", "MATH", "BIO", "BIO", "BIO;MATH"),
             PY = 2020, TC = c(1, 3, 3, 8, 20, 40, 10))
}

test_that("item scores of a small table equal the hand-derived values", {
  # MATH holds items 1-4 (weight 1) and item 7 (weight 1/2): W = 4.5,
  #   sum w c = 1 + 3 + 3 + 8 + 10/2 = 20, e = 20 / 4.5 = 40/9.
  # BIO holds items 5, 6 and item 7 (1/2): W = 2.5, sum w c = 65, e = 26.
  # ncs of item 7 = (10 / (40/9) + 10 / 26) / 2 = 9/8 + 5/26; its expected
  #   citations = 10 / ncs, the harmonic mean of 40/9 and 26.
  # Percentiles 100 (B + T/2) / W: MATH 1 -> 0.5/4.5, 3 -> 2/4.5 (tied
  #   pair), 8 -> 3.5/4.5, 10 -> 4.25/4.5; BIO 10 -> 0.25/2.5, 20 -> 1/2.5,
  #   40 -> 2/2.5; item 7 the mean of 4.25/4.5 and 0.25/2.5.
  # Top 10 %: MATH pi W = 0.45, item 7 (A = 0, T = 1/2) has 0.45 / 0.5 =
  #   0.9; BIO pi W = 0.25, item 6 (A = 0, T = 1) has 0.25; item 7 mean(0.9, 0).
  # Top 1 %: MATH 0.045 / 0.5 = 0.09 for item 7; BIO 0.025 for item 6.
  # Top 50 %: MATH pi W = 2.25: item 7 and item 4 whole (A = 0, 0.5), the
  #   tied pair at 3 shares (2.25 - 1.5) / 2 = 0.375 each; BIO pi W = 1.25:
  #   item 6 whole, item 5 (A = 1) 0.25; item 7 mean(1, 0).
  M <- hand_table()
  got <- item_scores(M, normalise = c("WC", "PY"), min_reference = 1)
  ncs7 <- 9 / 8 + 5 / 26
  want <- data.frame(
    citations = M$TC,
    expected = c(40 / 9, 40 / 9, 40 / 9, 40 / 9, 26, 26, 10 / ncs7),
    ncs = c(9 / 40, 27 / 40, 27 / 40, 72 / 40, 20 / 26, 40 / 26, ncs7),
    percentile = 100 * c(0.5 / 4.5, 2 / 4.5, 2 / 4.5, 3.5 / 4.5, 1 / 2.5, 2 / 2.5,
                         (4.25 / 4.5 + 0.25 / 2.5) / 2),
    top1 = c(0, 0, 0, 0, 0, 0.025, 0.09 / 2),
    top10 = c(0, 0, 0, 0, 0, 0.25, 0.9 / 2),
    top50 = c(0, 0.375, 0.375, 1, 0.25, 1, 1 / 2),
    reference_size = c(4.5, 4.5, 4.5, 4.5, 2.5, 2.5, 2.5))
  expect_equal(got, want, tolerance = 1e-14)
})

test_that("unit columns of a small table equal the hand-derived values", {
  M <- hand_table()
  ncs <- c(9 / 40, 27 / 40, 27 / 40, 72 / 40, 20 / 26, 40 / 26, 9 / 8 + 5 / 26)
  pct <- 100 * c(0.5 / 4.5, 2 / 4.5, 2 / 4.5, 3.5 / 4.5, 1 / 2.5, 2 / 2.5,
                 (4.25 / 4.5 + 0.25 / 2.5) / 2)
  t1 <- c(0, 0, 0, 0, 0, 0.025, 0.045)
  t10 <- c(0, 0, 0, 0, 0, 0.25, 0.45)
  t50 <- c(0, 0.375, 0.375, 1, 0.25, 1, 0.5)
  # A: items 1, 2, 5; B: items 2, 3, 7; C: items 4, 6.  Full counting sums
  # each item once; fractional counting weighs item 2 (two authors) 1/2 for
  # A and for B, and divides by the unit's summed weights (2.5, 2.5, 2).
  members <- list(A = c(1, 2, 5), B = c(2, 3, 7), C = c(4, 6))
  weights <- list(full = list(A = c(1, 1, 1), B = c(1, 1, 1), C = c(1, 1)),
                  fractional = list(A = c(1, 0.5, 1), B = c(0.5, 1, 1), C = c(1, 1)))
  for (counting in names(weights)) {
    wt <- weights[[counting]]
    s <- function(v) unname(mapply(function(i, w) sum(w * v[i]), members, wt))
    tot <- vapply(wt, sum, 0)
    want <- data.frame(AU = c("A", "B", "C"), items = unname(tot),
                       tncs = s(ncs), mncs = s(ncs) / unname(tot),
                       p_top1 = s(t1), p_top10 = s(t10), p_top50 = s(t50),
                       pp_top1 = s(t1) / unname(tot), pp_top10 = s(t10) / unname(tot),
                       pp_top50 = s(t50) / unname(tot),
                       mean_percentile = s(pct) / unname(tot))
    got <- impact(M, normalise = c("WC", "PY"), min_reference = 1, indices = "items",
                  counting = counting)
    expect_equal(got, want, tolerance = 1e-13, label = counting)
  }
  # the fractional values, written out: A = (9/40 + 27/80 + 10/13) / 2.5
  frac <- impact(M, normalise = "WC", min_reference = 1, indices = "items",
                 counting = "fractional")
  expect_equal(frac$mncs[1], (9 / 40 + 27 / 80 + 10 / 13) / 2.5, tolerance = 1e-14)
  expect_equal(frac$pp_top50[2], (0.375 / 2 + 0.375 + 0.5) / 2.5, tolerance = 1e-14)
})

# Scores from the definitions, one item and one reference set at a time.
reference_scores_by_definition <- function(M, cols, ref = M, sep = ";", min_ref = 1) {
  split_cell <- function(v) {
    e <- trimws(strsplit(as.character(v), sep, fixed = TRUE)[[1L]])
    unique(e[!is.na(e) & e != ""])
  }
  # the (set, weight) pairs of one row
  sets_of <- function(d, i) {
    combos <- expand.grid(lapply(cols, function(b) split_cell(d[[b]][i])),
                          stringsAsFactors = FALSE)
    if (!nrow(combos)) return(list(key = character(0), w = numeric(0)))
    list(key = do.call(paste, c(unname(as.list(combos)), sep = "\r")),
         w = rep(1 / nrow(combos), nrow(combos)))
  }
  rk <- character(0); rw <- numeric(0); rc <- numeric(0)
  for (i in seq_len(nrow(ref))) {
    if (is.na(ref$TC[i])) next
    s <- sets_of(ref, i)
    rk <- c(rk, s$key); rw <- c(rw, s$w); rc <- c(rc, rep(ref$TC[i], length(s$w)))
  }
  out <- matrix(NA_real_, nrow(M), 6L,
                dimnames = list(NULL, c("ncs", "percentile", "top1", "top10", "top50", "inv_e")))
  for (i in seq_len(nrow(M))) {
    s <- sets_of(M, i)
    c0 <- M$TC[i]
    if (!length(s$w) || is.na(c0)) next
    per <- sapply(seq_along(s$key), function(j) {
      inset <- rk == s$key[j]
      w <- rw[inset]; cc <- rc[inset]; W <- sum(w)
      if (W < min_ref || W == 0) return(rep(NA_real_, 5L))
      e <- sum(w * cc) / W
      A <- sum(w[cc > c0]); T <- sum(w[cc == c0]); B <- sum(w[cc < c0])
      share <- function(p) if (T > 0) min(1, max(0, (p * W - A) / T)) else as.numeric(A < p * W)
      c(1 / e, 100 * (B + T / 2) / W, share(0.01), share(0.1), share(0.5))
    })
    m <- as.vector(per %*% s$w) / sum(s$w)
    out[i, ] <- c(c0 * m[1L], m[2:5], m[1L])
  }
  out
}

test_that("item scores agree with the definitions on random multi-field tables", {
  set.seed(26)
  fields <- c("MATH", "BIO", "CHEM", "PHYS")
  for (rep in 1:3) {
    n <- 120
    M <- data.frame(
      WC = vapply(seq_len(n), function(i) paste(sample(fields, sample(1:3, 1, prob = c(6, 3, 1))),
                                               collapse = "; "), ""),
      PY = sample(2018:2020, n, TRUE),
      DT = sample(c("ARTICLE", "REVIEW"), n, TRUE, prob = c(4, 1)),
      TC = floor(rpareto_ii(n, shape = 1.5, scale = 5)))
    M$TC[sample(n, 3)] <- NA
    want <- reference_scores_by_definition(M, c("WC", "PY", "DT"), min_ref = 3)
    got <- suppressMessages(item_scores(M, normalise = c("WC", "PY", "DT"), min_reference = 3))
    for (nm in c("ncs", "percentile", "top1", "top10", "top50"))
      expect_equal(got[[nm]], unname(want[, nm]), tolerance = 1e-12, label = nm)
    expect_equal(got$expected, 1 / unname(want[, "inv_e"]), tolerance = 1e-12)
  }
  # against a larger reference table, which need not hold the items scored
  big <- data.frame(WC = sample(fields, 300, TRUE), PY = 2020,
                    TC = floor(rpareto_ii(300, shape = 1.2, scale = 4)))
  M <- data.frame(WC = c("MATH", "BIO;CHEM", "PHYS", "NONE"), PY = 2020,
                  TC = c(big$TC[1], 3.5, 0, 4))
  want <- reference_scores_by_definition(M, c("WC", "PY"), ref = big)
  expect_message(got <- item_scores(M, normalise = c("WC", "PY"), reference_table = big,
                                    min_reference = 1),
                 "1 in reference sets of fewer than 1 items", fixed = TRUE)
  for (nm in c("ncs", "percentile", "top1", "top10", "top50"))
    expect_equal(got[[nm]], unname(want[, nm]), tolerance = 1e-12, label = nm)
})

test_that("shares of every reference set add to exactly 1 %, 10 % and 50 %", {
  set.seed(7)
  n <- 2000
  # many ties: small counts, and sets of a few dozen items
  M <- data.frame(WC = paste0("F", sample(1:20, n, TRUE)),
                  PY = sample(2010:2012, n, TRUE),
                  TC = rpois(n, 2))
  sc <- item_scores(M, normalise = c("WC", "PY"))
  set <- interaction(M$WC, M$PY, drop = TRUE)
  size <- as.vector(table(set))
  classes <- c(top1 = 0.01, top10 = 0.10, top50 = 0.50)
  for (nm in names(classes)) {
    p <- classes[[nm]]
    expect_equal(as.vector(tapply(sc[[nm]], set, sum)), p * size, tolerance = 1e-12)
  }
  expect_equal(as.vector(tapply(sc$percentile, set, mean)), rep(50, nlevels(set)),
               tolerance = 1e-12)
  expect_equal(as.vector(tapply(sc$ncs, set, mean)), rep(1, nlevels(set)), tolerance = 1e-12)
  # with fractional assignment the identities hold for the table as a whole
  M$WC[1:300] <- paste(M$WC[1:300], M$WC[301:600], sep = ";")
  sc <- item_scores(M, normalise = c("WC", "PY"))
  expect_equal(sum(sc$top10), 0.1 * n, tolerance = 1e-12)
  expect_equal(mean(sc$ncs), 1, tolerance = 1e-12)
  expect_equal(mean(sc$percentile), 50, tolerance = 1e-12)
})

test_that("items without a reference set are counted, and units without them are NA", {
  M <- data.frame(AU = c("A", "A", "B", "C", "C"),
                  WC = c("MATH", "MATH", "BIO", NA, " "),
                  TC = c(1, NA, 5, 2, 2))
  expect_message(sc <- item_scores(M, normalise = "WC", min_reference = 2),
                 paste("items without scores: 1 without a citation count; 2 without a value",
                       "of WC; 2 in reference sets of fewer than 2 items (min_reference)"),
                 fixed = TRUE)
  expect_identical(is.na(sc$ncs), c(TRUE, TRUE, TRUE, TRUE, TRUE))
  expect_message(sc <- item_scores(M, normalise = "WC", min_reference = 1), "2 without a value")
  expect_equal(sc$ncs, c(1, NA, 1, NA, NA))
  # a set without citations: percentiles and classes, but no ncs
  Z <- data.frame(AU = c("A", "B"), WC = "X", TC = c(0, 0))
  expect_message(sc <- item_scores(Z, normalise = "WC", min_reference = 1),
                 "2 with an ncs of NA: their reference set has no citations", fixed = TRUE)
  expect_equal(sc$percentile, c(50, 50))
  expect_equal(sc$top10, c(0.1, 0.1))
  expect_message(tab <- impact(Z, normalise = "WC", min_reference = 1, indices = "items"))
  expect_identical(tab$mncs, c(NA_real_, NA_real_))
  expect_equal(tab$pp_top10, c(0.1, 0.1))
  # the default minimum leaves every set of this table out
  expect_message(tab <- impact(hand_table(), normalise = "WC", indices = "h"),
                 "7 in reference sets of fewer than 10 items")
  expect_true(all(is.na(tab$mncs)))
})

test_that("normalise and its companions are checked", {
  M <- hand_table()
  cases <- list(
    list(quote(item_scores(M, normalise = "FIELD")),
         'normalise names the column "FIELD", which the table does not have'),
    list(quote(item_scores(M, normalise = 3)), "normalise must name the columns"),
    list(quote(item_scores(M$TC, normalise = "WC")), "x must be a data frame"),
    list(quote(item_scores(M, normalise = "WC", min_reference = -1)),
         "min_reference must be a single non-negative number"),
    list(quote(item_scores(M, normalise = "WC", reference_table = 1:3)),
         "reference_table must be a data frame with the columns \"WC\", \"TC\""),
    list(quote(item_scores(M, normalise = "WC", reference_table = M[c("WC")])),
         'reference_table names the column "TC", which the table does not have'),
    list(quote(impact(M$TC, normalise = "WC")), "normalise needs a bibliographic table"))
  for (cs in cases) expect_error(eval(cs[[1L]]), cs[[2L]], fixed = TRUE, class = "zarvo_error")
})
