# The engine's formulas for the indices of years and numbers of authors:
# vector formulas over a layout of records (engine_layout.R), one value per
# record.  `age` and `authors` are aligned with the laid-out items; the
# single-record functions of time_author_indices.R call them too.

# The years from the first item to now (the age of the oldest item); 0 for
# an empty record.
batch_career <- function(lay, age) {
  o <- order(lay$gid, age, decreasing = c(FALSE, TRUE), method = "radix")
  career <- double(lay$m)
  has <- lay$sizes > 0
  career[has] <- age[o][lay$starts[has] + 1L]
  career
}

batch_m_quotient <- function(lay, age) {
  career <- batch_career(lay, age)
  ifelse(lay$sizes > 0, lay$h / career, 0)
}

batch_hc <- function(lay, age) group_h(4 * lay$x / age, lay)

batch_awcr <- function(lay, age, authors = NULL) {
  rate <- lay$x / age
  if (!is.null(authors)) rate <- rate / authors
  group_sum(rate, lay)
}

batch_hi <- function(lay, authors) {
  core_authors <- group_sum(authors * (lay$rank <= lay$h[lay$gid]), lay)
  ifelse(lay$h > 0, lay$h^2 / pmax(core_authors, 1), 0)
}

batch_hi_norm <- function(lay, authors) group_h(lay$x / authors, lay)

# Items with at least k citations per year of their age.
batch_acc <- function(lay, age, k) group_count(lay$x / age >= k, lay)

# Schreiber's hm: with the items ranked by decreasing count (ties by
# increasing number of authors), the effective rank of item j is the sum of
# 1 / authors over the items up to j; hm is the largest effective rank whose
# item has at least that many citations.  The effective ranks grow and the
# counts fall, so the items that pass form a prefix.  The sums are rationals:
# each record's are taken afresh from its first item (record_cumsum()), so
# that they do not depend on what else is laid out beside the record; they
# are compared with a relative margin of 1e-9 and reported to 12
# significant digits.
batch_hm <- function(lay, authors) {
  eff <- record_cumsum(1 / authors, lay)
  pass <- lay$x >= eff * (1 - 1e-9)
  hm <- double(lay$m)
  last <- group_count(pass, lay)
  has <- last > 0
  hm[has] <- signif(eff[lay$starts[has] + last[has]], 12)
  hm
}

# The running sums of w within each record of the layout, begun afresh at
# the record's first item.  Records of up to `long` items are summed one
# rank at a time across all of them at once; a longer record by cumsum() of
# its own.  Which of the two a record takes depends on its size alone, so a
# record gets the same sums in every table.
record_cumsum <- function(w, lay, long = 256L) {
  s <- w
  sizes <- lay$sizes
  starts <- lay$starts
  rec <- which(sizes > 1L & sizes <= long)
  k <- 1L
  while (length(rec)) {
    at <- starts[rec] + k + 1L
    s[at] <- s[at - 1L] + w[at]
    k <- k + 1L
    rec <- rec[sizes[rec] > k]
  }
  for (r in which(sizes > long)) {
    i <- starts[r] + seq_len(sizes[r])
    s[i] <- cumsum(w[i])
  }
  s
}
