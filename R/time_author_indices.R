# Indices that also use the year of each item or its number of authors.

est_m_quotient <- function(lay, years, now) {
  # the first year of each record: order the years within the records
  o <- order(lay$gid, years, method = "radix")
  first <- rep(NA_real_, lay$m)
  has <- lay$sizes > 0
  first[has] <- years[o][lay$starts[has] + 1L]
  out <- lay$h / (now - first + 1)
  out[!has] <- 0
  out
}
est_hc <- function(lay, years, now) group_h(4 * lay$x / (now - years + 1), lay)
est_awcr <- function(lay, years, now, authors = NULL) {
  rate <- lay$x / (now - years + 1)
  if (!is.null(authors)) rate <- rate / authors
  group_sum(rate, lay)
}
est_hi <- function(lay, authors) {
  core_authors <- group_sum(authors * (lay$rank <= lay$h[lay$gid]), lay)
  ifelse(lay$h > 0, lay$h^2 / pmax(core_authors, 1), 0)
}
est_hi_norm <- function(lay, authors) group_h(lay$x / authors, lay)

aligned_record <- function(x, years, authors, now, na.rm, f,
                           need_years = FALSE, need_authors = FALSE) {
  r <- prepare_aligned(x, years, authors, now, na.rm, need_years, need_authors)
  if (is.null(r)) return(NA_real_)
  f(single_layout(r$x), r)
}

#' Indices that use publication years and numbers of authors
#'
#' Variants of the h-index that correct for the age of a body of work or for
#' shared authorship.
#'
#' \describe{
#' \item{`m_quotient`}{the h-index per year of career,
#'   \eqn{h / (now - y_0 + 1)} with \eqn{y_0} the year of the first item
#'   (Hirsch 2005);}
#' \item{`hc_index`}{the contemporary h-index: the h-index of the scores
#'   \eqn{4 (now - y + 1)^{-1} c}, which weigh each item's citations \eqn{c}
#'   by its age (Sidiropoulos et al. 2007, with their \eqn{\gamma = 4},
#'   \eqn{\delta = 1});}
#' \item{`awcr`}{the age-weighted citation rate
#'   \eqn{\sum c / (now - y + 1)} over all items, each divided by its number
#'   of authors when `authors` is given; `aw_index` is its square root (the
#'   form Harzing's Publish or Perish reports, after the AR-index of Jin
#'   2007);}
#' \item{`hi_index`}{the individual h-index \eqn{h^2 / N}, where \eqn{N} is
#'   the number of authors of the h-core's items counted over all of them
#'   (Batista et al. 2006);}
#' \item{`hi_norm`}{the h-index of the citations divided by each item's
#'   number of authors (as Publish or Perish reports it).}
#' }
#'
#' An item's age is \eqn{now - y + 1}: an item of the current year is in its
#' first year. The h-core is the \eqn{h} most cited items, ties at the
#' boundary broken by the order of the input (see [established-indices]).
#' Indices of an empty record are 0.
#'
#' @inheritParams h_index
#' @param years the year of publication of each item, aligned with `x`.
#' @param now the current year; by default the latest year in `years`. It may
#'   not be earlier than that.
#' @param authors the number of authors of each item, aligned with `x`:
#'   whole numbers of at least 1.
#' @param na.rm logical: drop the items with a missing count, year or
#'   number of authors? When `FALSE`, such an item makes the result `NA`.
#' @return A double.
#' @references
#' Batista, P. D., Campiteli, M. G., Kinouchi, O. and Martinez, A. S.
#' (2006). Is it possible to compare researchers with different scientific
#' interests? *Scientometrics*, 68(1), 179--189.
#' \doi{10.1007/s11192-006-0090-4}
#'
#' Harzing, A. W. (2007). Publish or Perish. \url{https://harzing.com/resources/publish-or-perish}
#'
#' Hirsch, J. E. (2005). An index to quantify an individual's scientific
#' research output. *Proceedings of the National Academy of Sciences*,
#' 102(46), 16569--16572. \doi{10.1073/pnas.0507655102}
#'
#' Jin, B. (2007). The AR-index: complementing the h-index. *ISSI
#' Newsletter*, 3(1), 6.
#'
#' Sidiropoulos, A., Katsaros, D. and Manolopoulos, Y. (2007). Generalized
#' Hirsch h-index for disclosing latent facts in citation networks.
#' *Scientometrics*, 72(2), 253--280. \doi{10.1007/s11192-007-1722-z}
#' @family established indices
#' @examples
#' x <- c(30, 12, 8, 5, 2)
#' years <- c(2015, 2018, 2020, 2022, 2024)
#' authors <- c(3, 1, 2, 4, 1)
#' m_quotient(x, years, now = 2024) # h = 4 over 10 years
#' hc_index(x, years, now = 2024)
#' awcr(x, years, now = 2024)
#' awcr(x, years, now = 2024, authors = authors)
#' aw_index(x, years, now = 2024)
#' hi_index(x, authors)             # 16 / 10
#' hi_norm(x, authors)
#' @name time-author-indices
NULL

#' @rdname time-author-indices
#' @export
m_quotient <- function(x, years, now = NULL, na.rm = FALSE) {
  if (missing(years)) years <- NULL
  aligned_record(x, years, NULL, now, na.rm, need_years = TRUE,
                 function(lay, r) est_m_quotient(lay, r$years, r$now))
}

#' @rdname time-author-indices
#' @export
hc_index <- function(x, years, now = NULL, na.rm = FALSE) {
  if (missing(years)) years <- NULL
  aligned_record(x, years, NULL, now, na.rm, need_years = TRUE,
                 function(lay, r) est_hc(lay, r$years, r$now))
}

#' @rdname time-author-indices
#' @export
awcr <- function(x, years, now = NULL, authors = NULL, na.rm = FALSE) {
  if (missing(years)) years <- NULL
  aligned_record(x, years, authors, now, na.rm, need_years = TRUE,
                 function(lay, r) est_awcr(lay, r$years, r$now, r$authors))
}

#' @rdname time-author-indices
#' @export
aw_index <- function(x, years, now = NULL, authors = NULL, na.rm = FALSE) {
  if (missing(years)) years <- NULL
  sqrt(awcr(x, years, now, authors, na.rm))
}

#' @rdname time-author-indices
#' @export
hi_index <- function(x, authors, na.rm = FALSE) {
  if (missing(authors)) authors <- NULL
  aligned_record(x, NULL, authors, NULL, na.rm, need_authors = TRUE,
                 function(lay, r) est_hi(lay, r$authors))
}

#' @rdname time-author-indices
#' @export
hi_norm <- function(x, authors, na.rm = FALSE) {
  if (missing(authors)) authors <- NULL
  aligned_record(x, NULL, authors, NULL, na.rm, need_authors = TRUE,
                 function(lay, r) est_hi_norm(lay, r$authors))
}
