#' All indices of one or many citation records
#'
#' Tabulates the number of items, the total number of citations and the
#' indices of this package for one citation record, or for many records at
#' once (one per author, journal or institution, say). `x` is a numeric
#' vector of counts, a bibliographic table (a data frame, one row per item)
#' or a lazy database table.
#'
#' With `by`, the counts are checked and put in order once for all records
#' (one ordering by group and decreasing count). The rows come sorted by
#' group, as from
#' [aggregate()] and dplyr's `summarise()`: factors in the order of their
#' levels (levels that do not occur are left out), other values in
#' increasing order (character strings in the C locale, as
#' `order(method = "radix")` sorts them), several grouping vectors one
#' after another. A missing grouping value is a group of its own and sorts
#' last.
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
#' @param x a numeric vector of non-negative citation counts, a data frame
#'   with one row per item (see Bibliographic tables) or a lazy database
#'   table (see Database tables).
#' @param by for a numeric `x`: `NULL` (one record), a vector or factor of the same length as
#'   `x` that says which record each count belongs to, or a list of such
#'   vectors or a data frame (one record per combination of their values
#'   that occurs). The grouping columns of the result are named after the
#'   names of the list or data frame, `group` for a single unnamed vector.
#'   For a data frame or a database table: the names of the unit columns.
#' @param p the exponent of the \eqn{r_p}- and \eqn{l_p}-indices: a single
#'   positive number, or `Inf` (2 by default, as everywhere in the package).
#' @param na.rm logical: drop the items with a missing count (and, for the
#'   columns that need them, a missing year or number of authors)?
#' @param years,authors optional vectors aligned with `x`: the year of
#'   publication and the number of authors of each item (for a data frame or
#'   a database table: the names of those columns). They add the columns of
#'   the indices that need them.
#' @param now the current year for the indices that use `years`: by default
#'   the current calendar year; give it for a reproducible report.
#' @param indices `NULL` (every column the inputs allow) or the names of the
#'   columns to compute: column names, the aliases `"lp"` and `"linf"` (both
#'   semi-axes) or the names of families, `"counts"` (items, citations),
#'   `"step"` (h, g), `"geometric"`, `"established"`, `"years"`, `"authors"`
#'   and `"years_authors"`. Only what is asked for is computed; the columns
#'   keep the order of the table.
#' @param parallel logical: evaluate the records in chunks through the
#'   future framework (package future.apply), on the workers of the current
#'   `future::plan()`: forked or separate local processes, a cluster, or a
#'   scheduler through its future backend. The result is the same as
#'   without.
#' @param citations for a data frame or a lazy database table: the name of
#'   its column of citation counts.
#' @param sep the separator of the elements of a multi-valued unit field in
#'   a data frame (`";"`, as bibliometrix and Scopus write them), or `NULL`
#'   for single values.
#' @param counting `"full"` (each item counts for every unit it names) or
#'   `"fractional"` (for a data frame: an item shared by \eqn{k} units counts
#'   \eqn{1/k} for each).
#' @param since,until the first and the last year of publication to keep,
#'   or `NULL`.
#' @param normalise for a data frame: `NULL`, or the names of the columns
#'   that define each item's reference set (field, year, document type, such
#'   as `c("WC", "PY", "DT")`); adds the field-normalised columns (see Field
#'   normalisation).
#' @param reference_table with `normalise`: `NULL` (the items of `x` are the
#'   reference) or a larger data frame with the same columns that supplies
#'   the reference sets, as in [item_scores()].
#' @param min_reference with `normalise`: the least number of items
#'   (counted fractionally) of a reference set whose items get scores.
#' @section Field normalisation:
#' With `normalise`, each item is scored against its reference set by
#' [item_scores()] (whose help page states the definitions and their
#' sources), and the table gains, per unit, `tncs` and `mncs` (the total and
#' the mean normalised citation score), `p_top1`, `p_top10`, `p_top50` (the
#' number of the unit's items in the top 1 %, 10 % and 50 % of their
#' reference sets, ties at a boundary counted by their share), `pp_top1`,
#' `pp_top10`, `pp_top50` (those numbers over the unit's scored items) and
#' `mean_percentile`. With `counting = "fractional"` an item shared by
#' \eqn{k} units weighs \eqn{1/k} in every sum and in the number of items
#' they are divided by, as in the Leiden Ranking. Items without a score (no
#' reference set, or one smaller than `min_reference`, counted by a message)
#' are left out of these columns, and a unit without scored items has `NA`
#' there; `tncs` and `mncs` also leave out items whose reference set has no
#' citations.
#' @section Bibliographic tables:
#' For a data frame, `by`, `citations`, `years` and `authors` name its
#' columns. Without them, the columns of three common layouts are found by
#' name: a frame of the bibliometrix package (`AU` the authors, `TC` the
#' citations, `PY` the year; `SO` the source, `AU_UN` the affiliations and
#' `AU_CO` the countries to give as `by`), a Scopus CSV export read by
#' [read.csv()] (`Authors`, `Cited.by` or `"Cited by"`, `Year`,
#' `Source.title`) and an openalexR works table (`author`, a list-column of
#' data frames whose `au_display_name` names the authors, `cited_by_count`,
#' `publication_year`, `so`). So `impact(M)` gives one row per author and
#' `impact(M, by = "SO")` one row per source.
#'
#' A unit field may hold several elements per item, separated by `sep`
#' (authors, affiliations, countries, keywords), or be a list-column (each
#' cell a character vector, or a data frame whose name column is
#' `au_display_name`, `display_name`, `name` or else its first character
#' column). Elements are trimmed, empty ones dropped, and an element
#' repeated within one item counts once for it. Each item counts for every
#' element (full counting); several unit fields give one row per
#' combination that occurs. An item without any unit (an empty or missing
#' field) is left out, and a message says how many were. Units whose items
#' are all uncited stay in the table, with h = 0. The number of authors of
#' an item is the number of elements of its author field (`AU`, `Authors`
#' or `author`) unless `authors` names a column of counts (`authors = FALSE`
#' leaves it out). The result is a data frame (a tibble when `x` is one),
#' whose unit columns keep their input names, sorted by unit.
#'
#' With `counting = "fractional"`, an item shared by \eqn{k} units gives each
#' of them \eqn{1/k} of its citations and \eqn{1/k} of the item, the
#' fractional counting of Egghe (2008) with fractionally counted citations:
#' `items` is the sum of the shares \eqn{1/k}, `citations` the sum of the
#' shared citations, `cites_per_paper` their ratio, and every index of
#' citation counts (h, g, the geometric and established indices, the indices
#' of years) is the index of the shared counts \eqn{c/k}, with the items
#' ranked as usual. The indices that already divide by the number of authors
#' (`hi`, `hi_norm`, `hm`, `cites_per_author`, `papers_per_author`,
#' `authors_per_paper`, `awcr_pa`, `aw_pa`, `hi_annual`) have no further
#' fractional form and are `NA`.
#'
#' `since` and `until` keep the items published in those years (inclusive);
#' an item without a year is then left out.
#' @section Speed:
#' The counts-only columns are vector formulas over all records at once:
#' the step-function and extreme-value indices (items, citations, h, g,
#' \eqn{r_\infty}{r_Inf}, \eqn{l_\infty}{l_Inf}) and the established
#' ones read the laid-out records in one pass each, and equal the
#' single-record functions exactly (for whole counts; for other counts a
#' near tie of the g-index is settled by the native routine). Only the
#' \eqn{r_p}- and \eqn{l_p}-indices for finite `p` take one native call per
#' record; leave them out with `indices` when they are not needed.
#' @section Database tables:
#' For a lazy table of the dbplyr package (`dplyr::tbl(con, "works")`, one
#' row per item, or per author and item), `by`, `citations` and `years` are
#' column names, and `impact()` returns a lazy table, to be read with
#' `dplyr::collect()`. The query computes, with window functions over one
#' ordering of each record, the columns SQL gives exactly: `items`,
#' `citations`, `cites_per_paper`, `h`, `g`, `e`, `hg`, `a`, `r`, `h2`,
#' `i10`, `w`, `hirsch_a` and (with `years`) `m_quotient`,
#' `citation_years`, `cites_per_year` and `acc1` to `acc20` (the Publish or
#' Perish basics), so that it runs where the data lives (PostgreSQL,
#' SQLite, DuckDB, Spark SQL, BigQuery, ...). Asking for a column that needs
#' the native routines is an error that says how to collect the data first.
#' @return A data frame with one row per record, sorted by group (one row
#'   when `by` is `NULL`), and the columns
#'   \describe{
#'   \item{`group` (or the names of `by`)}{the grouping values of the record
#'     (only when `by` is given);}
#'   \item{`items`}{the number of items, the papers of Publish or Perish
#'     (after removing missing counts with `na.rm = TRUE`);}
#'   \item{`citations`}{the total number of citations;}
#'   \item{`cites_per_paper`}{citations / items (0 without items);}
#'   \item{`h`, `g`}{the h- and g-index ([h_index()], [g_index()]);}
#'   \item{`rp`, `r_inf`}{the \eqn{r_p}-index for the given `p` and for
#'     `p = Inf` ([rp_index()]);}
#'   \item{`lp_a`, `lp_b`}{the semi-axes of the \eqn{l_p}-index
#'     ([lp_index()]);}
#'   \item{`linf_a`, `linf_b`}{the sides of the \eqn{l_\infty}{l_Inf}
#'     rectangle;}
#'   \item{`e`, `hg`, `a`, `r`, `h2`, `i10`, `w`, `maxprod`, `real_h`,
#'     `rational_h`, `tapered_h`}{the indices of [established-indices];}
#'   \item{`hirsch_a`}{Hirsch's a, citations / \eqn{h^2} (Hirsch 2005;
#'     `NA` when h = 0);}
#'   \item{`m_quotient`, `hc`, `awcr`, `aw`}{with `years`
#'     ([time-author-indices]); `m_quotient` is Hirsch's m;}
#'   \item{`citation_years`}{the years from the first item to `now`,
#'     `now` minus the first year plus 1 (0 without items);}
#'   \item{`cites_per_year`}{citations / citation years;}
#'   \item{`acc1`, `acc2`, `acc5`, `acc10`, `acc20`}{the number of items
#'     with at least 1, 2, 5, 10 or 20 citations per year of their age
#'     (Harzing's ACC_n in Publish or Perish);}
#'   \item{`hi`, `hi_norm`, `hm`}{with `authors`: the individual h-index,
#'     the normalised individual h-index (hI,norm) and Schreiber's hm-index
#'     ([hm_index()]);}
#'   \item{`cites_per_author`}{the sum over the items of citations divided
#'     by the item's number of authors;}
#'   \item{`papers_per_author`}{the sum over the items of 1 / number of
#'     authors;}
#'   \item{`authors_per_paper`}{the mean number of authors (0 without
#'     items);}
#'   \item{`awcr_pa`, `aw_pa`}{with both: the age-weighted citation rate
#'     with each item's citations divided by its number of authors;}
#'   \item{`hi_annual`}{with both: hI,norm divided by the citation years,
#'     Harzing's hI,annual (Harzing, Alakangas and Adams 2014).}
#'   }
#' @references
#' Egghe, L. (2008). Mathematical theory of the h- and g-index in case of
#' fractional counting of authorship. *Journal of the American Society for
#' Information Science and Technology*, 59(10), 1608--1616.
#' \doi{10.1002/asi.20845}
#'
#' Harzing, A. W. (2007). Publish or Perish.
#' \url{https://harzing.com/resources/publish-or-perish}
#'
#' Harzing, A. W., Alakangas, S. and Adams, D. (2014). hIa: an individual
#' annual h-index to accommodate disciplinary and career length
#' differences. *Scientometrics*, 99(3), 811--821.
#' \doi{10.1007/s11192-013-1208-0}
#'
#' Hirsch, J. E. (2005). An index to quantify an individual's scientific
#' research output. *Proceedings of the National Academy of Sciences*,
#' 102(46), 16569--16572. \doi{10.1073/pnas.0507655102}
#'
#' Schreiber, M. (2008). To share the fame in a fair way, hm modifies h for
#' multi-authored manuscripts. *New Journal of Physics*, 10, 040201.
#' \doi{10.1088/1367-2630/10/4/040201}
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
#' # a bibliographic table, one row per item, authors separated by ";"
#' M <- data.frame(AU = c("SMITH J;DOE A", "DOE A; ROE B", "SMITH J", "ROE B"),
#'                 TC = c(10, 4, 0, 7), PY = c(2020, 2021, 2022, 2019),
#'                 SO = c("J1", "J2", "J1", "J1"))
#' impact(M, indices = c("items", "citations", "h", "g", "m_quotient"), now = 2024)
#' impact(M, by = "SO", indices = c("items", "h"), now = 2024)
#' impact(M, counting = "fractional", indices = c("items", "citations", "h"), now = 2024)
#' # only what is asked for
#' impact(citations$citations, by = citations$author, indices = c("h", "g"))[1:3, ]
#' \donttest{
#' if (requireNamespace("dbplyr", quietly = TRUE) &&
#'     requireNamespace("RSQLite", quietly = TRUE)) {
#'   con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
#'   DBI::dbWriteTable(con, "works", citations)
#'   works <- dplyr::tbl(con, "works")
#'   q <- impact(works, by = "author", citations = "citations", indices = c("h", "g"))
#'   head(dplyr::collect(q))
#'   DBI::dbDisconnect(con)
#' }
#' }
#' @export
impact <- function(x, by = NULL, p = 2, na.rm = FALSE, years = NULL,
                   authors = NULL, now = NULL, indices = NULL, parallel = FALSE,
                   citations = NULL, sep = ";", counting = "full", since = NULL,
                   until = NULL, normalise = NULL, reference_table = NULL,
                   min_reference = 10) {
  if (!is.null(normalise) && !is.data.frame(x) && !inherits(x, "tbl_lazy"))
    stop_arg("normalise needs a bibliographic table: give impact() a data frame with ",
             "one row per item and the columns of its field, year or document type")
  if (inherits(x, "tbl_lazy"))
    return(impact_database(x, by = by, citations = citations, years = years,
                           authors = authors, now = now, indices = indices,
                           na.rm = na.rm, p = p))
  if (is.data.frame(x))
    return(impact_frame(x, by = by, citations = citations, years = years,
                        authors = authors, sep = sep, counting = counting,
                        since = since, until = until, now = now, na.rm = na.rm,
                        p = p, indices = indices, parallel = parallel,
                        normalise = normalise, reference_table = reference_table,
                        min_reference = min_reference))
  if (!identical(counting, "full"))
    stop_arg("counting = \"fractional\" needs a bibliographic table: give impact() a data ",
             "frame whose unit field names the units that share each item")
  p <- check_p(p)
  check_flag(na.rm, "na.rm")
  check_flag(parallel, "parallel")
  x <- own_copy(as.double(check_counts_type(x)))
  n <- length(x)
  cols <- grouping_columns(by, n)
  years <- check_years(years, n)
  authors <- check_authors(authors, n)
  want <- resolve_indices(indices, !is.null(years), !is.null(authors))
  if (!is.null(years)) now <- check_now(now)
  if (!is.null(since) || !is.null(until)) {
    # the time window: the items published in it
    if (is.null(years)) stop_arg("since and until need the years of the items: give years")
    keep <- rep(TRUE, n)
    if (!is.null(since)) keep <- keep & !is.na(years) & years >= check_year_bound(since, "since")
    if (!is.null(until)) keep <- keep & !is.na(years) & years <= check_year_bound(until, "until")
    x <- x[keep]
    years <- years[keep]
    if (!is.null(authors)) authors <- authors[keep]
    if (!is.null(cols)) cols[] <- lapply(cols, function(v) v[keep])
    n <- length(x)
  }
  if (n && !all(is.na(x))) {
    rng <- range(x, na.rm = TRUE)
    if (rng[1L] < 0 || rng[2L] == Inf)
      check_count_values(x[!is.na(x)], x0 = x, where = group_where(cols))
  }

  # one ordering by record and decreasing count (ties by increasing number
  # of authors, so that no index depends on the order of the input)
  ord <- order_items(cols, x, authors)
  o <- ord$o
  gid <- ord$gid
  m <- ord$m
  ord$o <- ord$gid <- NULL
  x <- x[o]
  # items without a count (last in their record) leave it (na.rm) or make
  # it NA
  bad_group <- NULL
  if (anyNA(x)) {
    miss <- is.na(x)
    if (!na.rm) bad_group <- unique(gid[miss])
    keep <- !miss
    x <- x[keep]
    gid <- gid[keep]
    o <- o[keep]
    rm(miss, keep)
  }
  age <- if (!is.null(years)) item_age(years[o], now)
  if (!is.null(authors)) authors <- authors[o]
  rm(o, years)
  sizes <- tabulate(gid, nbins = m)
  rm(gid)
  res <- impact_blocks(x, sizes, want, p, age, authors, na.rm, parallel)
  if (length(bad_group)) res[bad_group, ] <- NA
  if (!is.null(ord$labels)) res <- cbind(ord$labels, res)
  res
}

# The columns of impact() by family, in the order of the table.
impact_families <- list(
  counts = c("items", "citations", "cites_per_paper"),
  step = c("h", "g"),
  geometric = c("rp", "r_inf", "lp_a", "lp_b", "linf_a", "linf_b"),
  established = c("e", "hg", "a", "r", "h2", "i10", "w", "maxprod", "real_h",
                  "rational_h", "tapered_h", "hirsch_a"),
  years = c("m_quotient", "hc", "awcr", "aw", "citation_years", "cites_per_year",
            "acc1", "acc2", "acc5", "acc10", "acc20"),
  authors = c("hi", "hi_norm", "hm", "cites_per_author", "papers_per_author",
              "authors_per_paper"),
  years_authors = c("awcr_pa", "aw_pa", "hi_annual")
)
impact_aliases <- list(lp = c("lp_a", "lp_b"), linf = c("linf_a", "linf_b"))

# The columns asked for by `indices` (names of columns, families or the
# aliases "lp" and "linf"), in the order of the table; NULL asks for every
# column that the given inputs allow.
resolve_indices <- function(indices, has_years, has_authors) {
  fam <- impact_families
  all <- unlist(fam, use.names = FALSE)
  avail <- c(fam$counts, fam$step, fam$geometric, fam$established,
             if (has_years) fam$years, if (has_authors) fam$authors,
             if (has_years && has_authors) fam$years_authors)
  if (is.null(indices)) return(avail)
  if (!is.character(indices) || !length(indices) || anyNA(indices))
    stop_arg("indices must be NULL or a character vector of column or family names")
  known <- c(fam, impact_aliases)
  unknown <- setdiff(indices, c(all, names(known)))
  if (length(unknown))
    stop_arg("indices must name columns or families of impact(); unknown: ",
             paste0("\"", unknown, "\"", collapse = ", "), ". Families: ",
             paste(names(fam), collapse = ", "))
  wanted <- unique(unlist(lapply(indices, function(i) if (i %in% names(known)) known[[i]] else i)))
  lacking <- setdiff(wanted, avail)
  if (length(lacking)) {
    needs <- c(if (any(lacking %in% c(fam$years, fam$years_authors)) && !has_years) "years",
               if (any(lacking %in% c(fam$authors, fam$years_authors)) && !has_authors) "authors")
    stop_arg("indices ", paste0("\"", lacking, "\"", collapse = ", "), " need ",
             paste(needs, collapse = " and "), ": give them to impact()")
  }
  all[all %in% wanted]
}

# The table of the columns `want` for the records of a layout.  `age` and
# `authors` are aligned with the laid-out items (NA where unknown); the
# columns that need them use the items that have them (na.rm) or are NA for
# a record that lacks one.
impact_table <- function(lay, want, p, age = NULL, authors = NULL, na.rm = FALSE) {
  has <- function(...) any(c(...) %in% want)
  lay$whole <- all(lay$x == trunc(lay$x))
  res <- list()
  if (has("items")) res$items <- as.double(lay$sizes)
  cites <- if (has("citations", "cites_per_paper", "hirsch_a", "cites_per_year"))
    group_sum(lay$x, lay, lay$whole)
  if (has("citations")) res$citations <- cites
  if (has("cites_per_paper")) res$cites_per_paper <- ifelse(lay$sizes > 0, cites / lay$sizes, 0)
  if (has("h")) res$h <- lay$h
  g <- if (has("g", "hg")) batch_g(lay)
  if (has("g")) res$g <- g
  finite_p <- is.finite(p)
  if (has("r_inf") || has("rp") && !finite_p) rinf <- batch_rinf(lay)
  geo <- if (finite_p && has("rp", "lp_a", "lp_b"))
    batch_rp_lp(lay, p, rp = has("rp"), lp = has("lp_a", "lp_b"))
  if (has("rp")) res$rp <- if (finite_p) geo$rp else rinf
  if (has("r_inf")) res$r_inf <- rinf
  linf <- if (has("linf_a", "linf_b", "maxprod") || has("lp_a", "lp_b") && !finite_p)
    batch_linf(lay)
  if (has("lp_a", "lp_b")) {
    lp <- if (finite_p) geo else linf
    if (has("lp_a")) res$lp_a <- lp$a
    if (has("lp_b")) res$lp_b <- lp$b
  }
  if (has("linf_a")) res$linf_a <- linf$a
  if (has("linf_b")) res$linf_b <- linf$b
  if (has("e", "a", "r")) lay$core <- core_sum(lay)
  if (has("e")) res$e <- est_e(lay)
  if (has("hg")) res$hg <- sqrt(lay$h * g)
  if (has("a")) res$a <- est_a(lay)
  if (has("r")) res$r <- est_r(lay)
  if (has("h2")) res$h2 <- est_h2(lay)
  if (has("i10")) res$i10 <- est_i(lay, 10)
  if (has("w")) res$w <- est_w(lay)
  if (has("maxprod")) res$maxprod <- linf$a * linf$b
  if (has("real_h")) res$real_h <- est_real_h(lay)
  if (has("rational_h")) res$rational_h <- est_rational_h(lay)
  if (has("tapered_h")) res$tapered_h <- est_tapered(lay)
  if (has("hirsch_a")) res$hirsch_a <- ifelse(lay$h > 0, cites / lay$h^2, NA_real_)

  # A year or a number of authors that is missing affects only the indices
  # that need it: they read the layout of the items that have it (one per
  # set of inputs, made once), and are NA for a record that lacks one
  # unless na.rm.
  items_with <- function(...) {
    ok <- Reduce(`&`, lapply(list(...), function(v) !is.na(v)))
    bad <- if (!na.rm && !all(ok)) tabulate(lay$gid[!ok], nbins = lay$m) > 0
    list(lay = sub_layout(lay, ok), ok = ok, bad = bad)
  }
  aligned <- function(s, f) {
    out <- f(s$lay, s$ok)
    if (!is.null(s$bad)) out[s$bad] <- NA
    out
  }
  fam <- impact_families
  Y <- if (has(fam$years)) items_with(age)
  A <- if (has(fam$authors)) items_with(authors)
  YA <- if (has(fam$years_authors)) items_with(age, authors)
  if (has("m_quotient"))
    res$m_quotient <- aligned(Y, function(l, ok) est_m_quotient(l, age[ok]))
  if (has("hc")) res$hc <- aligned(Y, function(l, ok) est_hc(l, age[ok]))
  if (has("awcr", "aw")) {
    awcr <- aligned(Y, function(l, ok) est_awcr(l, age[ok]))
    if (has("awcr")) res$awcr <- awcr
    if (has("aw")) res$aw <- sqrt(awcr)
  }
  if (has("citation_years", "cites_per_year"))
    career <- aligned(Y, function(l, ok) est_career(l, age[ok]))
  if (has("citation_years")) res$citation_years <- career
  if (has("cites_per_year"))
    res$cites_per_year <- ifelse(career > 0, aligned(Y, function(l, ok) group_sum(l$x, l)) / career, 0)
  for (k in c(1, 2, 5, 10, 20)) {
    nm <- paste0("acc", k)
    if (has(nm)) res[[nm]] <- aligned(Y, function(l, ok) est_acc(l, age[ok], k))
  }
  if (has("hi")) res$hi <- aligned(A, function(l, ok) est_hi(l, authors[ok]))
  if (has("hi_norm")) res$hi_norm <- aligned(A, function(l, ok) est_hi_norm(l, authors[ok]))
  if (has("hm")) res$hm <- aligned(A, function(l, ok) est_hm(l, authors[ok]))
  if (has("cites_per_author"))
    res$cites_per_author <- aligned(A, function(l, ok) group_sum(l$x / authors[ok], l))
  if (has("papers_per_author"))
    res$papers_per_author <- aligned(A, function(l, ok) group_sum(1 / authors[ok], l))
  if (has("authors_per_paper"))
    res$authors_per_paper <- aligned(A, function(l, ok) {
      ifelse(l$sizes > 0, group_sum(authors[ok], l, TRUE) / l$sizes, 0)
    })
  if (has("awcr_pa", "aw_pa")) {
    pa <- aligned(YA, function(l, ok) est_awcr(l, age[ok], authors[ok]))
    if (has("awcr_pa")) res$awcr_pa <- pa
    if (has("aw_pa")) res$aw_pa <- sqrt(pa)
  }
  if (has("hi_annual"))
    res$hi_annual <- aligned(YA, function(l, ok) {
      career <- est_career(l, age[ok])
      ifelse(career > 0, est_hi_norm(l, authors[ok]) / career, 0)
    })
  structure(res[want], names = want, class = "data.frame",
            row.names = .set_row_names(lay$m))
}

# impact_table() over blocks of whole records laid out one after another
# (`sizes` items each), so that the temporaries of the vector formulas stay
# the size of a block.  With `parallel`, the blocks are evaluated through
# the future framework, so that the user's plan() decides where they run;
# they come back as rows and are bound in record order.
impact_blocks <- function(x, sizes, want, p, age, authors, na.rm, parallel = FALSE,
                          block_items = getOption("zarvo.block_items", 2^18)) {
  m <- length(sizes)
  if (parallel) {
    if (!requireNamespace("future.apply", quietly = TRUE))
      stop_arg("parallel = TRUE needs the package future.apply: install it, ",
               "then choose where the chunks run with future::plan()")
    # about four blocks per worker
    k <- 4 * future::nbrOfWorkers()
    block_items <- max(1, length(x) / k)
  }
  ends <- cumsum(as.double(sizes))
  nb <- max(1, ceiling(length(x) / block_items))
  cut <- unique(c(0L, findInterval(seq_len(nb - 1) * block_items, ends), m))
  blocks <- lapply(seq_len(length(cut) - 1L), function(j) {
    recs <- seq.int(cut[j] + 1L, length.out = cut[j + 1L] - cut[j])
    from <- if (cut[j] > 0L) as.integer(ends[cut[j]]) else 0L
    # a compact sequence: the index of a block's items costs no memory
    list(recs = recs, items = seq.int(from + 1L, length.out = sum(sizes[recs])))
  })
  chunk <- function(b) list(x = x[b$items], sizes = sizes[b$recs], age = age[b$items],
                            authors = authors[b$items])
  if (length(blocks) == 1L) return(impact_chunk(chunk(blocks[[1L]]), want, p, na.rm))
  rows <- if (parallel)
    future.apply::future_lapply(lapply(blocks, chunk), impact_chunk, want = want,
                                p = p, na.rm = na.rm, future.seed = NULL)
  res <- lapply(stats::setNames(want, want), function(w) double(m))
  for (j in seq_along(blocks)) {
    tab <- if (parallel) rows[[j]] else impact_chunk(chunk(blocks[[j]]), want, p, na.rm)
    for (w in want) res[[w]][blocks[[j]]$recs] <- tab[[w]]
  }
  structure(res, class = "data.frame", row.names = .set_row_names(m))
}

# One block of records for impact_blocks().
impact_chunk <- function(ch, want, p, na.rm) {
  m <- length(ch$sizes)
  lay <- make_layout(ch$x, rep.int(seq_len(m), ch$sizes), m)
  impact_table(lay, want, p, ch$age, ch$authors, na.rm)
}
