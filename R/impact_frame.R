# impact() on a bibliographic table: one row per item, with a field of units
# (authors, sources, affiliations, countries), citation counts and years.
# The front end splits multi-valued fields, applies the counting rule and
# the time window, and hands long vectors to the numeric engine.

impact_frame <- function(data, by, citations, years, authors, sep, counting, since,
                         until, now, na.rm, p, indices, parallel, normalise = NULL,
                         reference_table = NULL, min_reference = 10, types = NULL, call = parent.frame()) {
  counting <- check_choice(counting, c("full", "fractional"), "counting", call = call)
  cols <- names(data)
  # the author identifiers of a Scopus export read by read.csv()
  if ("AU_ID" %in% by && !("AU_ID" %in% cols)) {
    data <- scopus_author_ids(data, sep, call = call)
    cols <- names(data)
  }
  by <- if (is.null(by)) default_column(cols, "by", call = call)
        else check_columns(by, "by", cols, TRUE, call = call)
  citations <- if (is.null(citations)) default_column(cols, "citations", call = call)
               else check_columns(citations, "citations", cols, call = call)
  years <- if (is.null(years)) default_column(cols, "years", optional = TRUE, call = call)
           else if (isFALSE(years)) NULL else check_columns(years, "years", cols, call = call)
  if (!is.null(authors) && !isFALSE(authors)) authors <- check_columns(authors, "authors", cols,
                                                                       call = call)
  check_sep(sep, call = call)
  check_frame_columns(data, list(by = by, citations = citations, years = years,
                                 authors = if (is.character(authors)) authors), call = call)
  n <- nrow(data)
  notes <- new_notes()
  x <- clean_number(data[[citations]], citations, "citations", notes, call = call)
  if (!is.numeric(x) || is.factor(x)) not_numeric(x, "citations", call = call)
  y <- if (!is.null(years)) check_years(clean_number(data[[years]], years, "years", notes, call = call), n,
                                        call = call)
  check_frame_counts(x, citations, call = call)

  # the number of authors of each item: a column of counts, or the number
  # of elements of the author field
  cache <- new.env(parent = emptyenv())
  # (the places of the elements in their cells pair the identifiers of the
  # authors with their names, see add_unit_names(); no other field needs them)
  placed <- unlist(lapply(intersect(by, cols), function(b) {
    f <- id_name_fields[[field_key(b)]]
    if (!is.null(f)) c(b, intersect(f, cols)[1L])
  }))
  elements <- function(b, value = FALSE) {
    if (!exists(b, envir = cache, inherits = FALSE))
      assign(b, list(field_elements(data[[b]], sep, b, notes, value = FALSE,
                                    pos = b %in% placed)), envir = cache)
    el <- get(b, envir = cache)[[1L]]
    if (value && is.null(el$single)) el$value <- el$levels[el$code]
    el
  }
  # (the numbers of authors order the ties of a record, which only the
  # indices that read them can see)
  counts <- counts_only(indices)
  n_auth <- NULL
  if (is.character(authors)) {
    n_auth <- check_authors(data[[authors]], n, call = call)
  } else if (is.null(authors)) {
    afield <- intersect(frame_columns$by, cols)
    if (length(afield)) {
      # the field is read (and its notes made) all the same
      el <- elements(afield[1L])
      if (!counts) {
        n_auth <- if (!is.null(el$single)) ifelse(is.na(el$single), NA, 1)
                  else tabulate(el$item, nbins = n)
        n_auth[n_auth == 0] <- NA
        n_auth <- as.double(n_auth)
      }
    }
  }

  # the document types and the time window
  keep <- keep_types(data, types, notes, call = call)
  for (w in c("since", "until")) {
    v <- get(w)
    if (is.null(v)) next
    v <- check_year_bound(v, w, call = call)
    if (is.null(y)) stop_arg(w, " needs the years of the items: name their column with years",
                             call = call)
    keep <- keep & !is.na(y) & (if (w == "since") y >= v else y <= v)
  }

  # one row per (item, unit): the combinations of the elements of the
  # grouping fields.  The units are handed to the engine as numbers that
  # sort as their text does (a text key costs several times a number to
  # sort); their text comes back in the table at the end.
  item <- if (all(keep)) seq_len(n) else which(keep)
  units <- list()
  levels <- list()
  for (b in by) {
    el <- elements(b)
    if (!is.null(el$single)) {
      v <- el$single[item]
      ok <- !is.na(v)
      item <- item[ok]
      units <- lapply(units, function(u) u[ok])
      sc <- single_codes(v[ok])
      units[[b]] <- sc$code
      levels[b] <- list(sc$levels)
    } else if (!length(units) && length(item) == n) {
      # every item kept: the elements as they are
      item <- el$item
      units[[b]] <- el$code
      levels[[b]] <- el$levels
    } else {
      # the elements of each item stand together, in the order of the items
      count <- tabulate(el$item, nbins = n)
      first <- cumsum(count) - count + 1L
      reps <- count[item]
      take <- sequence(reps, from = first[item])
      units <- lapply(units, function(u) rep.int(u, reps))
      item <- rep.int(item, reps)
      units[[b]] <- el$code[take]
      levels[[b]] <- el$levels
    }
  }
  # the number of rows of each item
  rows <- tabulate(item, nbins = n)
  dropped <- sum(keep) - sum(rows > 0L)
  if (dropped > 0)
    note(notes, "left", sprintf("%d item%s without %s left out", dropped,
                                if (dropped == 1L) "" else "s", paste(by, collapse = " or ")))
  say_notes(notes)

  if (counts) {
    n_auth <- NULL
    # columns of counts alone read the years only for impact()'s message on
    # the items published after `now`: they are spread over the rows only
    # when some item is that late (the age falls as the year grows, so the
    # latest year tells), or when `now` is for impact() to refuse
    if (!is.null(y)) {
      yr <- tryCatch(check_now(now), error = function(e) NULL)
      if (!is.null(yr) && !(yr - suppressWarnings(max(y, na.rm = TRUE)) + 1 < 1)) y <- NULL
    }
  }
  share <- if (counting == "fractional") 1 / rows[item] else NULL
  cites <- as.double(x[item])
  if (!is.null(share)) cites <- cites * share
  res <- as_caller(impact(cites, by = units, p = p, na.rm = na.rm,
                          years = if (!is.null(y)) y[item],
                          authors = if (!is.null(n_auth)) n_auth[item],
                          now = now, indices = indices, parallel = parallel), call = call)
  if (!is.null(normalise)) {
    sc <- normalised_scores(data, normalise, citations, reference_table, sep, min_reference,
                            call = call)
    res <- cbind(res, normalised_unit_columns(sc, item, units, share, call = call))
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
  for (b in names(levels)) if (!is.null(levels[[b]])) res[[b]] <- levels[[b]][res[[b]]]
  res <- add_unit_names(res, by, data, sep, function(b) elements(b, value = TRUE))
  if (inherits(data, "tbl_df") && requireNamespace("tibble", quietly = TRUE))
    res <- tibble::as_tibble(res)
  res
}

# Whether the columns asked for depend on the counts of each record alone
# (not on years or numbers of authors).
counts_only <- function(indices) {
  if (is.null(indices)) return(FALSE)
  want <- tryCatch(resolve_indices(indices, TRUE, TRUE), error = function(e) NULL)
  f <- impact_families
  length(want) > 0L && all(want %in% c(f$counts, f$step, f$geometric, f$established))
}

# The columns named by the arguments of the data-frame form: each one has a
# name, holds one value per row, and no unit column is named twice.
check_frame_columns <- function(data, named, call = parent.frame()) {
  by <- named$by
  if (anyDuplicated(by))
    stop_arg("by names the column \"", by[anyDuplicated(by)], "\" twice: name each unit column once",
             call = call)
  for (arg in names(named)) for (col in named[[arg]]) {
    if (!nzchar(col))
      stop_arg(arg, " names a column without a name (\"\"): give it a name first, e.g. ",
               "names(data)[", match("", names(data)), "] <- \"unit\"", call = call)
    v <- data[[col]]
    if (length(dim(v)) > 1L)
      stop_arg(arg, " names the column \"", col, "\", which holds a matrix of ", ncol(v),
               " columns: give a column of one value per row", call = call)
  }
  invisible()
}

# Stops on an infinite or negative count of the column `column`, naming the
# row of the table that holds it.
check_frame_counts <- function(x, column, call = parent.frame()) {
  # the extremes first, by the primitives: a column without a fault is read
  # twice and not copied (with every count missing they are Inf and -Inf)
  if (!length(x)) return(invisible())
  lo <- suppressWarnings(min(x, na.rm = TRUE))
  hi <- suppressWarnings(max(x, na.rm = TRUE))
  if (!(lo < 0 || hi == Inf)) return(invisible())
  inf <- which(is.infinite(x))
  neg <- if (!length(inf)) which(!is.na(x) & x < 0)
  i <- c(inf, neg)[1L]
  if (is.na(i)) return(invisible())
  stop_arg("citations must not contain ",
           if (length(inf)) "infinite values" else "negative citation counts",
           ": row ", i, " of column \"", column, "\" is ", format(x[i]), call = call)
}
