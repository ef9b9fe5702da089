#' The h-index
#'
#' The h-index is the largest number h such that h of the items have been
#' cited at least h times each: a single number that weighs the size of a
#' body of work against its impact.
#'
#' The record may come in any order; it is sorted in non-increasing order
#' internally (an already sorted record is used as it is). Counts need not be
#' whole numbers.
#'
#' @param x a numeric vector of non-negative citation counts, one per item.
#' @param method `"binary"` (the default) finds h by a binary search in
#'   O(log n) steps; `"scan"` walks down the sorted record. Both give the
#'   same result.
#' @param na.rm logical: drop `NA` and `NaN` counts? When `FALSE`, a record
#'   holding one gives `NA`.
#' @return The h-index, a double between 0 and `length(x)`; 0 for an empty
#'   record, `NA` for a record with missing counts unless `na.rm = TRUE`.
#' @references Hirsch, J. E. (2005). An index to quantify an individual's
#'   scientific research output. *Proceedings of the National Academy of
#'   Sciences*, 102(46), 16569--16572. \doi{10.1073/pnas.0507655102}
#' @seealso [g_index()], [rp_index()], [impact()] for all indices at once.
#' @family step-function indices
#' @examples
#' h_index(c(5, 4, 3, 2, 1))           # 3
#' h_index(c(1, 10, 3, 0, 7))          # any order: 3
#' h_index(c(10, NA, 4), na.rm = TRUE) # 2
#' @export
h_index <- function(x, method = c("binary", "scan"), na.rm = FALSE) {
  # the default costs nothing; anything else is checked
  scan <- !missing(method) && check_choice(method, c("binary", "scan"), "method") == "scan"
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  if (length(x) > 1024L) x <- index_reach(x)
  if (scan)
    .C(C_index_h, x, length(x), double(1L), NAOK = TRUE)[[3L]]
  else
    .C(C_index_h_log, x, length(x), double(1L), NAOK = TRUE)[[3L]]
}

#' The g-index
#'
#' The g-index is the largest number g such that the g most cited items
#' together have at least g^2 citations. It rewards highly cited items that
#' the h-index ignores once they are in the h-core.
#'
#' The record is not extended with fictitious uncited items, so the g-index
#' never exceeds the number of items.
#'
#' @inheritParams h_index
#' @return The g-index, a double between 0 and `length(x)`.
#' @references Egghe, L. (2006). Theory and practise of the g-index.
#'   *Scientometrics*, 69(1), 131--152. \doi{10.1007/s11192-006-0144-7}
#' @family step-function indices
#' @examples
#' g_index(c(10, 5, 1)) # 3
#' g_index(c(3, 0, 0))  # 1
#' @export
g_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  if (length(x) > 1024L) x <- index_reach(x)
  .C(C_index_g, x, length(x), double(1L), NAOK = TRUE)[[3L]]
}

# The leading items of a sorted record that its h- and g-index can reach.
# Neither index exceeds x_1: h items of at least h citations each, or g
# items with g^2 citations in all, need x_1 >= h and x_1 >= g.  Both
# routines give the same on those items as on the whole record, and .C,
# which copies its arguments, then copies those alone.
index_reach <- function(x) {
  if (length(x) && x[1L] < length(x)) x[seq_len(x[1L])] else x
}

#' The S-statistic
#'
#' The S-statistic carries the idea of the h-index over to values on a
#' common scale, typically scores in \eqn{[0, 1]}: with the values sorted in
#' non-increasing order as \eqn{x_1 \ge \dots \ge x_n}, it is
#' \deqn{S = \max_{j = 1, \dots, n} \min(x_j, j / n),}{S = max_{j = 1, ..., n} min(x_j, j / n),}
#' the side of the largest square under the step function once the ranks
#' are rescaled to \eqn{[0, 1]}.
#'
#' @param x a numeric vector of values; negative values are allowed.
#' @inheritParams h_index
#' @return The S-statistic, a double; 0 for an empty vector.
#' @references Gagolewski, M. and Grzegorzewski, P. (2010). S-statistics and
#'   their basic properties. In C. Borgelt et al. (eds.), *Combining Soft
#'   Computing and Statistical Methods in Data Analysis*, Advances in
#'   Intelligent and Soft Computing 77, 281--288. Springer.
#' @family step-function indices
#' @examples
#' s_statistic(c(0.9, 0.6, 0.2))  # 0.6
#' s_statistic(c(0.9, 0.3, 0.25)) # 1/3
#' @export
s_statistic <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm, nonneg = FALSE)
  if (is.null(x)) return(NA_real_)
  .C(C_Sstat2, x, length(x), double(1L), NAOK = TRUE)[[3L]]
}
