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
#' @param na.rm logical: drop `NA` and `NaN` counts? When `FALSE`, a record
#.   holding one gets `NA` in every column but `group`.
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
#'   \item{`linf_a`, `linf_b`}{the sides of the l_infinity rectangle.}
#'   }
#' @family impact tables
#' @examples
#' impact(c(10, 8, 5, 4, 3, 0))
#' impact(c(10, 8, 5, 4, 3, 0, 7, 7, 1), by = rep(c("A", "B"), c(6, 3)))
#' @export
impact <- function(x, by = NULL, p = 2, na.rm = FALSE) {
  p <- check_p(p)
  check_flag(na.rm, "na.rm")
  if (!is.numeric(x) || is.factor(x)) stop_arg("x must be a numeric vector")
  if (length(x) > .Machine$integer.max)
    stop_arg("x must have at most 2^31 - 1 elements")
  if (is.null(by)) {
    rec <- prepare_record(x, na.rm)
    return(impact_rows(list(rec), p, NULL))
  }
  if (!is.atomic(by) && !is.factor(by)) stop_arg("by must be a vector or a factor")
  if (length(by) != length(x)) stop_arg("by must have the same length as x")

  levels <- unique(by)
  gid <- match(by, levels)
  x <- as.double(x)
  miss <- is.na(x)
  if (any(x == Inf | x == -Inf, na.rm = TRUE))
    stop_arg("x must not contain infinite values")
  if (any(x < 0, na.rm = TRUE))
    stop_arg("x must not contain negative citation counts")
  bad_group <- logical(length(levels))
  if (any(miss)) {
    if (!na.rm) bad_group[unique(gid[miss])] <- TRUE
    x <- x[!miss]
    gid <- gid[!miss]
  }
  o <- order(gid, x, decreasing = c(FALSE, TRUE), method = "radix")
  x <- x[o]
  sizes <- tabulate(gid, nbins = length(levels))
  ends <- cumsum(sizes)
  starts <- ends - sizes
  records <- lapply(seq_along(levels), function(i) {
    if (bad_group[i]) NULL
    else if (sizes[i] == 0L) numeric(0)
    else x[(starts[i] + 1L):ends[i]]
  })
  out <- impact_rows(records, p, levels)
  out
}

# One row of indices per record; NULL records (missing counts) give NA.
impact_rows <- function(records, p, group) {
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
      lpa[i] <- lp[1L]
      lpb[i] <- lp[2L]
    } else {
      rp[i] <- rinf[i]
      lpa[i] <- linfa[i]
      lpb[i] <- linfb[i]
    }
    if (!is.null(bar) && i %% 1000L == 0L) utils::setTxtProgressBar(bar, i)
  }
  res <- data.frame(items = items, citations = citations, h = h, g = g,
                    rp = rp, r_inf = rinf, lp_a = lpa, lp_b = lpb,
                    linf_a = linfa, linf_b = linfb)
  if (!is.null(group)) res <- cbind(data.frame(group = group), res)
  res
}
