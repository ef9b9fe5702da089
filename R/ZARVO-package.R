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
#' [rp_index()] (radius of the largest \eqn{\ell_p} quarter-ball under the
#' citation curve, for finite p and p = Inf) and [lp_index()] (semi-axes of
#' the largest \eqn{\ell_p} quarter-ellipse; for p = Inf the largest
#' rectangle).
#'
#' @section Established indices:
#' Of the h-core and Hirsch type ([established-indices]): [e_index()],
#' [hg_index()], [a_index()], [r_index()], [h2_index()], [i_index()] (i10),
#' [w_index()], [maxprod()], [real_h_index()], [rational_h_index()],
#' [tapered_h_index()]. With publication years and numbers of authors
#' ([time-author-indices]): [m_quotient()], [hc_index()], [awcr()],
#' [aw_index()], [hi_index()], [hi_norm()].
#'
#' @section The h-index distribution under Pareto type II:
#' [dhindex()], [phindex()], [qhindex()] and [rhindex()].
#'
#' @section Pareto II model and plots:
#' [fit_pareto2()] (maximum likelihood), [hindex_model()] (the observed h
#' against its fitted distribution), [rpareto2()], [plot_record()] and
#' [plot_hindex()].
#'
#' @section Many records at once:
#' [impact()] tabulates every index for one record or for many records
#' given by a grouping vector. The data set [citations] holds a synthetic
#' record of a few hundred authors to try it on.
#'
#' @keywords internal
#' @useDynLib ZARVO, .registration = TRUE, .fixes = "C_"
"_PACKAGE"
