# The empirical percentile of each unit's h-index among its peers: the
# other units of the same table whose numbers of items lie within a factor
# `ratio` of its own (items between n / ratio and n * ratio).  Units with
# fewer than `least` peers get NA.  The percentile is the mid-rank one,
# 100 (#{peers with lower h} + #{peers with equal h} / 2) / #{peers}, which
# is the model percentile's definition with the peers' h-indices in place
# of the law.
#
# Units are grouped by their number of items: all units with the same
# number share one set of peers, whose h-indices are sorted once.
peer_percentiles <- function(items, h, ratio, least) {
  m <- length(items)
  out <- list(peers = rep(NA_real_, m), peer_percentile = rep(NA_real_, m))
  ok <- which(!is.na(items) & !is.na(h) & items > 0)
  if (!length(ok)) return(out)
  it <- items[ok]; hh <- h[ok]
  o <- order(it)
  it_sorted <- it[o]
  for (u in unique(it_sorted)) {
    lo <- findInterval(u / ratio * (1 - 1e-12), it_sorted) + 1L
    hi <- findInterval(u * ratio * (1 + 1e-12), it_sorted)
    hs <- sort(hh[o[seq.int(lo, hi)]])
    mine <- which(it == u)
    x <- hh[mine]
    below <- findInterval(x, hs, left.open = TRUE)
    equal <- findInterval(x, hs) - below - 1L # the unit itself left out
    n_peers <- length(hs) - 1L
    out$peers[ok[mine]] <- n_peers
    if (n_peers >= least)
      out$peer_percentile[ok[mine]] <- 100 * (below + equal / 2) / n_peers
  }
  out
}

# The peer columns of a model table, with a message that counts the units
# left without a peer percentile and why.
peer_columns <- function(items, h, ratio, least) {
  p <- peer_percentiles(items, h, ratio, least)
  few <- sum(!is.na(h) & is.na(p$peer_percentile))
  if (few)
    message(sprintf(paste("hindex_model(): %d of %d units have fewer than %d peers (other",
                          "units with %.3g to %.3g times their items): their peer_percentile",
                          "is NA"), few, sum(!is.na(h)), least, 1 / ratio, ratio))
  p
}

check_peers <- function(ratio, least, call = parent.frame()) {
  check_number(ratio, "peer_ratio", paste("a single number of at least 1 (peers have between",
                                           "1 / peer_ratio and peer_ratio times a unit's items)"),
               function(v) is.finite(v) && v >= 1, call = call)
  check_number(least, "min_peers", "a whole number of at least 1", function(v) is_whole(v) && v >= 1,
               call = call)
}
