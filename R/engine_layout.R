# data.table's forms (d[order(...), which = TRUE]) in this namespace
.datatable.aware <- TRUE

# Records laid out one after another.  A layout `lay` holds: x (the counts
# of all records, each record sorted in non-increasing order), gid (the
# record of each item), rank (the item's rank within its record, from 1),
# starts (the offset of each record), sizes (its number of items), m (the
# number of records) and h (the h-indices).  The per-family formulas of the
# engine (engine_step.R, engine_geometric.R, engine_established.R,
# engine_time_author.R: the functions batch_*()) read it and return one
# value per record.

# A layout of counts x already sorted within records by gid (1..m), of
# `sizes` items each (counted from gid when not given).
make_layout <- function(x, gid, m, sizes = tabulate(gid, nbins = m)) {
  ends <- cumsum(sizes)
  starts <- ends - sizes
  lay <- list(x = x, gid = gid, rank = sequence(sizes), starts = starts, sizes = sizes, m = m)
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
# increasing number of authors (when given).  Records sort as
# order(method = "radix") sorts their values (factors by their levels,
# character strings in the C locale, several vectors one after another); a
# missing value is a group of its own and sorts last, and so does a missing
# count within its record.  Returns the counts and the numbers of authors
# in that order (`x`, `authors`), the vectors of the list `along` in the
# same order, the order itself (`o`, when `index`), the record of each
# item (`gid`, 1..m), `m`, the grouping values of each record (`labels`, a
# data frame) and the number of items of each record (`sizes`).
#
# Numbers, logicals and factors are ordered by data.table's radix sort,
# which runs on several threads (whole counts as integers, half the bytes
# of a double); text by R's radix order, which is as fast on strings and
# refuses text it cannot compare.  The records start where the sorted
# grouping values change (a run-length pass).  `whole` says whether every
# count is a whole number.
sort_records <- function(cols, x, authors = NULL, along = list(), index = FALSE,
                         call = parent.frame()) {
  n <- length(x)
  nk <- length(cols)
  # -0 and 0 make one group (x + 0 is +0 for both), and so do NaN and NA,
  # as R's order() sorts them together (the run-length pass compares bits)
  cols <- lapply(cols, function(v) {
    if (!is.double(v)) return(v)
    v <- v + 0
    if (anyNA(v)) v[is.na(v)] <- NA_real_
    v
  })
  hi <- if (n) suppressWarnings(max(x, na.rm = TRUE)) else 0
  xi <- if (hi <= .Machine$integer.max) suppressWarnings(as.integer(x))
  whole <- !is.null(xi) && all(xi == x, na.rm = TRUE)
  threaded <- all(vapply(cols, function(v) (is.factor(v) || !is.object(v)) &&
                           typeof(v) %in% c("integer", "double", "logical"), NA))
  o <- if (threaded) {
    keys <- sprintf("k%d", seq_len(nk))
    d <- data.table::setDT(c(stats::setNames(unname(cols), keys),
                             list(x = if (whole) xi else x),
                             if (!is.null(authors)) list(a = authors)))
    # d[order(k1, ..., -x, a, na.last = TRUE), which = TRUE]: data.table
    # turns order() in i into its own sort and returns the row numbers
    by <- c(lapply(keys, as.name), list(quote(-x)), if (!is.null(authors)) list(quote(a)))
    eval(call("[", quote(d), as.call(c(quote(order), by, list(na.last = TRUE))), which = TRUE))
  } else {
    keys <- c(unname(cols), list(x), if (!is.null(authors)) list(authors))
    decreasing <- c(rep(FALSE, nk), TRUE, if (!is.null(authors)) FALSE)
    tryCatch(do.call(order, c(keys, list(decreasing = decreasing, method = "radix"))),
             error = function(e) unreadable_text(cols, e, call = call))
  }
  rm(xi)
  out <- list(x = x[o], authors = if (!is.null(authors)) authors[o], o = if (index) o,
              along = lapply(along, function(v) v[o]), whole = whole)
  if (!nk) return(c(out, list(gid = rep.int(1L, n), m = 1L, sizes = n, labels = NULL)))
  sorted <- lapply(cols, function(v) {
    v <- v[o]
    if (is.character(v)) enc2utf8(v) else v
  })
  gid <- if (n) data.table::rleidv(sorted) else integer(0)
  m <- if (n) gid[n] else 0L
  sizes <- tabulate(gid, nbins = m)
  first <- cumsum(sizes) - sizes + 1L
  labels <- as.data.frame(lapply(sorted, function(v) v[first]), stringsAsFactors = FALSE,
                          optional = TRUE)
  names(labels) <- names(cols)
  c(out, list(gid = gid, m = m, sizes = sizes, labels = labels))
}

# The ordering of sort_records() alone: `o`, `gid`, `m` and `labels`.
order_items <- function(cols, x, authors = NULL, call = parent.frame()) {
  s <- sort_records(cols, x, authors, index = TRUE, call = call)
  list(o = s$o, gid = s$gid, m = s$m, labels = s$labels)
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

# Number of items with TRUE in v (NA counts as FALSE), per record.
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
