# The engine's formulas for the established Hirsch-type indices: vector
# formulas over a layout of records (engine_layout.R), one value per record.
# The single-record functions of established_indices.R call them too.

# Sum of the citations of the h-core, the h most cited items; computed once
# per layout and kept in it.
core_sum <- function(lay) {
  if (!is.null(lay$core)) return(lay$core)
  group_sum(lay$x * (lay$rank <= lay$h[lay$gid]), lay, isTRUE(lay$whole))
}

# The h-core sum of the records whose sum overflows, as a multiple of the
# record's largest count: sum(x_j / x_1) over the core, and x_1.
core_scaled <- function(lay, which) {
  top <- lay$x[lay$starts + 1L]
  inside <- lay$gid %in% which & lay$rank <= lay$h[lay$gid]
  scaled <- group_sum(ifelse(inside, lay$x / top[lay$gid], 0), lay)
  list(sum = scaled[which], top = top[which])
}

# e, a and r from the h-core sum; where that sum overflows (counts near the
# largest double), f gives them from its scaled form, in which nothing does.
from_core <- function(lay, out, f) {
  big <- which(!is.finite(core_sum(lay)))
  if (length(big)) {
    cs <- core_scaled(lay, big)
    out[big] <- f(cs$sum, cs$top, lay$h[big])
  }
  out
}

batch_e <- function(lay) {
  from_core(lay, sqrt(pmax(core_sum(lay) - lay$h^2, 0)),
            function(sum, top, h) sqrt(top) * sqrt(pmax(sum - h^2 / top, 0)))
}

batch_a <- function(lay) {
  from_core(lay, ifelse(lay$h > 0, core_sum(lay) / pmax(lay$h, 1), 0),
            function(sum, top, h) sum / h * top)
}

batch_r <- function(lay) {
  from_core(lay, sqrt(core_sum(lay)), function(sum, top, h) sqrt(sum) * sqrt(top))
}

batch_h2 <- function(lay) group_count(lay$x >= lay$rank^2, lay)

batch_i <- function(lay, k) group_count(lay$x >= k, lay)

batch_w <- function(lay) group_count(lay$x >= 10 * lay$rank, lay)

batch_real_h <- function(lay) {
  h <- lay$h
  xh <- at_rank(lay, h)
  xh1 <- at_rank(lay, h + 1)
  xh1[is.na(xh1)] <- 0 # h = n: the record goes on with an uncited item
  # ((h + 1) x_h - h x_{h + 1}) / (1 + x_h - x_{h + 1}), written as h plus a
  # fraction below 1 (x_{h + 1} < h + 1), so that no product overflows; where
  # the fraction rounds up to 1, the largest double below h + 1
  out <- h + (xh - h) / (1 + xh - xh1)
  up <- which(h > 0 & out >= h + 1)
  out[up] <- (h[up] + 1) * (1 - .Machine$double.eps / 2)
  out[h == 0] <- 0
  out
}

batch_rational_h <- function(lay) {
  h <- lay$h
  hi <- h[lay$gid]
  # citations the first h + 1 items still lack to reach h + 1 each; an item
  # h + 1 that does not exist lacks all of them
  near <- which(lay$rank <= hi + 1)
  lack <- group_sum(replace(double(length(lay$x)), near, pmax(hi[near] + 1 - lay$x[near], 0)),
                    lay, isTRUE(lay$whole))
  lack <- lack + (h + 1) * (lay$sizes < h + 1)
  h + 1 - lack / (2 * h + 1)
}

batch_tapered <- function(lay) group_sum(tapered_scores(lay$x, lay$rank), lay)

# The tapered scores of items with counts x at ranks j.  The item of rank j
# with c citations: its i-th citation scores 1 / (2 max(i, j) - 1), so the
# item scores min(c, j) / (2j - 1) + sum_{i = j + 1}^{c} 1 / (2i - 1), and
# sum_{i = 1}^{m} 1 / (2i - 1) = (digamma(m + 1/2) - digamma(1/2)) / 2
tapered_scores <- function(x, j) {
  cc <- floor(x)
  beyond <- which(cc > j)
  low <- cc # min(c, j), without the cost of pmin() on short records
  low[beyond] <- j[beyond]
  score <- low / (2 * j - 1)
  if (length(beyond))
    score[beyond] <- score[beyond] + (digamma(cc[beyond] + 0.5) - digamma(j[beyond] + 0.5)) / 2
  score
}
