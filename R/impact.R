#' All indices of one or many citation records
#'
#' Tabulates the number of items, the total number of citations and the
#' indices of this package for one citation record, or for many records at
#' once (one per author, journal or institution, say).
#'
#' With `by`, the counts are checked and put in order once for all records
#' (one ordering by group and decreasing count); each record is then handed
#' to the native routines as it is. In an interactive session a long run
#' shows a progress bar on the standard error stream.
#'
#' @param x a numeric vector of non-negative citation counts.
#' @param by `NULL` (one record), or a vector (or factor) of the same length
#'   as `x` that says which record each count belongs to.
#' @param p the exponent of the r_p- and l_p-indices: a single positive
#'   number, or `Inf`.
#' @param na.rm logical: drop the items with a missing count (or year, or
#'   number of authors)? When `FALSE`, a record holding one gets `NA` in
#'   every column but `group`.
#' @param years,authors optional vectors aligned with `x`: the year of
#'   publication and the number of authors of each item. They add the
#'   columns of the indices that need them.
#' @param now the current year for the indices that use `years`; by default
#'   the latest year in `years` (over all records).
#' @return A data frame with one row per record, in the order in which the
#'   records first appear in `by` (one row when `by` is `NULL`), and the
#'   columns
#'   \describe{
#'   \item{`group`}{the record's value of `by` (only when `by` is given);}
#'   \item{`items`}{the number of items (after removing missing counts with
#'     `na.rm = TRUE`);}
#'   \item{`citations`}{the total number of citations;}
#'   \item{`h`, `g`}{the h- and g-index ([h_index()], [g_index()]);}
#'   \item{`rp`, `r_inf`}{the r_p-index for the given `p` and for
#'     `p = Inf` ([rp_index()]);}
#'   \item{`lp_a`, `lp_b`}{the semi-axes of the l_p-index ([lp_index()]);}
#'   \item{`linf_a`, `linf_b`}{the sides of the l_infinity rectangle;}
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
#' impact(c(10, 8, 5, 4, 3, 0, 7, 7, 1), by = rep(c("A", "B"), c(6, 3)))
#' tab <- impact(citations$citations, by = citations$author,
#'               years = citations$year, authors = citations$coauthors)
#' head(tab[, c("group", "h", "g", "hc", "hi_norm", "awcr")])
#' @export
impact <- function(x, by = NULL, p = 2, na.rm = FALSE, years = NULL,
                   authors = NULL, now = NULL) {
  p <- check_p(p)
  check_flag(na.rm, "na.rm")
  x <- check_counts_type(x)
  n <- length(x)
  if (is.null(by)) {
    levels <- NULL
    gid <- rep.int(1L, n)
    m <- 1L
  } else {
    if (!is.atomic(by) && !is.factor(by)) stop_arg("by must be a vector or a factor")
    if (length(by) != n) stop_arg("by must have the same length as x")
    levels <- unique(by)
    gid <- match(by, levels)
    m <- length(levels)
  }
  now <- check_aligned(x, years, authors, now)

  x <- as.double(x)
  miss <- missing_items(x, years, authors)
  bad_group <- logical(m)
  if (any(miss)) {
    if (!na.rm) bad_group[unique(gid[miss])] <- TRUE
    keep <- !miss
    x <- x[keep]
    gid <- gid[keep]
    if (!is.null(years)) years <- years[keep]
    if (!is.null(authors)) authors <- authors[keep]
  }
  check_count_values(x)

  # one ordering by record and decreasing count, then one split
  o <- order(gid, x, decreasing = c(FALSE, TRUE), method = "radix")
  x <- x[o]
  gid <- gid[o]
  if (!is.null(years)) years <- as.double(years[o])
  if (!is.null(authors)) authors <- as.double(authors[o])
  sizes <- tabulate(gid, nbins = m)
  ends <- cumsum(sizes)
  starts <- ends - sizes
  # gid is sorted, so one split gives the records in order
  records <- split.default(x, structure(gid, levels = as.character(seq_len(m)),
                                        class = "factor"))
  names(records) <- NULL
  if (any(bad_group)) records[bad_group] <- list(NULL)
  res <- impact_rows(records, p)

  # the vector formulas, for all records at once
  lay <- list(x = x, gid = gid, rank = seq_along(x) - starts[gid],
              starts = starts, sizes = sizes, m = m, h = res$h,
              whole = all(x == trunc(x)))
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
  if (!is.null(years)) {
    res$m_quotient <- est_m_quotient(lay, years, now)
    res$hc <- est_hc(lay, years, now)
    res$awcr <- est_awcr(lay, years, now)
    res$aw <- sqrt(res$awcr)
  }
  if (!is.null(authors)) {
    res$hi <- est_hi(lay, authors)
    res$hi_norm <- est_hi_norm(lay, authors)
  }
  if (!is.null(years) && !is.null(authors)) {
    res$awcr_pa <- est_awcr(lay, years, now, authors)
    res$aw_pa <- sqrt(res$awcr_pa)
  }
  if (any(bad_group)) res[bad_group, ] <- NA
  if (!is.null(levels)) res <- cbind(data.frame(group = levels), res)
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
