#' All indices of one or many citation records
#'
#' Tabulates, one row per citation record, the number of items, the total
#' number of citations and the indices of this package: the h- and g-index,
#' the geometric \eqn{r_p}- and \eqn{l_p}-indices, the indices of the h-core
#' and of Hirsch type, and, given years and numbers of authors, the indices
#' that need them. `x` is a numeric vector of counts (with `by` saying which
#' record each count belongs to), a bibliographic table (a data frame, one
#' row per item) or a lazy database table.
#'
#' Rows come sorted by group, as from [aggregate()]: factors in the order of
#' their levels (levels that do not occur are left out), other values in
#' increasing order (character strings in the C locale), several grouping
#' vectors one after another; a missing grouping value is a group of its own
#' and sorts last.
#'
#' Missing values: an item whose count is missing makes its record `NA` in
#' every column, unless `na.rm = TRUE` drops it. A missing year or number of
#' authors affects only the columns that need it (with `na.rm = TRUE` they
#' are computed on the items that have it). Items published after `now`
#' count with age 1, and a message says how many there are (see
#' [time-author-indices]). No column depends on the order of the rows: items
#' tied on their count enter the h-core by increasing number of authors.
#'
#' Every column but the \eqn{r_p}- and \eqn{l_p}-indices for finite `p` is
#' computed for all records at once; those two take one native call per
#' record, so leave them out with `indices` when they are not needed.
#' `parallel = TRUE` splits the items among the workers of the current
#' `future::plan()` before anything is sorted, by ranges of the first
#' grouping vector (numbers, logical values or a factor; records keyed by
#' text are sorted first and sent in chunks), and each worker tabulates its
#' own records. Each worker takes the next share when it is free; the last
#' shares are small, so that the workers end together, and on local
#' processes the first ones are small too, so that the last worker starts
#' soon. Forked processes
#' (`future::multicore`, not on Windows) read their shares from the memory
#' of the session; local processes (`future::multisession`) receive them,
#' and all workers return their tables, through files in the session's
#' temporary folder. On eight workers (a 15-core machine that other jobs
#' kept busy, load average 2.0 to 7.8) the full table of
#' \eqn{10^6}{10^6} records took 1.15 to 1.94 s against 5.0 to 7.9 s
#' serially (medians of 7 pairs): 4.3 to 4.4 times faster in the median
#' on forked workers and on local processes alike, 3.6 to 5.1 times pair
#' by pair (in later runs at load 4 to 9, when the machine ran at half that
#' speed, 2.5 to 3.4 s against 11.5 to 12.2 s, 3.5 to 4.6 times on both
#' plans; at load 6 to 7 in a later run, medians of 5 pairs, 2.07 s against 9.9 s on local
#' processes, 5.0 times, and 2.09 s against 7.6 s on forked workers, 3.7
#' times, where a forked worker's first share fills fresh pages for about
#' 0.3 s); \eqn{10^5}{10^5} records took 0.33 to 0.37 s
#' against 0.72 to 0.96 s on forked workers, and h and g alone of
#' \eqn{10^6}{10^6} records 1.1 s against 1.6 s (load 4 to 5). A call stopped
#' early ends all its workers. Forked workers break even at 1 to 2
#' \eqn{\times 10^4}{x 10^4} records (of ten items) with the \eqn{r_p}-
#' and \eqn{l_p}-columns, at 1 to 3 \eqn{\times 10^4}{x 10^4} records
#' without them, and at 1 to 2 \eqn{\times 10^5}{x 10^5} records for h and
#' g alone. Local processes cost at least 0.2 to 0.5 s a call, and break
#' even later: at 3 to 5 \eqn{\times 10^4}{x 10^4} records with those
#' columns, at about \eqn{10^5}{10^5} without them, and at
#' \eqn{6 \times 10^5}{6 x 10^5} (load 2 to 6) to \eqn{10^6}{10^6} records
#' (load 10) for h and g alone. So
#' `parallel = TRUE` computes serially, and says so in one message, below
#' a number of items that depends on the plan and the columns: on forked
#' workers \eqn{2.5 \times 10^5}{2.5 x 10^5} items with those columns,
#' \eqn{5 \times 10^5}{5 x 10^5} without them and
#' \eqn{2 \times 10^6}{2 x 10^6} for h and g alone (with or without the
#' count columns); on local processes, and on other plans,
#' \eqn{5 \times 10^5}{5 x 10^5}, \eqn{2 \times 10^6}{2 x 10^6} and
#' \eqn{8 \times 10^6}{8 x 10^6}. The option `zarvo.parallel_min_items`
#' (\eqn{5 \times 10^5}{5 x 10^5} by default) moves them all in
#' proportion: it is the first threshold of local processes, the others
#' being 4 and 16 times it, and on forked workers a half, 1 and 4 times
#' it; 0 always uses the workers.
#'
#' @param x a numeric vector of non-negative citation counts, a data frame
#'   with one row per item (see Bibliographic tables) or a lazy database
#'   table (see Database tables).
#' @param by `NULL` (one record), a vector or factor of the same length as
#'   `x` that says which record each count belongs to, or a list of such
#'   vectors or a data frame (one record per combination of their values
#'   that occurs). The grouping columns of the result are named after the
#'   names of the list or data frame, `group` for a single unnamed vector.
#'   For a data frame or a database table: the names of its unit columns.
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
#' @param parallel logical: split the records among the workers of the
#'   current `future::plan()` (package future.apply)? The result is the
#'   same as without; see Details for when it pays.
#' @param citations,sep,counting,since,until for a data frame only (and
#'   `citations` for a database table too), see Bibliographic tables:
#'   `citations` the name of the column of citation counts (found by
#'   default in the known layouts); `sep` the separator of the elements of a
#'   multi-valued unit field (`";"`), or `NULL` for single values;
#'   `counting` `"full"` (an item counts for every unit it names) or
#'   `"fractional"` (an item shared by \eqn{k} units counts \eqn{1/k} for
#'   each); `since`, `until` the first and the last year of publication to
#'   keep, or `NULL`.
#' @param normalise,reference_table,min_reference for a data frame only,
#'   see Field normalisation: `normalise` `NULL`, or the names of the
#'   columns that define each item's reference set (field, year, document
#'   type, such as `c("WC", "PY", "DT")`); `reference_table` `NULL` (the items
#'   of `x` are the reference) or a larger data frame with the same columns
#'   that supplies the reference sets, as in [item_scores()];
#'   `min_reference` the least number of items (counted fractionally) of a
#'   reference set whose items get scores.
#' @param types for a data frame only: `NULL` (all items) or the document
#'   types to keep, as the export writes them (column `DT`, `"Document
#'   Type"`, `type` or `"Publication Type"`), matched without case, such as
#'   `c("Article", "Review")`. A message counts the items left out.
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
#' name: a works table in the tags of [read_works()] (`AU` the authors, `TC` the
#' citations, `PY` the year; `SO` the source, `AU_UN` the affiliations and
#' `AU_CO` the countries to give as `by`), a Scopus CSV export read by
#' [read.csv()] (`Authors`, `Cited.by` or `"Cited by"`, `Year`,
#' `Source.title`) and an openalexR works table (`author`, a list-column of
#' data frames whose `au_display_name` names the authors, `cited_by_count`,
#' `publication_year`, `so`). So `impact(M)` gives one row per author and
#' `impact(M, by = "SO")` one row per source.
#'
#' `by = "AU_ID"` gives one row per author identifier, with a column `name`
#' beside it: the name that the author field gives most often for the id
#' at the same place. A table without `AU_ID` takes its ids from Scopus's
#' `"Author full names"` (or `"Author(s) ID"`), or from the researcher ids
#' of Web of Science (`RI`, `OI`) matched to the authors as [read_works()]
#' does (its section "Author identifiers").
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
#' @section Database tables:
#' For a lazy table of the dbplyr package (`dplyr::tbl(con, "works")`, one
#' row per item, or per author and item), `by`, `citations` and `years` are
#' column names, and `impact()` returns a lazy table, to be read with
#' `dplyr::collect()`. The query computes, with window functions over one
#' ordering of each record, the columns SQL gives exactly: `items`,
#' `citations`, `cites_per_paper`, `h`, `g`, `e`, `hg`, `a`, `r`, `h2`,
#' `i10`, `w`, `hirsch_a` and (with `years`) `m_quotient`,
#' `citation_years`, `cites_per_year` and `acc1` to `acc20` (the Publish or
#' Perish basics), so that it runs where the data lives (tested on
#' PostgreSQL, SQLite and MariaDB; MySQL, which needs 8.0.17 or later for
#' its casts, DuckDB, Spark SQL, BigQuery and other dbplyr backends are
#' untested). Text keys are told
#' apart byte for byte, as in memory, also where the database's collation
#' ignores case or accents (MySQL's and MariaDB's defaults). Asking for a column that needs
#' the native routines is an error that says how to collect the data first;
#' so are `authors`, `p` and `counting = "fractional"`, which only such
#' columns use. `since` and `until` keep the items of the window, as in
#' memory. The counts obey the same rules as in memory: a negative,
#' infinite or (in SQLite) non-numeric value stops the query with an error
#' that names its record. A record whose `by` value is `NULL` is a record
#' of its own, as `NA` is in memory.
#' With `normalise` (single-valued columns), the query also computes the
#' field-normalised columns, with window functions over each reference set
#' (its size, mean and the rank of each count), ties at the class
#' boundaries shared as in memory; the rows of the table are the items of
#' the reference sets, so a table of one row per author and item, or a
#' multi-valued field column, is to be collected first (`dplyr::collect()`)
#' and given to `impact()` as a data frame.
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
#'   \item{`rp`, `rinf`}{the \eqn{r_p}-index for the given `p` and for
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
                   min_reference = 10, types = NULL) {
  if (!is.null(types) && !is.data.frame(x))
    stop_arg("types needs a bibliographic table: give impact() a data frame with a column ",
             "of document types (DT); for a database table, keep the types with ",
             "dplyr::filter() first")
  if (!is.null(normalise) && !is.data.frame(x) && !inherits(x, "tbl_lazy"))
    stop_arg("normalise needs a bibliographic table: give impact() a data frame with ",
             "one row per item and the columns of its field, year or document type")
  if (inherits(x, "tbl_lazy")) {
    out <- impact_database(x, by = by, citations = citations, years = years,
                           authors = authors, now = now, indices = indices,
                           na.rm = na.rm, p = if (!missing(p)) p, since = since,
                           until = until, counting = counting, sorted = is.null(normalise))
    if (!is.null(normalise))
      out <- normalised_database(x, out, by, citations, normalise, min_reference,
                                 years = years, since = since, until = until,
                                 reference_table = reference_table, sep = sep)
    return(out)
  }
  if (is.data.frame(x))
    return(impact_frame(x, by = by, citations = citations, years = years,
                        authors = authors, sep = sep, counting = counting,
                        since = since, until = until, now = now, na.rm = na.rm,
                        p = p, indices = indices, parallel = parallel,
                        normalise = normalise, reference_table = reference_table,
                        min_reference = min_reference, types = types))
  impact_vector(x, by = by, p = p, na.rm = na.rm, years = years, authors = authors,
                now = now, indices = indices, parallel = parallel, counting = counting,
                since = since, until = until)
}
