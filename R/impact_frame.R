# impact() on a bibliographic table: one row per item, with a field of units
# (authors, sources, affiliations, countries), citation counts and years.
# The front end splits multi-valued fields, applies the counting rule and
# the time window, and hands long vectors to the numeric engine.

# The column names recognised without being given, by layout: a frame of
# bibliometrix (convert2df()), a Scopus CSV read by read.csv() (with and
# without check.names) and an openalexR works table.
frame_columns <- list(
  by = c("AU", "Authors", "author"),
  citations = c("TC", "Cited.by", "Cited by", "cited_by_count"),
  years = c("PY", "Year", "publication_year")
)

# The name column of a data frame held in a list-column cell (openalexR
# puts the authors of a work in such a frame).
frame_name_columns <- c("au_display_name", "display_name", "name")

default_column <- function(cols, what, optional = FALSE) {
  hit <- intersect(frame_columns[[what]], cols)
  if (length(hit)) return(hit[1L])
  if (optional) return(NULL)
  stop_arg(what, " must name the column of ",
           if (what == "by") "units (authors, sources, ...)" else "citation counts",
           ": none of ", paste0("\"", frame_columns[[what]], "\"", collapse = ", "),
           " is in the table")
}

# The elements of a unit field, one character vector per item: cells split
# at `sep` (a list-column's cells taken as they are), trimmed, empty and
# missing elements dropped, an element repeated within an item kept once.
# Returns NULL for a field of single values that need no splitting.
field_elements <- function(v, sep, name) {
  if (is.list(v) && !is.data.frame(v)) {
    cells <- lapply(v, function(cell) {
      if (is.data.frame(cell)) {
        col <- intersect(frame_name_columns, names(cell))
        if (!length(col)) col <- names(cell)[vapply(cell, is.character, TRUE)][1L]
        if (is.na(col %||% NA))
          stop_arg("by: the data frames in column \"", name, "\" have no name column (",
                   paste(frame_name_columns, collapse = ", "), ")")
        cell <- cell[[col[1L]]]
      }
      as.character(unlist(cell, use.names = FALSE))
    })
  } else if ((is.character(v) || is.factor(v)) && !is.null(sep) &&
             any(grepl(sep, v, fixed = TRUE))) {
    cells <- strsplit(as.character(v), sep, fixed = TRUE)
  } else {
    return(NULL)
  }
  lens <- lengths(cells)
  item <- rep.int(seq_along(cells), lens)
  el <- unlist(cells, use.names = FALSE)
  rm(cells)
  # trimmed where they need it (most elements do not)
  ws <- which(startsWith(el, " ") | endsWith(el, " ") | startsWith(el, "\t") |
                endsWith(el, "\t"))
  if (length(ws)) el[ws] <- trimws(el[ws])
  keep <- !is.na(el) & el != ""
  if (!all(keep)) {
    item <- item[keep]
    el <- el[keep]
  }
  # an element repeated within one item counts once for it: among the
  # items of several elements, sorted by item and element, a repeat is
  # equal to the one before
  multi <- which(tabulate(item, nbins = length(lens))[item] > 1L)
  if (length(multi)) {
    o <- multi[order(item[multi], el[multi], method = "radix")]
    k <- length(o)
    rep_ <- c(FALSE, item[o][-1L] == item[o][-k] & el[o][-1L] == el[o][-k])
    if (any(rep_)) {
      drop <- o[rep_]
      item <- item[-drop]
      el <- el[-drop]
    }
  }
  list(item = item, value = el)
}

`%||%` <- function(a, b) if (is.null(a)) b else a

impact_frame <- function(data, by, citations, years, authors, sep, counting, since,
                         until, now, na.rm, p, indices, parallel, normalise = NULL,
                         reference_table = NULL, min_reference = 10) {
  counting <- check_choice(counting, c("full", "fractional"), "counting")
  cols <- names(data)
  by <- if (is.null(by)) default_column(cols, "by") else check_columns(by, "by", cols, TRUE)
  citations <- if (is.null(citations)) default_column(cols, "citations")
               else check_columns(citations, "citations", cols)
  years <- if (is.null(years)) default_column(cols, "years", optional = TRUE)
           else if (isFALSE(years)) NULL else check_columns(years, "years", cols)
  if (!is.null(authors) && !isFALSE(authors)) authors <- check_columns(authors, "authors", cols)
  if (!is.null(sep) && !(is.character(sep) && length(sep) == 1L && !is.na(sep) && nzchar(sep)))
    stop_arg("sep must be NULL or a single non-empty string, such as \";\"")
  n <- nrow(data)
  x <- data[[citations]]
  if (!is.numeric(x) || is.factor(x)) {
    if (is.logical(x) && all(is.na(x))) x <- as.double(x) else not_numeric(x, "citations")
  }
  y <- if (!is.null(years)) check_years(data[[years]], n)

  # the number of authors of each item: a column of counts, or the number
  # of elements of the author field
  cache <- new.env(parent = emptyenv())
  elements <- function(b) {
    if (!exists(b, envir = cache, inherits = FALSE))
      assign(b, list(field_elements(data[[b]], sep, b)), envir = cache)
    get(b, envir = cache)[[1L]]
  }
  n_auth <- NULL
  if (is.character(authors)) {
    n_auth <- check_authors(data[[authors]], n)
  } else if (is.null(authors)) {
    afield <- intersect(frame_columns$by, cols)
    if (length(afield)) {
      el <- elements(afield[1L])
      n_auth <- if (is.null(el)) ifelse(is.na(data[[afield[1L]]]) | data[[afield[1L]]] == "", NA, 1)
                else tabulate(el$item, nbins = n)
      n_auth[n_auth == 0] <- NA
      n_auth <- as.double(n_auth)
    }
  }

  # the time window
  keep <- rep(TRUE, n)
  for (w in c("since", "until")) {
    v <- get(w)
    if (is.null(v)) next
    v <- check_year_bound(v, w)
    if (is.null(y)) stop_arg(w, " needs the years of the items: name their column with years")
    keep <- keep & !is.na(y) & (if (w == "since") y >= v else y <= v)
  }

  # one row per (item, unit): the combinations of the elements of the
  # grouping fields
  item <- which(keep)
  units <- list()
  for (b in by) {
    el <- elements(b)
    if (is.null(el)) {
      v <- data[[b]][item]
      ok <- !is.na(v) & !(is.character(v) & v == "")
      item <- item[ok]
      units <- lapply(units, function(u) u[ok])
      units[[b]] <- v[ok]
    } else {
      # the elements of each item stand together, in the order of the items
      count <- tabulate(el$item, nbins = n)
      first <- cumsum(count) - count + 1L
      reps <- count[item]
      take <- sequence(reps, from = first[item])
      units <- lapply(units, function(u) rep.int(u, reps))
      item <- rep.int(item, reps)
      units[[b]] <- el$value[take]
    }
  }
  dropped <- sum(keep) - sum(tabulate(item, nbins = n) > 0L)
  if (dropped > 0)
    message(sprintf("%d item%s without %s left out", dropped, if (dropped == 1L) "" else "s",
                    paste(by, collapse = " or ")))

  share <- if (counting == "fractional") 1 / tabulate(item, nbins = n)[item] else NULL
  cites <- as.double(x[item])
  if (!is.null(share)) cites <- cites * share
  res <- impact(cites, by = units, p = p, na.rm = na.rm,
                years = if (!is.null(y)) y[item], authors = if (!is.null(n_auth)) n_auth[item],
                now = now, indices = indices, parallel = parallel)
  if (!is.null(normalise)) {
    sc <- normalised_scores(data, normalise, citations, reference_table, sep, min_reference)
    res <- cbind(res, normalised_unit_columns(sc, item, units, share))
  }
  if (!is.null(share)) {
    # an item shared by k units counts 1/k for each
    if ("items" %in% names(res)) {
      share[is.na(cites)] <- NA
      res$items <- impact(share, by = units, indices = "citations", na.rm = na.rm)$citations
    }
    if ("cites_per_paper" %in% names(res))
      res$cites_per_paper <- ifelse(res$items > 0, res$citations / res$items, 0)
    # indices that divide by the number of authors already have no further
    # fractional form
    none <- intersect(names(res), c(impact_families$authors, impact_families$years_authors))
    res[none] <- NA_real_
  }
  if (inherits(data, "tbl_df") && requireNamespace("tibble", quietly = TRUE))
    res <- tibble::as_tibble(res)
  res
}
