# Indices that also use the year of each item or its number of authors.
# Years enter through the age of each item, now - year + 1 (at least 1).

# The age of each item at `now`, now - year + 1: an item of the current year
# is in its first year.  Items published after `now` (in press, or dated by
# next year's issue) count as being in their first year too; one message
# says how many there are.
item_age <- function(years, now) {
  age <- now - years + 1
  late <- !is.na(age) & age < 1
  note_late_items(sum(late), now)
  age[late] <- 1
  age
}

# The message on the k items published after `now`, in memory and in the
# database alike.
note_late_items <- function(k, now) {
  if (k > 0)
    message(sprintf("%d item%s published after now = %g %s counted with age 1",
                    k, if (k == 1) "" else "s", now, if (k == 1) "is" else "are"))
}

# Checks a record with its aligned years and numbers of authors, drops the
# items with missing values (na.rm) and sorts everything by decreasing count,
# ties by increasing number of authors (so that the h-core does not depend on
# the order of the input).  Returns NULL when a missing value makes the
# result NA, otherwise the counts `x`, the `age` and the `authors` of the
# items.
prepare_aligned <- function(x, years = NULL, authors = NULL, now = NULL,
                            na.rm = FALSE, need_years = FALSE,
                            need_authors = FALSE, call = parent.frame()) {
  x <- check_counts_type(x, call = call)
  check_flag(na.rm, "na.rm", call = call)
  if (need_years && is.null(years)) stop_arg("years must be given", call = call)
  if (need_authors && is.null(authors)) stop_arg("authors must be given", call = call)
  n <- length(x)
  years <- check_years(years, n, call = call)
  authors <- check_authors(authors, n, call = call)
  if (!is.null(years)) now <- check_now(now, call = call)
  x <- as.double(x)
  check_count_values(x[!is.na(x)], x0 = x, call = call)
  miss <- is.na(x)
  if (!is.null(years)) miss <- miss | is.na(years)
  if (!is.null(authors)) miss <- miss | is.na(authors)
  if (any(miss)) {
    if (!na.rm) return(NULL)
    keep <- !miss
    x <- x[keep]
    if (!is.null(years)) years <- years[keep]
    if (!is.null(authors)) authors <- authors[keep]
  }
  o <- if (is.null(authors)) order(x, decreasing = TRUE, method = "radix")
       else order(x, authors, decreasing = c(TRUE, FALSE), method = "radix")
  list(x = x[o],
       age = if (!is.null(years)) item_age(years[o], now),
       authors = if (!is.null(authors)) authors[o])
}

aligned_record <- function(x, years, authors, now, na.rm, f,
                           need_years = FALSE, need_authors = FALSE, call = parent.frame()) {
  r <- prepare_aligned(x, years, authors, now, na.rm, need_years, need_authors, call = call)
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
#'   by its age (Sidiropoulos et al. 2007, with their \eqn{\gamma = 4}{gamma = 4},
#'   \eqn{\delta = 1}{delta = 1});}
#' \item{`awcr`}{the age-weighted citation rate
#'   \eqn{\sum c / (now - y + 1)}{sum c / (now - y + 1)} over all items, each divided by its number
#'   of authors when `authors` is given; `aw_index` is its square root (the
#'   form Harzing's Publish or Perish reports, after the AR-index of Jin
#'   2007);}
#' \item{`hi_index`}{the individual h-index \eqn{h^2 / N}, where \eqn{N} is
#'   the number of authors of the h-core's items counted over all of them
#'   (Batista et al. 2006);}
#' \item{`hi_norm`}{the h-index of the citations divided by each item's
#'   number of authors (as Publish or Perish reports it);}
#' \item{`hm_index`}{Schreiber's hm-index: with the items ranked by
#'   decreasing count, the effective rank of the item of rank \eqn{j} is
#'   \eqn{r_j = \sum_{i \le j} 1 / a_i}{r_j = sum_{i <= j} 1 / a_i}, with
#'   \eqn{a_i} the number of authors; hm is the largest \eqn{r_j} such that
#'   the item of rank \eqn{j} has at least \eqn{r_j} citations (Schreiber
#'   2008).}
#' }
#'
#' An item's age is \eqn{now - y + 1}: an item of the current year is in its
#' first year. `now` is the current calendar year unless given (give it for
#' a reproducible report); an item published after `now` (in press, or
#' dated by next year's issue) counts with age 1, and a message says how
#' many such items there are. The h-core is the \eqn{h} most cited items;
#' items tied on their count at its boundary enter it by increasing number
#' of authors, so that no index depends on the order of the input. Indices
#' of an empty record are 0.
#'
#' @inheritParams h_index
#' @param years the year of publication of each item, aligned with `x`.
#' @param now the current year: by default the current calendar year.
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
#' Schreiber, M. (2008). To share the fame in a fair way, hm modifies h for
#' multi-authored manuscripts. *New Journal of Physics*, 10, 040201.
#' \doi{10.1088/1367-2630/10/4/040201}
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
#' m_quotient(x, years)             # now = this year
#' hc_index(x, years, now = 2024)
#' awcr(x, years, now = 2024)
#' awcr(x, years, now = 2024, authors = authors)
#' aw_index(x, years, now = 2024)
#' hi_index(x, authors)             # 16 / 10
#' hi_norm(x, authors)
#' hm_index(x, authors)             # effective ranks 1/3, 4/3, 11/6, 25/12, ...
#' @name time-author-indices
NULL

#' @rdname time-author-indices
#' @export
m_quotient <- function(x, years, now = NULL, na.rm = FALSE) {
  if (missing(years)) years <- NULL
  aligned_record(x, years, NULL, now, na.rm, need_years = TRUE,
                 function(lay, r) batch_m_quotient(lay, r$age))
}

#' @rdname time-author-indices
#' @export
hc_index <- function(x, years, now = NULL, na.rm = FALSE) {
  if (missing(years)) years <- NULL
  aligned_record(x, years, NULL, now, na.rm, need_years = TRUE,
                 function(lay, r) batch_hc(lay, r$age))
}

#' @rdname time-author-indices
#' @export
awcr <- function(x, years, now = NULL, authors = NULL, na.rm = FALSE) {
  if (missing(years)) years <- NULL
  aligned_record(x, years, authors, now, na.rm, need_years = TRUE,
                 function(lay, r) batch_awcr(lay, r$age, r$authors))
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
                 function(lay, r) batch_hi(lay, r$authors))
}

#' @rdname time-author-indices
#' @export
hi_norm <- function(x, authors, na.rm = FALSE) {
  if (missing(authors)) authors <- NULL
  aligned_record(x, NULL, authors, NULL, na.rm, need_authors = TRUE,
                 function(lay, r) batch_hi_norm(lay, r$authors))
}

#' @rdname time-author-indices
#' @export
hm_index <- function(x, authors, na.rm = FALSE) {
  if (missing(authors)) authors <- NULL
  aligned_record(x, NULL, authors, NULL, na.rm, need_authors = TRUE,
                 function(lay, r) batch_hm(lay, r$authors))
}
