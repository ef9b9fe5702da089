# The engine's formula for the g-index over a layout of records
# (engine_layout.R); the h-index of every record is part of the layout.

# The g-index of every record of a layout at once.  D_j = S_j - j^2, with S_j
# the sum of the j largest counts, has non-increasing increments x_(j) -
# (2j - 1), so {j : S_j >= j^2} is a prefix of each record and its length
# is g (the native routine's rule, floor(S_j) >= j^2, is the same test).
# The sums are differences of one running sum over the layout: exact for
# whole counts whose total stays below 2^53.  Otherwise a record with a
# near tie, where rounding might decide the test, is handed to the native
# routine, so that every record gets the routine's own value.
batch_g <- function(lay) {
  x <- lay$x
  if (!length(x)) return(double(lay$m))
  cs <- cumsum(x)
  # the running sum before each record, from its first item
  first <- lay$starts + 1L
  before <- cs[first] - x[first]
  s <- cs - before[lay$gid]
  sq <- lay$rank^2 # a double: exact for ranks below 2^26
  g <- group_count(s >= sq, lay)
  exact <- isTRUE(lay$whole) && cs[length(cs)] < 2^53
  if (!exact) {
    # sums beyond the double range give NaN here, in their record and in
    # every record after it, and those go native too
    far <- abs(s - sq) > 1e-10 * (cs + sq)
    near <- which(is.na(far) | !far)
    for (i in unique(lay$gid[near])) {
      r <- x[lay$starts[i] + seq_len(lay$sizes[i])]
      g[i] <- .C(C_index_g, r, length(r), out = double(1L), NAOK = TRUE)$out
    }
  }
  g
}
