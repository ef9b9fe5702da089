#' Is this h-index unusual for this output? The h-index against a Pareto II model
#'
#' Sets the observed h-index of a record against the distribution of the
#' h-index of as many items drawn from a Pareto type II law of citation
#' counts ([dhindex()]): its expected value, its central interval, the
#' probability \eqn{P(H \ge h)}{P(H >= h)} of an h-index at least as large
#' as the observed \eqn{h}, and the percentile of \eqn{h}.
#'
#' The law is the one of a *reference population*: fit it once with
#' [fit_pareto2()] on the pooled counts of all items of a field, a journal
#' or a department, and compare each record of that population with it,
#' each with its own number of items. With `by` (or a bibliographic table),
#' and no `reference`, the law is fitted to all counts of `x` pooled: the
#' records are compared with the population they come from.
#'
#' For one record without `reference`, the law is fitted to the record
#' itself. That view is descriptive: it says whether the h-index is typical
#' of a record with this distribution of counts, not whether the record is
#' unusual, since the fit already saw the record; and short records (fewer
#' than a dozen items, say) carry too little information for a fit of
#' their own. Give a `reference` to test.
#'
#' The percentile is the mid-distribution value \eqn{100 (P(H < h) +
#' P(H = h) / 2)}, which takes half of the probability of ties: it is 50 on
#' average over records drawn from the law, and close to uniform on 0 to
#' 100 when the h-index takes many values. `p_upper` is the probability of
#' an h-index at least as large as the observed one, a one-sided p-value
#' against "h is higher than the law makes likely".
#'
#' Many records are handled at once: the distribution is evaluated once per
#' distinct number of items, not once per record.
#'
#' @section What the percentile compares with:
#' The model's null hypothesis is
#' that the record's items are independent draws from the reference law,
#' the law of the pooled items of the field. The percentile and `p_upper`
#' therefore say how the record compares with as many items drawn at random
#' from the field's items, and not how the author compares with other
#' authors. Authors differ in their own citation rates, so real authors are
#' more dispersed than such draws: even when the pooled counts follow the
#' law exactly, far more than 5% of authors have `p_upper` below 0.05 (11%
#' in a simulation where a quarter of the spread of the items' citation
#' rates lies between authors; see the vignette). Read a high percentile as "this record is
#' not what random items of the field would give", which is true of many
#' authors, not as a rank among authors.
#'
#' @section Peers:
#' For that rank, a table (`by =`) also gives each unit's
#' empirical percentile among its peers, the other units of the same table
#' whose numbers of items lie between `1 / peer_ratio` and `peer_ratio`
#' times its own (by default two thirds to one and a half times): the
#' mid-rank percentile of its h-index among theirs (`peer_percentile`), and
#' how many peers there are (`peers`). Units with fewer than `min_peers`
#' peers get `NA`, with a message that counts them: with few peers the
#' empirical percentile moves in steps too coarse to read. The peers are
#' always the units of `x`, also when the law comes from another
#' `reference`.
#'
#' @section The fitted law's own uncertainty:
#' When the law is a fit (from
#' [fit_pareto2()], given or fitted here), `p_upper` and the percentile are
#' estimates: each comes with an interval at `level` that carries the
#' sampling spread of the fit, by the delta method on the log-odds scale
#' (\eqn{\log p - \log(1 - p)}{log p - log(1 - p)}) from the covariance of
#' the fit. A law given as two numbers is taken as known, without
#' intervals. A record is unusual for its field only when the whole
#' interval of `p_upper` is small.
#'
#' @section Records of several strata:
#' With `strata` (for a bibliographic table: columns such as the field and
#' the year, `c("WC", "PY")`), each stratum, the items that share those
#' values, gets a Pareto II law of its own, fitted by maximum likelihood to
#' its whole counts (an item in \eqn{k} strata of a multi-valued column
#' weighs \eqn{1/k} in each fit, and follows the equal mixture of their
#' laws, the fractional assignment of [item_scores()]). A stratum of total
#' weight below `min_stratum`, or whose counts have no finite maximum of the
#' likelihood, is pooled with its neighbours: it takes the law fitted to
#' the items that share all its columns but the last (a field across its
#' years), and so on up to the law of all items pooled. Each record's h is
#' then set against the exact law of the h-index of its own items, each
#' drawn from its stratum's law: \eqn{P(H \ge h) = P(N_h \ge h)}{P(H >= h)
#' = P(N_h >= h)}, where \eqn{N_h}, the number of items with at least
#' \eqn{h} citations, is a sum of independent Bernoulli variables with
#' different probabilities (a Poisson-binomial law), computed exactly by
#' the recursion over the items on a window of \eqn{h} outside which
#' \eqn{P(H \ge h)}{P(H >= h)} is within \eqn{10^{-16}} of 1 or 0. With a
#' single stratum this is the distribution of [dhindex()]. The fitted laws
#' are in the attribute `"reference"` of the table: the stratum, its
#' `level` (the number of columns it shares; fewer than `strata` for a
#' pooled one), its weight `items`, `shape` and `scale`. Items without a
#' value of a stratum column are left out, and a message counts them. The
#' table has the columns of the single-law table but the intervals of
#' `p_upper` and `percentile` from the fits' own uncertainty.
#'
#' @param x a numeric vector of non-negative citation counts (one record,
#'   or many with `by`), or a bibliographic table as for [impact()] (a data
#'   frame with one row per item, and `by` naming its column of units).
#' @param by `NULL` (one record), or the grouping of the counts as in
#'   [impact()]: a vector, factor, list or data frame for a numeric `x`; the
#'   names of the unit columns for a data frame (by default its author
#'   column).
#' @param reference the law to compare with: `NULL` (see Details), a fit
#'   from [fit_pareto2()], or the two numbers `c(shape = , scale = )`.
#' @param level the probability of the central interval of the h-index and
#'   of the intervals of `p_upper` and the percentile.
#' @param na.rm logical: drop missing counts? When `FALSE`, a missing count
#'   is an error.
#' @param citations,sep for a data frame: the name of its column of
#'   citation counts (recognised by default as in [impact()]) and the
#'   separator of multi-valued unit fields.
#' @param peer_ratio,min_peers for a table: the peers of a unit are the
#'   other units with between `1 / peer_ratio` and `peer_ratio` times its
#'   number of items; with fewer than `min_peers` of them its peer
#'   percentile is `NA`.
#' @param strata for a data frame: `NULL`, or the names of the columns
#'   whose values define the strata that get a law of their own (see
#'   Records of several strata); `reference` is then left out.
#' @param min_stratum with `strata`: the least weight (number of items) of a
#'   stratum fitted alone.
#' @return For one record, an object of class `"zarvo_hindex_model"`: a list
#'   with `n` (items), `observed` (h), `expected`, `interval` (the central
#'   interval at `level`), `p_upper`, `percentile`, their intervals
#'   `p_upper_interval` and `percentile_interval` (`NA` for a law given as
#'   numbers), `shape`, `scale`, `fit`
#'   (the fit, when the law was fitted) and `self` (whether the fit is the
#'   record's own). It has methods `print`, `summary`, `coef` (the law's
#'   parameters), `confint` (their confidence intervals), `plot` (the
#'   distribution with the observed h, through [plot_hindex()]) and
#'   `as.data.frame`.
#'
#'   For many records, a data frame with one row per record: its grouping
#'   columns, `items`, `h`, `expected`, `lower`, `upper`, `p_upper`,
#'   `percentile`, the intervals `p_upper_low`, `p_upper_high`,
#'   `percentile_low` and `percentile_high`, and `peers` and
#'   `peer_percentile`, with the law in its attribute `"reference"`.
#' @references Hirsch, J. E. (2005). An index to quantify an individual's
#'   scientific research output. *Proceedings of the National Academy of
#'   Sciences*, 102(46), 16569--16572. \doi{10.1073/pnas.0507655102}
#'
#'   Glänzel, W. (2006). On the h-index -- a mathematical approach to a new
#'   measure of publication activity and citation impact. *Scientometrics*,
#'   67(2), 315--321. (The h-index of a sample from a Paretian law.)
#'
#'   Arnold, B. C. (2015). *Pareto Distributions*, 2nd ed. Chapman and
#'   Hall/CRC.
#'
#'   David, H. A. and Nagaraja, H. N. (2003). *Order Statistics*, 3rd ed.
#'   Wiley. (The h-index is read off an order statistic of the sample.)
#' @seealso [fit_pareto2()], [dhindex()], [plot_hindex()]; the vignette
#'   "Is this h-index unusual?" (`vignette("hindex-model", package =
#'   "ZARVO")`).
#' @family Pareto II model
#' @examples
#' # a field: the pooled counts of all its items
#' fit <- fit_pareto2(biblio$TC)
#' fit
#'
#' # one researcher against the field
#' x <- biblio$TC[grepl("DAXWYNJA O", biblio$AU, fixed = TRUE)]
#' m <- hindex_model(x, reference = fit)
#' m
#' plot(m)
#'
#' # every author of the table against the field, in one call
#' tab <- hindex_model(biblio, by = "AU", reference = fit)
#' head(tab[order(-tab$percentile), c("AU", "items", "h", "p_upper", "p_upper_low",
#'                                    "p_upper_high", "percentile", "peer_percentile")])
#'
#' # descriptive: a record against a law fitted to itself
#' set.seed(3)
#' hindex_model(floor(rpareto_ii(60, shape = 1.4, scale = 6)))
#' @export
hindex_model <- function(x, by = NULL, reference = NULL, level = 0.95, na.rm = FALSE,
                         citations = NULL, sep = ";", peer_ratio = 1.5, min_peers = 10,
                         strata = NULL, min_stratum = 50) {
  level <- check_level(level)
  check_flag(na.rm, "na.rm")
  if (!is.null(strata)) {
    if (!is.data.frame(x))
      stop_arg("strata needs a bibliographic table: give hindex_model() a data frame with ",
               "one row per item and the columns of its strata (field, year)")
    if (!is.null(reference))
      stop_arg("strata fits a law to each stratum: leave reference out, or strata")
  }
  check_peers(peer_ratio, min_peers)
  peers <- list(ratio = peer_ratio, least = min_peers)
  if (!is.null(strata))
    return(hindex_mixed(x, by, strata, level, na.rm, citations, sep, min_stratum, peers))
  ref <- if (!is.null(reference)) model_reference(reference)
  if (is.data.frame(x)) {
    if (is.null(citations)) citations <- default_column(names(x), "citations")
    else check_columns(citations, "citations", names(x))
    if (!nrow(x)) stop_arg("x has no rows: give a table with one row per item")
    x <- model_counts(x, citations)
    if (!na.rm && anyNA(x[[citations]]))
      stop_arg("citations holds missing counts (row ", which(is.na(x[[citations]]))[1L],
               " of column \"", citations, "\"): drop them with na.rm = TRUE")
    tab <- as_caller(impact(x, by = by, citations = citations, sep = sep, years = FALSE,
                            indices = c("items", "h"), na.rm = na.rm))
    if (is.null(ref))
      ref <- model_reference(as_caller(fit_pareto2(x[[citations]], na.rm = na.rm)))
    return(model_table(tab, ref, level, peers))
  }
  if (!is.null(by)) {
    if (!length(x)) stop_arg("x holds no counts: give at least one item")
    if (!na.rm && is.numeric(x) && anyNA(x))
      stop_arg("x holds missing counts: drop them with na.rm = TRUE")
    tab <- as_caller(impact(x, by = by, indices = c("items", "h"), na.rm = na.rm))
    if (is.null(ref)) ref <- model_reference(as_caller(fit_pareto2(x, na.rm = na.rm)))
    return(model_table(tab, ref, level, peers))
  }
  x <- prepare_complete(x, na.rm)
  self <- is.null(ref)
  if (self) {
    if (length(x) < 2L)
      stop_arg("x holds fewer than two counts, too few to fit a law to the record itself: ",
               "give the law of a reference population as reference")
    fit <- tryCatch(fit_pareto2(x), zarvo_error = identity)
    if (inherits(fit, "zarvo_error"))
      stop_arg(conditionMessage(fit), ". The record has no fit of its own: give the law of a ",
               "reference population as reference")
    ref <- model_reference(fit)
  }
  h <- h_index(x)
  row <- model_rows(length(x), h, ref$shape, ref$scale, level)
  ci <- model_intervals(length(x), h, ref, level)
  structure(list(
    n = length(x), observed = h, expected = row$expected,
    interval = c(row$lower, row$upper), level = level, p_upper = row$p_upper,
    percentile = row$percentile,
    p_upper_interval = c(ci$p_upper_low, ci$p_upper_high),
    percentile_interval = c(ci$percentile_low, ci$percentile_high),
    shape = ref$shape, scale = ref$scale, fit = ref$fit, self = self
  ), class = "zarvo_hindex_model")
}

# The law to compare with: a fit, or c(shape, scale).
model_reference <- function(reference, call = parent.frame()) {
  if (inherits(reference, "zarvo_pareto2"))
    return(list(shape = reference$estimate[["shape"]], scale = reference$estimate[["scale"]],
                fit = reference))
  if (!is.numeric(reference) || length(reference) != 2L || anyNA(reference) ||
      !all(is.finite(reference) & reference > 0))
    stop_arg("reference must be a fit from fit_pareto2() or two positive numbers ",
             "c(shape = , scale = )", call = call)
  nm <- names(reference)
  if (!is.null(nm) && !setequal(nm, c("shape", "scale")))
    stop_arg("reference must be named c(shape = , scale = ) when it has names", call = call)
  if (!is.null(nm)) reference <- reference[c("shape", "scale")]
  list(shape = as.double(reference[[1L]]), scale = as.double(reference[[2L]]), fit = NULL)
}

# The model columns for records of n items with h-index h, under one law;
# the distribution is evaluated once per distinct n.
model_rows <- function(n, h, k, s, level) {
  n <- as.double(n)
  un <- sort(unique(n))
  # E[H] = sum over h = 0..n - 1 of P(H > h): the terms are 1 to 17 digits
  # below the quantile of 1e-17 and below 1e-17 above the upper quantile of
  # 1e-17, so the sum runs over the window between the two
  lo <- qhindex(1e-17, un, k, s)
  hi <- qhindex(1e-17, un, k, s, lower.tail = FALSE)
  width <- pmax(hi - lo, 0)
  hh <- sequence(width, from = lo)
  tail <- phindex(hh, rep.int(un, width), k, s, lower.tail = FALSE)
  expected <- lo + vapply(split(tail, factor(rep.int(seq_along(un), width),
                                                levels = seq_along(un))), sum, 0)
  a <- (1 - level) / 2
  lower <- qhindex(a, un, k, s)
  upper <- qhindex(a, un, k, s, lower.tail = FALSE)
  at <- match(n, un)
  p_upper <- phindex(h - 1, n, k, s, lower.tail = FALSE)
  mass <- dhindex(h, n, k, s)
  data.frame(items = n, h = h, expected = unname(expected[at]), lower = lower[at],
             upper = upper[at], p_upper = p_upper,
             percentile = 100 * pmin(pmax(1 - p_upper + mass / 2, 0), 1))
}

model_table <- function(tab, ref, level, peers) {
  groups <- tab[setdiff(names(tab), c("items", "h"))]
  ok <- !is.na(tab$h)
  rows <- model_rows(tab$items[ok], tab$h[ok], ref$shape, ref$scale, level)
  rows <- cbind(rows, model_intervals(tab$items[ok], tab$h[ok], ref, level))
  cols <- setdiff(names(rows), c("items", "h"))
  out <- as.data.frame(groups)
  out$items <- tab$items
  out$h <- tab$h
  for (cl in cols) {
    out[[cl]] <- NA_real_
    out[[cl]][ok] <- rows[[cl]]
  }
  pc <- peer_columns(tab$items, tab$h, peers$ratio, peers$least)
  out$peers <- pc$peers
  out$peer_percentile <- pc$peer_percentile
  rownames(out) <- NULL
  attr(out, "reference") <- c(shape = ref$shape, scale = ref$scale)
  attr(out, "level") <- level
  out
}

#' @export
print.zarvo_hindex_model <- function(x, ...) {
  cat(sprintf("h-index of %g items against Pareto II (shape %.4g, scale %.4g)%s\n\n",
              x$n, x$shape, x$scale, if (isTRUE(x$self)) ", fitted to the record itself" else ""))
  cat(sprintf("  observed h        %g\n", x$observed))
  cat(sprintf("  expected h        %.3f\n", x$expected))
  cat(sprintf("  central %g%%       %g to %g\n", 100 * x$level, x$interval[1], x$interval[2]))
  ci <- !anyNA(x$p_upper_interval)
  cat(sprintf("  P(H >= observed)  %s%s\n", format_prob(x$p_upper),
              if (ci) sprintf("  (%s to %s)", format_prob(x$p_upper_interval[1L]),
                              format_prob(x$p_upper_interval[2L])) else ""))
  cat(sprintf("  percentile        %.1f%s\n", x$percentile,
              if (ci) sprintf("  (%.1f to %.1f)", x$percentile_interval[1L],
                              x$percentile_interval[2L]) else ""))
  if (ci)
    cat(sprintf(paste0("\n  In parentheses: %g%% intervals that carry the uncertainty of the",
                       "\n  fitted law (delta method on the log-odds scale).\n"), 100 * x$level))
  cat("\n  The percentile compares the record with as many items drawn from the\n",
      " law, not with other authors (see ?hindex_model).\n", sep = "")
  if (isTRUE(x$self))
    cat("\nDescriptive: the law was fitted to this record. Give a reference population",
        "\n(reference = fit_pareto2(<counts of the field>)) to test the record.\n")
  invisible(x)
}

#' @export
summary.zarvo_hindex_model <- function(object, ...) {
  structure(list(model = object), class = "summary.zarvo_hindex_model")
}

#' @export
print.summary.zarvo_hindex_model <- function(x, ...) {
  m <- x$model
  if (!is.null(m$fit)) {
    print(summary(m$fit))
    cat("\n")
  } else {
    cat(sprintf("Pareto II law given: shape %.4g, scale %.4g\n\n", m$shape, m$scale))
  }
  print(m)
  invisible(x)
}

#' @export
coef.zarvo_hindex_model <- function(object, ...) c(shape = object$shape, scale = object$scale)

#' @export
confint.zarvo_hindex_model <- function(object, parm, level = 0.95, ...) {
  if (is.null(object$fit)) {
    out <- matrix(NA_real_, 2L, 2L)
    dimnames(out) <- list(c("shape", "scale"), conf_names(level))
    return(if (missing(parm)) out else out[parm, , drop = FALSE])
  }
  if (missing(parm)) stats::confint(object$fit, level = level) else stats::confint(object$fit, parm, level)
}

#' @export
plot.zarvo_hindex_model <- function(x, ...) plot_hindex(x, ...)

#' @export
as.data.frame.zarvo_hindex_model <- function(x, row.names = NULL, optional = FALSE, ...) {
  data.frame(items = x$n, h = x$observed, expected = x$expected, lower = x$interval[1L],
             upper = x$interval[2L], p_upper = x$p_upper, percentile = x$percentile,
             p_upper_low = x$p_upper_interval[1L], p_upper_high = x$p_upper_interval[2L],
             percentile_low = x$percentile_interval[1L],
             percentile_high = x$percentile_interval[2L],
             shape = x$shape, scale = x$scale, self = x$self, row.names = row.names)
}

# The table with its count column through the cleaning that impact() gives
# every table (numbers stored as text, blank counts of the layouts that
# write zero as empty, with their message), so that the fit of the law and
# the table of h-indices read the same counts; bad counts stop here.
model_counts <- function(x, citations, call = parent.frame()) {
  notes <- new_notes()
  v <- clean_number(x[[citations]], citations, "citations", notes, call = call)
  if (!is.numeric(v) || is.factor(v)) not_numeric(v, "citations", call = call)
  v <- as.double(v)
  check_frame_counts(v, citations, call = call)
  say_notes(notes)
  x[[citations]] <- v
  x
}
