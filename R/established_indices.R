# The established Hirsch-type indices of one record: each is the formula of
# engine_established.R on the layout of that record alone.

# The tapered h-index of one sorted record, over blocks of items, so that
# its temporaries stay small for records of any length.
tapered_one <- function(x) {
  n <- length(x)
  block <- 2^20
  total <- 0
  for (s in seq.int(1, by = block, length.out = ceiling(n / block))) {
    e <- min(n, s + block - 1)
    lay <- list(x = x[s:e], rank = s:e, gid = rep.int(1L, e - s + 1), starts = 0L,
                sizes = e - s + 1, m = 1L)
    total <- total + batch_tapered(lay)
  }
  total
}

# Shared body of the single-record functions of x alone.  `lead` gives the
# number of leading items the index depends on, from the sorted record and
# its h-index; the layout holds those alone, so that long records need no
# temporaries of their full length.
one_record <- function(x, na.rm, f, lead = NULL, call = parent.frame()) {
  x <- prepare_record(x, na.rm, call = call)
  if (is.null(x)) return(NA_real_)
  if (is.null(lead)) return(f(single_layout(x)))
  n <- length(x)
  core <- index_reach(x)
  h <- .C(C_index_h_log, core, length(core), out = double(1L), NAOK = TRUE)$out
  k <- min(n, lead(x, h))
  lay <- single_layout(if (k < n) x[seq_len(k)] else x, h)
  f(lay)
}
# the h-core and the item after it
lead_core <- function(x, h) h + 1

#' Indices of the h-core and of Hirsch type
#'
#' Indices that the common citation-analysis tools report beside the
#' h-index, each computed from the record sorted in non-increasing order as
#' \eqn{x_1 \ge x_2 \ge \dots \ge x_n}, with \eqn{h} its h-index and the
#' h-core its \eqn{h} most cited items.
#'
#' \describe{
#' \item{`e_index`}{the excess citations of the h-core beyond the \eqn{h^2}
#'   that the h-index accounts for, \eqn{\sqrt{\sum_{j \le h} x_j - h^2}}{sqrt(sum_{j <= h} x_j - h^2)}
#'   (Zhang 2009);}
#' \item{`hg_index`}{the geometric mean of the h- and g-index,
#'   \eqn{\sqrt{h g}}{sqrt(h g)} (Alonso et al. 2010);}
#' \item{`a_index`}{the mean number of citations of the h-core (Jin 2006);}
#' \item{`r_index`}{\eqn{\sqrt{\sum_{j \le h} x_j}}{sqrt(sum_{j <= h} x_j)} (Jin et al. 2007);}
#' \item{`h2_index`}{the largest \eqn{k} such that \eqn{k} items have at
#'   least \eqn{k^2} citations each (Kosmulski 2006);}
#' \item{`i_index`}{the number of items with at least `k` citations; `k = 10`
#'   gives the i10-index that Google Scholar reports;}
#' \item{`w_index`}{the largest \eqn{w} such that \eqn{w} items have at least
#'   \eqn{10 w} citations each (Wu 2010);}
#' \item{`maxprod`}{\eqn{\max_k k x_k}{max_k k x_k}, the area of the largest rectangle
#'   under the citation curve (Kosmulski 2007);}
#' \item{`real_h_index`}{the abscissa at which the line through
#'   \eqn{(h, x_h)} and \eqn{(h + 1, x_{h + 1})} crosses the diagonal,
#'   \eqn{((h + 1) x_h - h x_{h + 1}) / (1 + x_h - x_{h + 1})}, a value in
#'   \eqn{[h, h + 1)} (Rousseau 2006);}
#' \item{`rational_h_index`}{\eqn{h + 1 - m / (2h + 1)}, where \eqn{m} is the
#'   number of citations that the \eqn{h + 1} most cited items still lack
#'   for an h-index of \eqn{h + 1}, and \eqn{2h + 1} is the most they can
#'   lack; a value in \eqn{(h, h + 1]} (Ruane and Tol 2008);}
#' \item{`tapered_h_index`}{every citation in the Ferrers diagram of the
#'   record counts: the \eqn{i}-th citation of the item of rank \eqn{j}
#'   scores \eqn{1 / (2 \max(i, j) - 1)}{1 / (2 max(i, j) - 1)}, so that an \eqn{h \times h}{h x h} square
#'   scores \eqn{h} (Anderson et al. 2008).}
#' }
#'
#' Conventions at the edges, the same in every function: an empty or
#' uncited record has \eqn{h = 0} and an empty h-core, whose sum is 0, so the
#' e-, a- and r-index are 0 (the a-index, a mean over no items, is taken as
#' 0). The h-core is exactly the \eqn{h} most cited items; items tied with
#' the \eqn{h}-th one beyond rank \eqn{h} are not in it (which matters only
#' for the indices that look at more than citations, such as [hi_index()],
#' where tied items enter by increasing number of authors).
#' The real h-index is 0 when \eqn{h = 0}; when \eqn{h = n} the record is
#' continued by an uncited item, \eqn{x_{n + 1} = 0}, as is the missing item
#' \eqn{h + 1} of the rational h-index. The tapered h-index counts whole
#' citations: non-whole counts are rounded down.
#'
#' @inheritParams h_index
#' @param k the citation threshold of `i_index`.
#' @return A double; `NA` for a record with missing counts unless
#'   `na.rm = TRUE`.
#' @references
#' Alonso, S., Cabrerizo, F. J., Herrera-Viedma, E. and Herrera, F. (2010).
#' hg-index: a new index to characterize the scientific output of
#' researchers based on the h- and g-indices. *Scientometrics*, 82(2),
#' 391--400. \doi{10.1007/s11192-009-0047-5}
#'
#' Anderson, T. R., Hankin, R. K. S. and Killworth, P. D. (2008). Beyond the
#' Durfee square: enhancing the h-index to score total publication output.
#' *Scientometrics*, 76(3), 577--588. \doi{10.1007/s11192-007-2071-2}
#'
#' Jin, B. (2006). h-index: an evaluation indicator proposed by scientist.
#' *Science Focus*, 1(1), 8--9.
#'
#' Jin, B., Liang, L., Rousseau, R. and Egghe, L. (2007). The R- and
#' AR-indices: complementing the h-index. *Chinese Science Bulletin*, 52(6),
#' 855--863. \doi{10.1007/s11434-007-0145-9}
#'
#' Kosmulski, M. (2006). A new Hirsch-type index saves time and works
#' equally well as the original h-index. *ISSI Newsletter*, 2(3), 4--6.
#'
#' Kosmulski, M. (2007). MAXPROD: a new index for assessment of the
#' scientific output of an individual, and a comparison with the h-index.
#' *Cybermetrics*, 11(1), paper 5.
#'
#' Rousseau, R. (2006). Simple models and the corresponding h- and g-index.
#' E-LIS, \url{http://eprints.rclis.org/6153/}.
#'
#' Ruane, F. and Tol, R. S. J. (2008). Rational (successive) h-indices: an
#' application to economics in the Republic of Ireland. *Scientometrics*,
#' 75(2), 395--405. \doi{10.1007/s11192-007-1869-7}
#'
#' Wu, Q. (2010). The w-index: a measure to assess scientific impact by
#' focusing on widely cited papers. *Journal of the American Society for
#' Information Science and Technology*, 61(3), 609--614.
#' \doi{10.1002/asi.21276}
#'
#' Zhang, C.-T. (2009). The e-index, complementing the h-index for excess
#' citations. *PLoS ONE*, 4(5), e5429. \doi{10.1371/journal.pone.0005429}
#' @family established indices
#' @examples
#' x <- c(20, 12, 9, 7, 4, 3, 1, 0)      # h = 4, g = 7
#' e_index(x)          # sqrt(48 - 16)
#' hg_index(x)         # sqrt(4 * 7)
#' a_index(x)          # 48 / 4
#' r_index(x)          # sqrt(48)
#' h2_index(x)         # 3: 20 >= 1, 12 >= 4, 9 >= 9
#' i_index(x)          # 2 items with at least 10 citations
#' w_index(x)          # 1
#' maxprod(x)          # 28 = 4 * 7
#' real_h_index(x)     # (5 * 7 - 4 * 4) / (1 + 7 - 4) = 4.75
#' rational_h_index(x) # 5 - 1 / 9
#' tapered_h_index(x)
#' @name established-indices
NULL

#' @rdname established-indices
#' @export
e_index <- function(x, na.rm = FALSE) one_record(x, na.rm, batch_e, lead_core)

#' @rdname established-indices
#' @export
hg_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  x <- index_reach(x)
  n <- length(x)
  g <- .C(C_index_g, x, n, out = double(1L), NAOK = TRUE)$out
  sqrt(.C(C_index_h_log, x, n, out = double(1L), NAOK = TRUE)$out * g)
}

#' @rdname established-indices
#' @export
a_index <- function(x, na.rm = FALSE) one_record(x, na.rm, batch_a, lead_core)

#' @rdname established-indices
#' @export
r_index <- function(x, na.rm = FALSE) one_record(x, na.rm, batch_r, lead_core)

#' @rdname established-indices
#' @export
h2_index <- function(x, na.rm = FALSE) {
  # x_j >= j^2 needs j <= sqrt(x_1)
  one_record(x, na.rm, batch_h2, function(x, h) if (length(x)) floor(sqrt(x[1L])) + 1 else 0)
}

#' @rdname established-indices
#' @export
i_index <- function(x, k = 10, na.rm = FALSE) {
  k <- check_number(k, "k")
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  as.double(sum(x >= k))
}

#' @rdname established-indices
#' @export
w_index <- function(x, na.rm = FALSE) {
  # x_j >= 10 j needs j <= x_1 / 10
  one_record(x, na.rm, batch_w, function(x, h) if (length(x)) floor(x[1L] / 10) + 1 else 0)
}

#' @rdname established-indices
#' @export
maxprod <- function(x, na.rm = FALSE) {
  # the area of the largest rectangle under the step function, l_infinity
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  prod(linf_sorted(x, length(x)))
}

#' @rdname established-indices
#' @export
real_h_index <- function(x, na.rm = FALSE) one_record(x, na.rm, batch_real_h, lead_core)

#' @rdname established-indices
#' @export
rational_h_index <- function(x, na.rm = FALSE) one_record(x, na.rm, batch_rational_h, lead_core)

#' @rdname established-indices
#' @export
tapered_h_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  tapered_one(x)
}
