# Records laid out one after another.  A layout `lay` holds: x (the counts
# of all records, each record sorted in non-increasing order), gid (the
# record of each item), rank (the item's rank within its record, from 1),
# starts (the offset of each record), sizes (its number of items), m (the
# number of records) and h (the h-indices).  The index families read it; see
# established_indices.R.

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
single_layout <- function(x) {
  n <- length(x)
  list(x = x, gid = rep.int(1L, n), rank = seq_len(n), starts = 0L,
       sizes = n, m = 1L,
       h = .C(C_index_h_log, x, n, out = double(1L), NAOK = TRUE)$out)
}

# The layout of the items `keep` of `lay` (the order within records stays).
sub_layout <- function(lay, keep) {
  if (all(keep)) return(lay)
  make_layout(lay$x[keep], lay$gid[keep], lay$m)
}

# The records given by `by`: NULL (one record), a vector or factor, or a
# list of them or a data frame (one record per combination that occurs).
# Returns the record of each of the n items as codes 1..m in the order of
# the sorted groups, and `labels`, a data frame of the grouping values of
# each record (NULL for a single record).  Groups sort as `order()` with the
# radix method sorts them (factors by their levels, character strings in
# the C locale); a missing value is a group of its own and sorts last.
make_groups <- function(by, n) {
  if (is.null(by)) return(list(gid = rep.int(1L, n), m = 1L, labels = NULL))
  if (length(dim(by)) > 1L && !is.data.frame(by))
    stop_arg("by must be a vector, a factor, a list of them or a data frame, ",
             "not a matrix: convert it with as.data.frame()")
  cols <- if (is.data.frame(by) || is.list(by) && !is.object(by)) as.list(by) else list(by)
  if (!length(cols)) stop_arg("by must hold at least one grouping vector")
  nm <- names(cols)
  if (is.null(nm)) nm <- character(length(cols))
  unnamed <- is.na(nm) | nm == ""
  nm[unnamed] <- if (length(cols) == 1L) "group" else paste0("group", which(unnamed))
  for (j in seq_along(cols)) {
    v <- cols[[j]]
    what <- if (length(cols) == 1L && !is.list(by)) "by" else sprintf("by[[%d]]", j)
    if (!(is.atomic(v) || is.factor(v)) || length(dim(v)) > 1L)
      stop_arg(what, " must be a vector or a factor")
    if (length(v) != n) stop_arg(what, " must have the same length as x")
  }
  codes <- lapply(cols, group_codes)
  if (length(codes) == 1L) {
    gid <- codes[[1L]]
  } else {
    o <- do.call(order, c(unname(codes), list(method = "radix")))
    new <- rep(TRUE, n)
    if (n > 1L) {
      same <- rep(TRUE, n - 1L)
      for (cd in codes) same <- same & cd[o][-1L] == cd[o][-n]
      new[-1L] <- !same
    }
    gid <- integer(n)
    gid[o] <- cumsum(new)
  }
  m <- if (n) max(gid) else 0L
  first <- match(seq_len(m), gid)
  labels <- lapply(cols, function(v) v[first])
  labels <- as.data.frame(labels, stringsAsFactors = FALSE, optional = TRUE)
  names(labels) <- nm
  list(gid = gid, m = m, labels = labels)
}

# Dense codes 1..k of the sorted distinct values of v, NA last.
group_codes <- function(v) {
  if (is.factor(v)) {
    code <- as.integer(v)
    used <- tabulate(code, nlevels(v)) > 0L
    code <- cumsum(used)[code]
    if (anyNA(code)) code[is.na(code)] <- sum(used) + 1L
    return(code)
  }
  u <- unique(v)
  u <- u[order(u, method = "radix", na.last = TRUE)]
  match(v, u)
}

# A description of item i's record for error messages.
group_where <- function(groups) {
  if (is.null(groups$labels)) return(NULL)
  function(i) {
    lab <- groups$labels[groups$gid[i], , drop = FALSE]
    vals <- vapply(lab, function(v) format(v), "")
    sprintf(" (%s)", paste(names(lab), "=", encodeString(vals, quote = "\""),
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

