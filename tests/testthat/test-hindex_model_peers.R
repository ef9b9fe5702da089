# The peer percentile from its definition, unit by unit.
ref_peer <- function(items, h, ratio, least) {
  vapply(seq_along(items), function(i) {
    j <- setdiff(which(items >= items[i] / ratio & items <= items[i] * ratio), i)
    if (length(j) < least) NA_real_ else 100 * (sum(h[j] < h[i]) + sum(h[j] == h[i]) / 2) / length(j)
  }, 0)
}

test_that("the peer percentile is the mid-rank among units of similar size", {
  # hand-derived: four units of 10 to 12 items, one of 40 without peers
  items <- c(10, 11, 12, 10, 40)
  h <- c(3, 5, 5, 4, 9)
  p <- ZARVO:::peer_percentiles(items, h, 1.5, 2)
  expect_identical(p$peers, c(3, 3, 3, 3, 0))
  # unit 2 (h 5) against h 3, 5, 4: (2 + 1 / 2) / 3
  expect_equal(p$peer_percentile, c(0, 250 / 3, 250 / 3, 100 / 3, NA))
  set.seed(12)
  for (ratio in c(1, 1.5, 3)) {
    items <- sample(c(1:5, 10, 20, 50, 51, 75), 300, TRUE)
    h <- pmin(items, rpois(300, sqrt(items)))
    p <- ZARVO:::peer_percentiles(items, h, ratio, 5)
    expect_equal(p$peer_percentile, ref_peer(items, h, ratio, 5), label = ratio)
  }
})

test_that("a table gives peer columns and counts the units without enough peers", {
  set.seed(5)
  n <- c(rep(20, 30), 200)
  g <- rep(seq_along(n), n)
  x <- floor(rpareto_ii(length(g), 1.5, 5))
  expect_message(tab <- hindex_model(x, by = g, reference = c(shape = 1.5, scale = 5)),
                 "1 of 31 units have fewer than 10 peers")
  expect_identical(tab$peers, c(rep(29, 30), 0))
  expect_true(is.na(tab$peer_percentile[31]) && !anyNA(tab$peer_percentile[1:30]))
  expect_silent(hindex_model(x, by = g, reference = c(shape = 1.5, scale = 5), min_peers = 0 + 1,
                             peer_ratio = 10))
  expect_error(hindex_model(x, by = g, peer_ratio = 0.5), "peer_ratio must be a single number",
               fixed = TRUE)
  expect_error(hindex_model(x, by = g, min_peers = 2.5), "min_peers must be a whole number",
               fixed = TRUE)
})

test_that("on a table of heterogeneous authors the peer percentile is uniform, the model's is not", {
  # each item's exponential rate is its author's Gamma(0.5) part plus its
  # own Gamma(1.5) part: pooled, the counts are exactly Pareto II (shape 2,
  # scale 10), while a quarter of the rates' spread lies between authors.
  # The model percentile, against draws from the pooled items, is too
  # dispersed; the peer percentile, among authors of similar output, is not
  set.seed(2504)
  authors <- 600
  n <- sample(15:40, authors, TRUE)
  g <- rep(seq_len(authors), n)
  x <- floor(rexp(length(g), rgamma(authors, 0.5, rate = 10)[g] +
                               rgamma(length(g), 1.5, rate = 10)))
  tab <- hindex_model(x, by = g)
  margin <- 3 * sqrt(0.05 * 0.95 / authors)
  expect_gt(mean(tab$p_upper <= 0.05), 0.05 + margin)
  top <- mean(tab$peer_percentile >= 95)
  expect_lte(top, 0.05 + margin)
  expect_lte(abs(mean(tab$peer_percentile) - 50), 3)
})
