# The established Hirsch-type indices of one record: the formulas of
# engine_established.R written out for a single sorted record, each reading
# only the leading items it depends on, and adding as the engine adds (in
# double precision, from the most cited item on), so that both give the
# same doubles.

# The h-index of a prepared record, from the items it can reach (a short
# record calls the routine itself, without this closure).
record_h <- function(x) {
  if (length(x) > 1024L) x <- index_reach(x)
  .C(C_index_h_log, x, length(x), double(1L), NAOK = TRUE)[[3L]]
}

# The sum of v in double precision, from left to right, as rowsum() adds
# the items of a record in the engine: a loop up to a few hundred values,
# where rowsum()'s own checks would cost more, and rowsum() beyond.
seq_sum <- function(v) {
  if (length(v) > 256L) return(rowsum(v, rep.int(1L, length(v)), reorder = FALSE)[1L])
  s <- 0
  for (a in v) s <- s + a
  s
}

# The h-core sum in units of the largest count, where the sum itself
# overflows (counts near the largest double): f(scaled sum, x_1, h) gives the
# index from it, with nothing that overflows.
core_scaled1 <- function(x, h, f) f(seq_sum(x[seq_len(h)] / x[1L]), x[1L], h)

# The tapered h-index of one sorted record, over blocks of items, so that
# its temporaries stay small for records of any length.
tapered_one <- function(x) {
  n <- length(x)
  block <- 2^20
  if (n <= block) return(seq_sum(tapered_scores(x, seq_len(n))))
  total <- 0
  for (s in seq.int(1, by = block, length.out = ceiling(n / block))) {
    e <- min(n, s + block - 1)
    total <- total + seq_sum(tapered_scores(x[s:e], s:e))
  }
  total
}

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
e_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  h <- if (length(x) > 1024L) record_h(x) else
    .C(C_index_h_log, x, length(x), double(1L), NAOK = TRUE)[[3L]]
  s <- seq_sum(x[seq_len(h)])
  if (is.finite(s)) return(sqrt(max(s - h^2, 0)))
  core_scaled1(x, h, function(sum, top, h) sqrt(top) * sqrt(max(sum - h^2 / top, 0)))
}

#' @rdname established-indices
#' @export
hg_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  if (length(x) > 1024L) x <- index_reach(x)
  n <- length(x)
  g <- .C(C_index_g, x, n, double(1L), NAOK = TRUE)[[3L]]
  sqrt(.C(C_index_h_log, x, n, double(1L), NAOK = TRUE)[[3L]] * g)
}

#' @rdname established-indices
#' @export
a_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  h <- if (length(x) > 1024L) record_h(x) else
    .C(C_index_h_log, x, length(x), double(1L), NAOK = TRUE)[[3L]]
  if (h == 0) return(0)
  s <- seq_sum(x[seq_len(h)])
  if (is.finite(s)) return(s / h)
  core_scaled1(x, h, function(sum, top, h) sum / h * top)
}

#' @rdname established-indices
#' @export
r_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  h <- if (length(x) > 1024L) record_h(x) else
    .C(C_index_h_log, x, length(x), double(1L), NAOK = TRUE)[[3L]]
  s <- seq_sum(x[seq_len(h)])
  if (is.finite(s)) return(sqrt(s))
  core_scaled1(x, h, function(sum, top, h) sqrt(sum) * sqrt(top))
}

#' @rdname established-indices
#' @export
h2_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  # x_j >= j^2 needs j <= sqrt(x_1)
  if (!length(x)) return(0)
  j <- seq_len(min(length(x), floor(sqrt(x[1L])) + 1))
  as.double(sum(x[j] >= j^2))
}

#' @rdname established-indices
#' @export
i_index <- function(x, k = 10, na.rm = FALSE) {
  if (!missing(k)) k <- check_number(k, "k")
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  as.double(sum(x >= k))
}

#' @rdname established-indices
#' @export
w_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  # x_j >= 10 j needs j <= x_1 / 10
  if (!length(x)) return(0)
  j <- seq_len(min(length(x), floor(x[1L] / 10) + 1))
  as.double(sum(x[j] >= 10 * j))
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
real_h_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  h <- if (length(x) > 1024L) record_h(x) else
    .C(C_index_h_log, x, length(x), double(1L), NAOK = TRUE)[[3L]]
  if (h == 0) return(0)
  xh <- x[h]
  xh1 <- if (h < length(x)) x[h + 1] else 0 # h = n: an uncited item follows
  # h plus a fraction below 1 (see batch_real_h()), the largest double
  # below h + 1 where the fraction rounds up to 1
  out <- h + (xh - h) / (1 + xh - xh1)
  if (out >= h + 1) (h + 1) * (1 - .Machine$double.eps / 2) else out
}

#' @rdname established-indices
#' @export
rational_h_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  h <- if (length(x) > 1024L) record_h(x) else
    .C(C_index_h_log, x, length(x), double(1L), NAOK = TRUE)[[3L]]
  n <- length(x)
  # citations the first h + 1 items still lack to reach h + 1 each; an item
  # h + 1 that does not exist lacks all of them
  lack <- h + 1 - x[seq_len(min(n, h + 1))]
  lack[lack < 0] <- 0
  lack <- seq_sum(lack) + (h + 1) * (n < h + 1)
  h + 1 - lack / (2 * h + 1)
}

#' @rdname established-indices
#' @export
tapered_h_index <- function(x, na.rm = FALSE) {
  x <- prepare_record(x, na.rm)
  if (is.null(x)) return(NA_real_)
  tapered_one(x)
}
