#' All indices of one or many citation records
#'
#' Tabulates the number of items, the total number of citations and the
#' indices of this package for one citation record, or for many records at
#' once (one per author, journal or institution, say).
#'
#' With `by`, the counts are checked and put in order once for all records
#' (one ordering by group and decreasing count); each record is then handed
#' to the native routines as it is. The rows come sorted by group, as from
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
#' @param x a numeric vector of non-negative citation counts.
#' @param by `NULL` (one record), a vector or factor of the same length as
#'   `x` that says which record each count belongs to, or a list of such
#'   vectors or a data frame (one record per combination of their values
#'   that occurs). The grouping columns of the result are named after the
#'   names of the list or data frame, `group` for a single unnamed vector.
#' @param p the exponent of the \eqn{r_p}- and \eqn{l_p}-indices: a single
#'   positive number, or `Inf` (2 by default, as everywhere in the package).
#' @param na.rm logical: drop the items with a missing count (and, for the
#'   columns that need them, a missing year or number of authors)?
#' @param years,authors optional vectors aligned with `x`: the year of
#'   publication and the number of authors of each item. They add the
#'   columns of the indices that need them.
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
#' @param citations for a lazy database table `x` only: the name of its
#'   column of citation counts.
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
#' `citations`, `h`, `g`, `e`, `hg`, `a`, `r`, `h2`, `i10`, `w` and (with
#' `years`) `m_quotient`, so that it runs where the data lives (PostgreSQL,
#' SQLite, DuckDB, Spark SQL, BigQuery, ...). Asking for a column that needs
#' the native routines is an error that says how to collect the data first.
#' @return A data frame with one row per record, sorted by group (one row
#'   when `by` is `NULL`), and the columns
#'   \describe{
#'   \item{`group` (or the names of `by`)}{the grouping values of the record
#'     (only when `by` is given);}
#'   \item{`items`}{the number of items (after removing missing counts with
#'     `na.rm = TRUE`);}
#'   \item{`citations`}{the total number of citations;}
#'   \item{`h`, `g`}{the h- and g-index ([h_index()], [g_index()]);}
#'   \item{`rp`, `r_inf`}{the \eqn{r_p}-index for the given `p` and for
#'     `p = Inf` ([rp_index()]);}
#'   \item{`lp_a`, `lp_b`}{the semi-axes of the \eqn{l_p}-index
#'     ([lp_index()]);}
#'   \item{`linf_a`, `linf_b`}{the sides of the \eqn{l_\infty}{l_Inf}
#'     rectangle;}
#'   \item{`e`, `hg`, `a`, `r`, `h2`, `i10`, `w`, `maxprod`, `real_h`,
#'     `rational_h`, `tapered_h`}{the indices of [established-indices];}
#'   \item{`m_quotient`, `hc`, `awcr`, `aw`}{with `years`
#'     ([time-author-indices]);}
#'   \item{`hi`, `hi_norm`}{with `authors`;}
#'   \item{`awcr_pa`, `aw_pa`}{with both: the age-weighted citation rate
#'     with each item's citations divided by its number of authors.}
#'   }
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
                   citations = NULL) {
  if (inherits(x, "tbl_lazy"))
    return(impact_database(x, by = by, citations = citations, years = years,
                           authors = authors, now = now, indices = indices,
                           na.rm = na.rm, p = p))
  p <- check_p(p)
  check_flag(na.rm, "na.rm")
  check_flag(parallel, "parallel")
  x <- as.double(check_counts_type(x))
  n <- length(x)
  cols <- grouping_columns(by, n)
  years <- check_years(years, n)
  authors <- check_authors(authors, n)
  want <- resolve_indices(indices, !is.null(years), !is.null(authors))
  if (!is.null(years)) now <- check_now(now)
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
  counts = c("items", "citations"),
  step = c("h", "g"),
  geometric = c("rp", "r_inf", "lp_a", "lp_b", "linf_a", "linf_b"),
  established = c("e", "hg", "a", "r", "h2", "i10", "w", "maxprod", "real_h",
                  "rational_h", "tapered_h"),
  years = c("m_quotient", "hc", "awcr", "aw"),
  authors = c("hi", "hi_norm"),
  years_authors = c("awcr_pa", "aw_pa")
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
  if (has("citations")) res$citations <- group_sum(lay$x, lay, lay$whole)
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

  # A year or a number of authors that is missing affects only the indices
  # that need it.
  aligned <- function(need, f) {
    ok <- Reduce(`&`, lapply(need, function(v) !is.na(v)))
    out <- f(sub_layout(lay, ok), ok)
    if (!na.rm && !all(ok)) out[tabulate(lay$gid[!ok], nbins = lay$m) > 0] <- NA
    out
  }
  if (has("m_quotient"))
    res$m_quotient <- aligned(list(age), function(l, ok) est_m_quotient(l, age[ok]))
  if (has("hc")) res$hc <- aligned(list(age), function(l, ok) est_hc(l, age[ok]))
  if (has("awcr", "aw")) {
    awcr <- aligned(list(age), function(l, ok) est_awcr(l, age[ok]))
    if (has("awcr")) res$awcr <- awcr
    if (has("aw")) res$aw <- sqrt(awcr)
  }
  if (has("hi")) res$hi <- aligned(list(authors), function(l, ok) est_hi(l, authors[ok]))
  if (has("hi_norm"))
    res$hi_norm <- aligned(list(authors), function(l, ok) est_hi_norm(l, authors[ok]))
  if (has("awcr_pa", "aw_pa")) {
    pa <- aligned(list(age, authors), function(l, ok) est_awcr(l, age[ok], authors[ok]))
    if (has("awcr_pa")) res$awcr_pa <- pa
    if (has("aw_pa")) res$aw_pa <- sqrt(pa)
  }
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
