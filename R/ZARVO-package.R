#' ZARVO: exact citation impact indices and the distribution of the h-index
#'
#' ZARVO computes impact indices of citation records, exactly and fast, with
#' a small C++ core, and the exact distribution of the h-index when citation
#' counts follow a Pareto type II law. Every function takes a record as it
#' comes (counts in any order, integer or double, possibly with `NA`).
#'
#' @section Step-function indices:
#' [h_index()] (the h-index, by binary search or scan), [g_index()] (the
#' g-index) and [s_statistic()] (the S-statistic of values on a common
#' scale).
#'
#' @section Geometric indices:
#' [rp_index()] (radius of the largest \eqn{\ell_p}{l_p} quarter-ball under the
#' citation curve, for finite p and p = Inf) and [lp_index()] (semi-axes of
#' the largest \eqn{\ell_p}{l_p} quarter-ellipse; for p = Inf the largest
#' rectangle).
#'
#' @section Established indices:
#' Of the h-core and Hirsch type ([established-indices]): [e_index()],
#' [hg_index()], [a_index()], [r_index()], [h2_index()], [i_index()] (i10),
#' [w_index()], [maxprod()], [real_h_index()], [rational_h_index()],
#' [tapered_h_index()]. With publication years and numbers of authors
#' ([time-author-indices]): [m_quotient()], [hc_index()], [awcr()],
#' [aw_index()], [hi_index()], [hi_norm()] and [hm_index()].
#'
#' @section The h-index distribution under Pareto type II:
#' [dhindex()], [phindex()], [qhindex()] and [rhindex()].
#'
#' @section Pareto II model and plots:
#' [fit_pareto2()] (maximum likelihood, with [gof_pareto2()] for the
#' goodness of fit), [hindex_model()] (the observed h against its
#' distribution under the law of a field), the law [dpareto_ii()] and its
#' relatives, [plot_record()] and [plot_hindex()].
#'
#' @section Many records at once:
#' [impact()] tabulates every index for one record or for many records
#' given by a grouping vector, a list of them or a data frame, one row per
#' record; it also takes a bibliographic table (one row per item, as
#' [read_works()], Scopus and openalexR give them), with full or fractional
#' counting, and a lazy database table, whose indices it computes in SQL.
#' The data set [citations] holds a synthetic record of a few hundred
#' authors to try it on, and [biblio] a synthetic bibliographic export.
#'
#' @section Conventions shared by every function:
#' \describe{
#' \item{The exponent `p`}{of the \eqn{r_p}- and \eqn{l_p}-indices is 2 by
#'   default wherever it appears ([rp_index()], [lp_index()], [impact()],
#'   [plot_record()]).}
#' \item{The year `now`}{of the indices that use publication years is the
#'   current calendar year by default; give it for a reproducible report.
#'   Items published after `now` count with age 1, and a message says how
#'   many there are, for a vector, a data frame and a database table
#'   alike.}
#' \item{Missing values}{make an index `NA`, unless `na.rm = TRUE` drops the
#'   items that lack what the index needs; a missing year or number of
#'   authors affects only the indices that use it. Functions that cannot
#'   return `NA` ([fit_pareto2()], [hindex_model()], [plot_record()]) stop
#'   instead and point to `na.rm = TRUE`. The distribution functions follow
#'   R's rules: `NA` in, `NA` out.}
#' \item{Order}{Results never depend on the order of the items: records are
#'   sorted, and items tied on their count enter the h-core by increasing
#'   number of authors.}
#' \item{Groups}{[impact()] sorts its rows by group, as [aggregate()] does.}
#' \item{Errors}{name the function called and the argument, and say what to
#'   do where the mistake is common; they have the class `"zarvo_error"`.}
#' }
#'
#' @examples
#' x <- c(42, 17, 12, 9, 8, 8, 5, 3, 2, 1, 0, 0)
#' h_index(x)        # 6
#' rp_index(x)       # the r_2-index, 7.616
#' lp_index(x, Inf)  # the largest rectangle under the curve: a = 6, b = 8
#' impact(x, indices = c("h", "g", "rp", "lp"))
#'
#' # one row per author of a bibliographic table
#' head(impact(biblio, indices = c("items", "citations", "h", "g"), now = 2025), 3)
#'
#' # is an h-index of 6 unusual for 12 items under the law of a field?
#' hindex_model(x, reference = fit_pareto2(biblio$TC))
#' @keywords internal
#' @useDynLib ZARVO, .registration = TRUE, .fixes = "C_"
"_PACKAGE"
