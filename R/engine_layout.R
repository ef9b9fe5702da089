# Records laid out one after another.  A layout `lay` holds: x (the counts
# of all records, each record sorted in non-increasing order), gid (the
# record of each item), rank (the item's rank within its record, from 1),
# starts (the offset of each record), sizes (its number of items), m (the
# number of records) and h (the h-indices).  The per-family formulas of the
# engine (engine_step.R, engine_geometric.R, engine_established.R,
# engine_time_author.R: the functions batch_*()) read it and return one
# value per record.

# A layout of counts x already sorted within records by gid (1..m).
make_layout <- function(x, gid, m) {
  sizes <- tabulate(gid, nbins = m)
  ends <- cumsum(sizes)
  starts <- ends - sizes
  lay <- list(x = x, gid = gid, rank = seq_along(x) - starts[gid],
              starts = starts, sizes = sizes, m = m)
  # x_(j) >= j holds on a prefix of each sorted record, whose length is h:
  # the comparison of the h-search, made for every item at once
  lay$h <- group_count(x >= lay$rank, lay)
  lay
}

# Layout of a single prepared record.
single_layout <- function(x, h = NULL) {
  n <- length(x)
  if (is.null(h)) h <- .C(C_index_h_log, x, n, out = double(1L), NAOK = TRUE)$out
  list(x = x, gid = rep.int(1L, n), rank = seq_len(n), starts = 0L,
       sizes = n, m = 1L, h = h)
}

# The layout of the items `keep` of `lay` (the order within records stays).
sub_layout <- function(lay, keep) {
  if (all(keep)) return(lay)
  make_layout(lay$x[keep], lay$gid[keep], lay$m)
}

# The grouping vectors given by `by`: NULL (one record), a vector or factor,
# or a list of them or a data frame (one record per combination that
# occurs).  Returns the checked vectors, named after the names of `by`
# ("group" for a single unnamed vector, "group1", ... in an unnamed list).
grouping_columns <- function(by, n, call = parent.frame()) {
  if (is.null(by)) return(NULL)
  if (length(dim(by)) > 1L && !is.data.frame(by))
    stop_arg("by must be a vector, a factor, a list of them or a data frame, ",
             "not a matrix: convert it with as.data.frame()", call = call)
  cols <- if (is.data.frame(by) || is.list(by) && !is.object(by)) as.list(by) else list(by)
  if (!length(cols)) stop_arg("by must hold at least one grouping vector", call = call)
  nm <- names(cols)
  if (is.null(nm)) nm <- character(length(cols))
  unnamed <- is.na(nm) | nm == ""
  nm[unnamed] <- if (length(cols) == 1L) "group" else paste0("group", which(unnamed))
  for (j in seq_along(cols)) {
    v <- cols[[j]]
    what <- if (length(cols) == 1L && !is.list(by)) "by" else sprintf("by[[%d]]", j)
    if (!(is.atomic(v) || is.factor(v)) || length(dim(v)) > 1L)
      stop_arg(what, " must be a vector or a factor", call = call)
    if (length(v) != n) stop_arg(what, " must have the same length as x", call = call)
  }
  names(cols) <- nm
  cols
}

# One ordering of the items by record and decreasing count, ties by
# increasing number of authors (when given): one radix sort on the grouping
# vectors and the counts.  Records sort as order(method = "radix") sorts
# their values (factors by their levels, character strings in the C locale,
# several vectors one after another); a missing value is a group of its own
# and sorts last, and so does a missing count within its record.  Returns
# the order `o`, the record of each item in that order (`gid`, 1..m), `m`
# and the grouping values of each record (`labels`, a data frame).
order_items <- function(cols, x, authors = NULL, call = parent.frame()) {
  n <- length(x)
  keys <- c(unname(cols), list(x), if (!is.null(authors)) list(authors))
  decreasing <- c(rep(FALSE, length(cols)), TRUE, if (!is.null(authors)) FALSE)
  o <- tryCatch(do.call(order, c(keys, list(decreasing = decreasing, method = "radix"))),
                error = function(e) unreadable_text(cols, e, call = call))
  if (!length(cols)) return(list(o = o, gid = rep.int(1L, n), m = 1L, labels = NULL))
  if (!n) {
    labels <- as.data.frame(lapply(cols, function(v) v[0L]), stringsAsFactors = FALSE,
                            optional = TRUE)
    return(list(o = o, gid = integer(0), m = 0L, labels = labels))
  }
  # a record starts where any grouping value differs from the item before;
  # compared in blocks, so that the temporaries stay small
  new <- logical(n)
  new[1L] <- TRUE
  block <- 2^20
  if (n > 1L) for (v in cols) {
    s <- v[o]
    if (is.factor(s)) s <- as.integer(s)
    for (from in seq(1, n - 1, by = block)) {
      i <- seq.int(from, min(n - 1, from + block - 1))
      d <- s[i + 1L] != s[i]
      if (anyNA(d)) {
        na <- is.na(s[i])
        d[is.na(d)] <- (is.na(s[i + 1L]) != na)[is.na(d)]
      }
      new[i + 1L] <- new[i + 1L] | d
    }
    rm(s)
  }
  gid <- cumsum(new)
  first <- o[new]
  labels <- as.data.frame(lapply(cols, function(v) v[first]),
                          stringsAsFactors = FALSE, optional = TRUE)
  names(labels) <- names(cols)
  list(o = o, gid = gid, m = length(first), labels = labels)
}

# A description of item i's record for error messages.
group_where <- function(cols) {
  if (is.null(cols)) return(NULL)
  function(i) {
    vals <- vapply(cols, function(v) format(v[i]), "")
    sprintf(" (%s)", paste(names(cols), "=", encodeString(vals, quote = "\""),
                           collapse = ", "))
  }
}

# Sum of v over each record.  Whole numbers (below 2^53 in all) are summed
# exactly by differences of one running sum over the laid-out records;
# anything else by rowsum().
group_sum <- function(v, lay, whole = FALSE) {
  out <- double(lay$m)
  if (!length(v)) return(out)
  if (whole && !anyNA(v)) {
    cs <- cumsum(c(0, v))
    if (cs[length(cs)] < 2^53) {
      ends <- lay$starts + lay$sizes
      return(cs[ends + 1L] - cs[lay$starts + 1L])
    }
  }
  r <- rowsum(as.double(v), lay$gid, reorder = TRUE)
  if (nrow(r) == lay$m) out[] <- r[, 1L] else out[as.integer(rownames(r))] <- r[, 1L]
  out
}

# Number of items with TRUE in v, per record.
group_count <- function(v, lay) as.double(tabulate(lay$gid[v], nbins = lay$m))

# The h-index of scores s that are not sorted within the records: sorts the
# scores within each record, then counts the prefix with s_(j) >= j.
group_h <- function(s, lay) {
  o <- order(lay$gid, s, decreasing = c(FALSE, TRUE), method = "radix")
  group_count(s[o] >= lay$rank, lay)
}


# Value at rank r of each record (NA where r is outside 1..size).
at_rank <- function(lay, r) {
  ok <- !is.na(r) & r >= 1 & r <= lay$sizes
  out <- rep(NA_real_, lay$m)
  out[ok] <- lay$x[lay$starts[ok] + r[ok]]
  out
}

# Stops with the unit value whose text R cannot compare (bytes that are not
# valid in the session's encoding, and not marked as Latin-1 or bytes), or
# passes the error `e` on when there is none.
unreadable_text <- function(cols, e, call = parent.frame()) {
  for (j in seq_along(cols)) {
    v <- cols[[j]]
    if (!is.character(v)) next
    bad <- which(!validUTF8(v) & Encoding(v) == "unknown")[1L]
    if (is.na(bad)) next
    stop_arg("by holds text that is not valid UTF-8: ", encodeString(v[bad], quote = "\""),
             if (!is.null(names(cols)) && nzchar(names(cols)[j])) paste0(" in \"", names(cols)[j], "\""),
             ": convert it first, e.g. with iconv(x, from = \"latin1\", to = \"UTF-8\")", call = call)
  }
  stop(e)
}
