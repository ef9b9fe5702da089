# Field normalisation: reference sets, the scores of each item against its
# reference set, and the unit columns that impact() adds from them.
#
# An item's reference set is the items that share its values of the
# columns `normalise` (field, year, document type, ...).  An item with k
# elements in a multi-valued column (k fields, say) is assigned fractionally:
# it belongs to each of the k sets with weight 1/k (with several such
# columns, to each combination with the product of the weights).  The
# weights enter every sum over a reference set, so that its mean, its
# percentiles and its top classes are those of the items it holds
# fractionally, and an item's score is the weighted mean of its scores in
# its sets.  For the normalised citation score that mean is the item's
# citations over the harmonic mean of its sets' expected citations, so the
# two rules of Waltman et al. (2011) coincide here.

#' Field-normalised scores of each item
#'
#' Sets the citations of each item of a bibliographic table against the
#' items that share its field, year and document type (its *reference
#' set*): the expected citations of the set, the normalised citation score,
#' the percentile of the item in its set and its share in the top 1 %, 10 %
#' and 50 % of the set.
#'
#' @section Definitions:
#' The reference set of an item is the set of items (of `x`, or of
#' `reference_table` when given) with the same values of the columns
#' `normalise`. A multi-valued column (cells with several elements separated
#' by `sep`, or a list-column) assigns an item with \eqn{k} elements to each
#' of the \eqn{k} sets with weight \eqn{1/k}, and every sum over a reference
#' set weighs its items so (fractional assignment; with several multi-valued
#' columns, each combination gets the product of the weights). Write
#' \eqn{W} for the total weight of a set and \eqn{c} for citations.
#' \describe{
#'   \item{`expected`}{the weighted mean of the citations of the set,
#'     \eqn{e = \sum w c / W}; for an item in several sets, the weighted
#'     harmonic mean of their means.}
#'   \item{`ncs`}{the normalised citation score \eqn{c / e}, which equals the
#'     weighted mean over the item's sets of \eqn{c / e_f} (Waltman et al.
#'     2011). Over the whole table its mean is 1. `NA` when \eqn{e = 0}.}
#'   \item{`percentile`}{\eqn{100 (B + T / 2) / W}, where \eqn{B} is the
#'     weight of the items of the set with fewer citations and \eqn{T} the
#'     weight of those with as many: items tied on their count share the
#'     range of percentiles they cover, and the weighted mean percentile of
#'     a set is exactly 50.}
#'   \item{`top1`, `top10`, `top50`}{the item's share in the top class of
#'     \eqn{\pi} = 1 %, 10 % or 50 % of its set: with \eqn{A} the weight of
#'     the items with more citations, \eqn{\min(1, \max(0, (\pi W - A) /
#'     T))}{min(1, max(0, (pi W - A) / T))}. Items tied at the boundary share
#'     the class fractionally (Waltman and Schreiber 2013), so that the
#'     weighted shares of a set add to exactly \eqn{\pi W}.}
#' }
#' For an item in several sets each score is the weighted mean of its scores
#' in them. Against a `reference_table`, the item's own count is placed among
#' the reference items (an item that the table does not hold adds no
#' weight; one that is tied with none is in a class when \eqn{A < \pi W}).
#'
#' Items whose count is missing are not part of any reference set. Items
#' without a reference set (a missing value of a `normalise` column) and
#' items in a set of total weight below `min_reference` get `NA` scores; a
#' message counts them.
#' @param x a data frame with one row per item, as for [impact()].
#' @param normalise the names of the columns that define the reference sets,
#'   for example `c("WC", "PY", "DT")` (field, year, document type).
#' @param citations the name of the column of citation counts (by default
#'   `TC`, `Cited.by` or `cited_by_count`, as for [impact()]).
#' @param reference_table `NULL` (the items of `x` are their own reference)
#'   or a data frame with the same `normalise` and citation columns (a larger
#'   extract of the database, say) that supplies the reference sets.
#' @param sep the separator of the elements of multi-valued columns.
#' @param min_reference the least total weight (number of items, counted
#'   fractionally) of a reference set whose items get scores.
#' @return A data frame with one row per row of `x`: `citations`,
#'   `expected`, `ncs`, `percentile`, `top1`, `top10`, `top50` and
#'   `reference_size` (the total weight of the item's reference set; for an
#'   item in several sets, the smallest).
#' @references
#' Waltman, L., van Eck, N. J., van Leeuwen, T. N., Visser, M. S. and van
#' Raan, A. F. J. (2011). Towards a new crown indicator: an empirical
#' analysis. *Scientometrics*, 87(3), 467--481.
#' \doi{10.1007/s11192-011-0354-5}
#'
#' Waltman, L. and Schreiber, M. (2013). On the calculation of
#' percentile-based bibliometric indicators. *Journal of the American
#' Society for Information Science and Technology*, 64(2), 372--379.
#' \doi{10.1002/asi.22775}
#' @seealso [impact()] with `normalise`, for the unit columns built on
#'   these scores; the vignette "Field-normalised indicators"
#'   (`vignette("field-normalisation", package = "ZARVO")`).
#' @examples
#' M <- data.frame(WC = c("MATH", "MATH", "MATH", "BIO", "BIO", "BIO;MATH"),
#'                 PY = 2020, TC = c(1, 3, 8, 20, 40, 10))
#' item_scores(M, normalise = c("WC", "PY"), min_reference = 1)
#' @export
item_scores <- function(x, normalise, citations = NULL, reference_table = NULL, sep = ";",
                        min_reference = 10) {
  if (!is.data.frame(x))
    stop_arg("x must be a data frame with one row per item (a bibliographic table)")
  sc <- normalised_scores(x, normalise, citations, reference_table, sep, min_reference)
  data.frame(citations = sc$citations, expected = sc$expected, ncs = sc$ncs,
             percentile = sc$percentile, top1 = sc$top1, top10 = sc$top10,
             top50 = sc$top50, reference_size = sc$reference_size)
}

# The top classes, as fractions of a reference set.
top_classes <- c(top1 = 0.01, top10 = 0.10, top50 = 0.50)

check_normalise <- function(normalise, cols, arg = "normalise", call = parent.frame()) {
  if (!is.character(normalise) || !length(normalise) || anyNA(normalise))
    stop_arg(arg, " must name the columns that define the reference sets, ",
             "such as c(\"WC\", \"PY\", \"DT\")", call = call)
  check_columns(unique(normalise), arg, cols, several = TRUE, call = call)
}

check_min_reference <- function(v, call = parent.frame()) {
  check_number(v, "min_reference", paste("a single non-negative number (the least number",
                                          "of items in a reference set)"),
               function(v) is.finite(v) && v >= 0, call = call)
}

# The assignments of the rows of `data` to the combinations of the values of
# `columns`: row, weight and the value of each column (one row per
# combination; a row without a value in some column has none).
reference_assign <- function(data, columns, sep) {
  n <- nrow(data)
  row <- seq_len(n)
  w <- rep(1, n)
  vals <- list()
  for (b in columns) {
    v <- data[[b]]
    if (is.factor(v)) v <- as.character(v)
    el <- field_elements(v, sep, b)
    if (!is.null(el$single)) {
      # the values as the one cleaning of the table leaves them
      v <- el$single
      if (is.list(v)) v <- vapply(v, function(e) if (length(e)) as.character(e[[1L]]) else NA_character_, "")
      cur <- v[row]
      if (is.character(cur)) {
        # trimmed where they need it (most values do not)
        ws <- which(startsWith(cur, " ") | endsWith(cur, " ") | startsWith(cur, "\t") |
                      endsWith(cur, "\t"))
        if (length(ws)) cur[ws] <- trimws(cur[ws])
      }
      ok <- !is.na(cur) & !(is.character(cur) & cur %in% "")
      row <- row[ok]
      w <- w[ok]
      vals <- lapply(vals, function(u) u[ok])
      vals[[b]] <- cur[ok]
    } else {
      count <- tabulate(el$item, nbins = n)
      o <- order(el$item, method = "radix")
      first <- cumsum(count) - count + 1L
      reps <- count[row]
      take <- o[sequence(reps, from = first[row])]
      vals <- lapply(vals, function(u) rep.int(u, reps))
      w <- rep.int(w / pmax(count[row], 1L), reps)
      row <- rep.int(row, reps)
      vals[[b]] <- el$value[take]
    }
  }
  list(row = row, w = w, vals = vals)
}

# Integer codes of the combinations of values, shared by the assignments of
# the items and of the reference table.
reference_codes <- function(q, r) {
  nq <- length(q$row)
  code <- 0
  for (b in names(q$vals)) {
    v <- c(q$vals[[b]], if (!is.null(r)) r$vals[[b]])
    u <- unique(v)
    code <- code * (length(u) + 1) + match(v, u)
  }
  if (!length(code)) code <- double(0)
  id <- match(code, unique(code))
  list(q = id[seq_len(nq)], r = if (!is.null(r)) id[-seq_len(nq)] else id, m = max(c(0L, id)))
}

# Sum of v by the codes g in 1..m.
sum_by <- function(v, g, m) {
  out <- double(m)
  if (!length(v)) return(out)
  # rowsum() orders the groups that occur by their code
  out[which(tabulate(g, nbins = m) > 0L)] <- rowsum(as.double(v), g, reorder = TRUE)[, 1L]
  out
}

# The scores of counts `qc` in sets `qs` against the reference items (set
# `rs`, weight `rw`, count `rc`), per assignment: the set's weight and mean,
# and the weights below, tied with and above each count.
reference_position <- function(qs, qc, rs, rw, rc, m, self = FALSE) {
  W <- sum_by(rw, rs, m)
  E <- sum_by(rw * rc, rs, m) / W
  if (self) {
    # the items are their own reference: the tie groups are the runs of
    # equal (set, count) in one ordering
    o <- order(rs, rc, method = "radix")
    s_o <- rs[o]
    c_o <- rc[o]
    k <- length(o)
    new_set <- c(TRUE, s_o[-1L] != s_o[-k])
    new_run <- new_set | c(TRUE, c_o[-1L] != c_o[-k])
    cw <- cumsum(rw[o])
    run <- cumsum(new_run)
    run_end <- cw[c(which(new_run)[-1L] - 1L, k)]
    run_w <- diff(c(0, run_end))
    set_first <- cummax(ifelse(new_set, seq_len(k), 0L))
    set_start <- c(0, cw)[set_first]
    below <- tied <- double(k)
    below[o] <- pmax(run_end[run] - run_w[run] - set_start, 0)
    tied[o] <- run_w[run]
    Wq <- W[qs]
    return(list(W = Wq, E = E[qs], below = below, tied = tied,
                above = pmax(Wq - below - tied, 0)))
  }
  cu <- sort(unique(c(rc, qc)))
  L <- length(cu) + 1
  rkey <- (rs - 1) * L + match(rc, cu)
  qkey <- (qs - 1) * L + match(qc, cu)
  o <- order(rkey, method = "radix")
  ks <- rkey[o]
  cw <- c(0, cumsum(rw[o]))
  at <- function(k) cw[findInterval(k, ks) + 1L]
  start <- at((qs - 1) * L + 0.5)
  below <- at(qkey - 0.5) - start
  tied <- at(qkey + 0.5) - start - below
  Wq <- W[qs]
  # differences of one running sum: clamp the rounding of fractional weights
  below <- pmax(below, 0)
  tied <- pmax(tied, 0)
  above <- pmax(Wq - below - tied, 0)
  list(W = Wq, E = E[qs], below = below, tied = tied, above = above)
}

# Share of the top class pi of a set: the part of the tie group's weight
# range that lies in the top pi W of the set.
top_share <- function(pos, pi) {
  thr <- pi * pos$W
  ifelse(pos$tied > 0, pmin(pmax((thr - pos$above) / pos$tied, 0), 1),
         as.double(pos$above < thr))
}

# The scores of every row of `data` (see item_scores()): per row, the
# citations and the scores, NA where the row has no reference set of at
# least `min_reference`; a message counts those rows.
normalised_scores <- function(data, normalise, citations, reference_table, sep, min_reference,
                              call = parent.frame()) {
  cols <- names(data)
  normalise <- check_normalise(normalise, cols, call = call)
  citations <- if (is.null(citations)) default_column(cols, "citations", call = call)
               else check_columns(citations, "citations", cols, call = call)
  check_sep(sep, call = call)
  min_reference <- check_min_reference(min_reference, call = call)
  counts_of <- function(d, what) {
    v <- d[[citations]]
    if (is.logical(v) && all(is.na(v))) v <- as.double(v)
    if (!is.numeric(v) || is.factor(v)) not_numeric(v, what, call = call)
    v <- as.double(v)
    if (any(v < 0 | v == Inf, na.rm = TRUE))
      stop_arg(what, " must hold non-negative finite counts", call = call)
    v
  }
  n <- nrow(data)
  cq <- counts_of(data, "citations")
  q <- reference_assign(data, normalise, sep)
  if (!is.null(reference_table)) {
    if (!is.data.frame(reference_table))
      stop_arg("reference_table must be a data frame with the columns ",
               quoted(c(normalise, citations)), call = call)
    check_columns(c(normalise, citations), "reference_table", names(reference_table),
                  several = TRUE, call = call)
    cr <- counts_of(reference_table, "reference_table citations")
    r <- reference_assign(reference_table, normalise, sep)
  } else {
    cr <- cq
    r <- q
  }
  codes <- reference_codes(q, if (!is.null(reference_table)) r)
  # reference items need a count
  rok <- !is.na(cr[r$row])
  rs <- codes$r[rok]
  rw <- r$w[rok]
  rc <- cr[r$row][rok]
  qok <- !is.na(cq[q$row])
  qs <- codes$q[qok]
  qrow <- q$row[qok]
  qw <- q$w[qok]
  qc <- cq[qrow]
  pos <- reference_position(qs, qc, rs, rw, rc, codes$m, self = is.null(reference_table))
  small <- !(pos$W >= min_reference) | pos$W == 0
  # per assignment, then the weighted mean over each row's sets; a row with
  # one set too small has no score
  per <- list(inv_e = 1 / pos$E,
              percentile = 100 * (pos$below + pos$tied / 2) / pos$W)
  for (nm in names(top_classes)) per[[nm]] <- top_share(pos, top_classes[[nm]])
  per <- lapply(per, function(v) {
    v[small] <- NA
    v
  })
  # a row with one set, the common case, takes its scores as they are
  single <- length(qrow) == n && !anyDuplicated(qrow)
  wsum <- if (single) { w0 <- double(n); w0[qrow] <- qw; w0 } else sum_by(qw, qrow, n)
  mean_of <- function(v) {
    if (!single) return(sum_by(qw * v, qrow, n) / wsum)
    out <- double(n)
    out[qrow] <- v
    out
  }
  inv_e <- mean_of(per$inv_e)
  expected <- 1 / inv_e
  size <- rep(NA_real_, n)
  if (length(qrow)) {
    o <- order(qrow, pos$W, method = "radix")
    first <- o[c(TRUE, qrow[o][-1L] != qrow[o][-length(o)])]
    size[qrow[first]] <- pos$W[first]
  }
  none <- wsum == 0
  out <- list(citations = cq, expected = expected,
              ncs = ifelse(is.finite(inv_e), cq * inv_e, NA_real_),
              percentile = mean_of(per$percentile))
  for (nm in names(top_classes)) out[[nm]] <- mean_of(per[[nm]])
  out$reference_size <- size
  out[-1L] <- lapply(out[-1L], function(v) {
    v[none | is.nan(v)] <- NA
    v
  })
  # what was left out, and why
  no_count <- sum(is.na(cq))
  no_set <- sum(none & !is.na(cq))
  too_small <- sum(!none & is.na(out$percentile))
  uncited <- sum(!is.na(out$percentile) & is.na(out$ncs))
  why <- c(if (no_count) sprintf("%d without a citation count", no_count),
           if (no_set) sprintf("%d without a value of %s", no_set, paste(normalise, collapse = ", ")),
           if (too_small) sprintf("%d in reference sets of fewer than %g items (min_reference)",
                                  too_small, min_reference),
           if (uncited) sprintf("%d with an ncs of NA: their reference set has no citations", uncited))
  if (length(why))
    message("field normalisation: items without scores: ", paste(why, collapse = "; "))
  out
}

# The unit columns of field normalisation for the (item, unit) rows of
# impact_frame(): `row` the item of each row, `units` its grouping values,
# `share` its weight under fractional counting (NULL for full counting).
# Each row weighs 1 (full) or its share (fractional); rows of items without
# scores are left out, and a unit without scored items is NA throughout.
normalised_unit_columns <- function(sc, row, units, share, call = parent.frame()) {
  a <- if (is.null(share)) rep(1, length(row)) else share
  ord <- order_items(units, double(length(row)), call = call)
  m <- ord$m
  gid <- integer(length(row))
  gid[ord$o] <- ord$gid
  ok <- !is.na(sc$percentile[row])
  w <- a * ok
  val <- function(v) {
    v <- v[row]
    v[!ok | is.na(v)] <- 0
    v
  }
  # ncs is NA in sets without citations; those rows are left out of tncs
  # and mncs alone
  nok <- ok & !is.na(sc$ncs[row])
  cols <- cbind(tot = w, ntot = a * nok, tncs = a * ifelse(nok, sc$ncs[row], 0),
                p_top1 = w * val(sc$top1), p_top10 = w * val(sc$top10),
                p_top50 = w * val(sc$top50), pct = w * val(sc$percentile))
  # one pass over the rows for every sum
  sums <- matrix(0, m, ncol(cols), dimnames = list(NULL, colnames(cols)))
  if (length(row)) sums[which(tabulate(gid, nbins = m) > 0L), ] <- rowsum(cols, gid, reorder = TRUE)
  S <- function(nm) as.vector(sums[, nm])
  tot <- S("tot")
  ntot <- S("ntot")
  res <- list()
  res$tncs <- ifelse(ntot > 0, S("tncs"), NA_real_)
  res$mncs <- ifelse(ntot > 0, S("tncs") / ntot, NA_real_)
  for (nm in paste0("p_", names(top_classes)))
    res[[nm]] <- ifelse(tot > 0, S(nm), NA_real_)
  for (nm in names(top_classes))
    res[[paste0("pp_", nm)]] <- ifelse(tot > 0, S(paste0("p_", nm)) / tot, NA_real_)
  res$mean_percentile <- ifelse(tot > 0, S("pct") / tot, NA_real_)
  structure(res, class = "data.frame", row.names = .set_row_names(m))
}
