#' All indices of one or many citation records
#'
#' Tabulates the number of items, the total number of citations and the
#' indices of this package for one citation record, or for many records at
#' once (one per author, journal or institution, say).
#'
#' With `by`, the counts are checked and put in order once for all records
#' (one ordering by group and decreasing count); each record is then handed
#' to the native routines as it is. The rows come sorted by group, as from
#' [aggregate()] and dplyr's `summarise()`: factors in the order of their
#' levels (levels that do not occur are left out), other values in
#' increasing order (character strings in the C locale, as
#' `order(method = "radix")` sorts them), several grouping vectors one
#' after another. A missing grouping value is a group of its own and sorts
#' last. In an interactive session a long run shows a progress bar on the
#' standard error stream.
#'
#' Missing values: an item whose count is missing makes its record `NA` in
#' every column, unless `na.rm = TRUE` drops it. A missing year or number of
#' authors affects only the columns that need it: the counts-only columns
#' use every item with a count, and the columns of `years` and `authors`
#' are computed on the items that have what they need when `na.rm = TRUE`,
#' and are `NA` for the record otherwise. Items published after `now` count
#' with age 1 (see [time-author-indices]). No column depends on the order
#' of the rows: items tied on their count enter the h-core by increasing
#' number of authors.
#'
#' @param x a numeric vector of non-negative citation counts.
#' @param by `NULL` (one record), a vector or factor of the same length as
#'   `x` that says which record each count belongs to, or a list of such
#'   vectors or a data frame (one record per combination of their values
#'   that occurs). The grouping columns of the result are named after the
#'   names of the list or data frame, `group` for a single unnamed vector.
#' @param p the exponent of the \eqn{r_p}- and \eqn{l_p}-indices: a single
#'   positive number, or `Inf` (2 by default, as everywhere in the package).
#' @param na.rm logical: drop the items with a missing count (and, for the
#'   columns that need them, a missing year or number of authors)?
#' @param years,authors optional vectors aligned with `x`: the year of
#'   publication and the number of authors of each item. They add the
#'   columns of the indices that need them.
#' @param now the current year for the indices that use `years`: by default
#'   the current calendar year; give it for a reproducible report.
#' @return A data frame with one row per record, sorted by group (one row
#'   when `by` is `NULL`), and the columns
#'   \describe{
#'   \item{`group` (or the names of `by`)}{the grouping values of the record
#'     (only when `by` is given);}
#'   \item{`items`}{the number of items (after removing missing counts with
#'     `na.rm = TRUE`);}
#'   \item{`citations`}{the total number of citations;}
#'   \item{`h`, `g`}{the h- and g-index ([h_index()], [g_index()]);}
#'   \item{`rp`, `r_inf`}{the \eqn{r_p}-index for the given `p` and for
#'     `p = Inf` ([rp_index()]);}
#'   \item{`lp_a`, `lp_b`}{the semi-axes of the \eqn{l_p}-index
#'     ([lp_index()]);}
#'   \item{`linf_a`, `linf_b`}{the sides of the \eqn{l_\infty}{l_Inf}
#'     rectangle;}
#'   \item{`e`, `hg`, `a`, `r`, `h2`, `i10`, `w`, `maxprod`, `real_h`,
#'     `rational_h`, `tapered_h`}{the indices of [established-indices];}
#'   \item{`m_quotient`, `hc`, `awcr`, `aw`}{with `years`
#'     ([time-author-indices]);}
#'   \item{`hi`, `hi_norm`}{with `authors`;}
#'   \item{`awcr_pa`, `aw_pa`}{with both: the age-weighted citation rate
#'     with each item's citations divided by its number of authors.}
#'   }
#' @family impact tables
#' @examples
#' impact(c(10, 8, 5, 4, 3, 0))
#' impact(c(10, 8, 5, 4, 3, 0, 7, 7, 1), by = rep(c("B", "A"), c(6, 3)))
#' tab <- impact(citations$citations, by = citations$author,
#'               years = citations$year, authors = citations$coauthors,
#'               now = 2025)
#' head(tab[, c("group", "h", "g", "hc", "hi_norm", "awcr")])
#' # one row per author and year of publication
#' by_year <- impact(citations$citations,
#'                   by = list(author = citations$author, year = citations$year))
#' head(by_year[, c("author", "year", "items", "h")])
#' @export
impact <- function(x, by = NULL, p = 2, na.rm = FALSE, years = NULL,
                   authors = NULL, now = NULL) {
  p <- check_p(p)
  check_flag(na.rm, "na.rm")
  x <- as.double(check_counts_type(x))
  n <- length(x)
  groups <- make_groups(by, n)
  years <- check_years(years, n)
  authors <- check_authors(authors, n)
  if (!is.null(years)) now <- check_now(now)
  gid <- groups$gid
  m <- groups$m
  check_count_values(x[!is.na(x)], x0 = x, where = group_where(groups))

  # items without a count leave their record (na.rm) or make it NA
  miss <- is.na(x)
  bad_group <- logical(m)
  if (any(miss)) {
    if (!na.rm) bad_group[unique(gid[miss])] <- TRUE
    keep <- !miss
    x <- x[keep]
    gid <- gid[keep]
    if (!is.null(years)) years <- years[keep]
    if (!is.null(authors)) authors <- authors[keep]
  }

  # one ordering by record and decreasing count (ties by increasing number
  # of authors, so that no index depends on the order of the input)
  o <- if (is.null(authors)) order(gid, x, decreasing = c(FALSE, TRUE), method = "radix")
       else order(gid, x, authors, decreasing = c(FALSE, TRUE, FALSE), method = "radix")
  x <- x[o]
  gid <- gid[o]
  if (!is.null(years)) years <- years[o]
  if (!is.null(authors)) authors <- authors[o]
  lay <- make_layout(x, gid, m)
  lay$whole <- all(x == trunc(x))
  records <- split.default(x, structure(gid, levels = as.character(seq_len(m)),
                                        class = "factor"))
  names(records) <- NULL
  if (any(bad_group)) records[bad_group] <- list(NULL)
  res <- impact_rows(records, p)

  # the vector formulas, for all records at once
  lay$core <- core_sum(lay)
  res$e <- est_e(lay)
  res$hg <- sqrt(res$h * res$g)
  res$a <- est_a(lay)
  res$r <- est_r(lay)
  res$h2 <- est_h2(lay)
  res$i10 <- est_i(lay, 10)
  res$w <- est_w(lay)
  res$maxprod <- res$linf_a * res$linf_b
  res$real_h <- est_real_h(lay)
  res$rational_h <- est_rational_h(lay)
  res$tapered_h <- est_tapered(lay)
  if (any(bad_group)) res[bad_group, ] <- NA

  # A year or a number of authors that is missing affects only the indices
  # that need it: they are computed on the items that have it (na.rm), or
  # are NA for the record.
  aligned <- function(need, f) {
    ok <- Reduce(`&`, lapply(need, function(v) !is.na(v)), rep(TRUE, length(x)))
    sub <- sub_layout(lay, ok)
    out <- f(sub, ok)
    if (!na.rm && !all(ok)) out[tabulate(gid[!ok], nbins = m) > 0] <- NA
    out[bad_group] <- NA
    out
  }
  if (!is.null(years)) {
    age <- item_age(years, now)
    res$m_quotient <- aligned(list(age), function(l, ok) est_m_quotient(l, age[ok]))
    res$hc <- aligned(list(age), function(l, ok) est_hc(l, age[ok]))
    res$awcr <- aligned(list(age), function(l, ok) est_awcr(l, age[ok]))
    res$aw <- sqrt(res$awcr)
  }
  if (!is.null(authors)) {
    res$hi <- aligned(list(authors), function(l, ok) est_hi(l, authors[ok]))
    res$hi_norm <- aligned(list(authors), function(l, ok) est_hi_norm(l, authors[ok]))
  }
  if (!is.null(years) && !is.null(authors)) {
    res$awcr_pa <- aligned(list(age, authors),
                           function(l, ok) est_awcr(l, age[ok], authors[ok]))
    res$aw_pa <- sqrt(res$awcr_pa)
  }
  if (!is.null(groups$labels)) res <- cbind(groups$labels, res)
  res
}

# One row of indices per record; NULL records (missing counts) give NA.
impact_rows <- function(records, p) {
  m <- length(records)
  items <- citations <- h <- g <- rp <- rinf <- double(m)
  lpa <- lpb <- linfa <- linfb <- double(m)
  finite_p <- is.finite(p)
  bar <- NULL
  if (interactive() && m >= 10000L) {
    bar <- utils::txtProgressBar(max = m, style = 3, file = stderr())
    on.exit(close(bar), add = TRUE)
  }
  for (i in seq_len(m)) {
    r <- records[[i]]
    if (is.null(r)) {
      items[i] <- citations[i] <- h[i] <- g[i] <- rp[i] <- rinf[i] <- NA
      lpa[i] <- lpb[i] <- linfa[i] <- linfb[i] <- NA
      next
    }
    n <- length(r)
    items[i] <- n
    citations[i] <- sum(r)
    h[i] <- .C(C_index_h_log, r, n, out = double(1L), NAOK = TRUE)$out
    g[i] <- .C(C_index_g, r, n, out = double(1L), NAOK = TRUE)$out
    rinf[i] <- .C(C_index_rp_infinite, r, n, out = double(1L), NAOK = TRUE)$out
    linf <- .C(C_index_lp_infinite, r, n, out = double(2L), NAOK = TRUE)$out
    linfa[i] <- linf[1L]
    linfb[i] <- linf[2L]
    if (finite_p) {
      rp[i] <- .C(C_index_rp_finite, r, n, p, out = double(1L), NAOK = TRUE)$out
      lp <- .C(C_index_lp_finite, r, n, p, integer(n + 1L), out = double(2L),
               NAOK = TRUE)$out
      if (!all(is.finite(lp))) lp <- lp_rescaled(r, n, p)
      lpa[i] <- lp[1L]
      lpb[i] <- lp[2L]
    } else {
      rp[i] <- rinf[i]
      lpa[i] <- linfa[i]
      lpb[i] <- linfb[i]
    }
    if (!is.null(bar) && i %% 1000L == 0L) utils::setTxtProgressBar(bar, i)
  }
  data.frame(items = items, citations = citations, h = h, g = g,
             rp = rp, r_inf = rinf, lp_a = lpa, lp_b = lpb,
             linf_a = linfa, linf_b = linfb)
}
