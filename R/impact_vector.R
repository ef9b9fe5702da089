# The numeric-vector front end of impact(): counts aligned with `by`,
# `years` and `authors`, checked, put in one order by record and decreasing
# count, and handed to the engine (engine_blocks.R).
impact_vector <- function(x, by, p, na.rm, years, authors, now, indices, parallel,
                          counting, since, until, call = parent.frame()) {
  if (!identical(counting, "full"))
    stop_arg("counting = \"fractional\" needs a bibliographic table: give impact() a data ",
             "frame whose unit field names the units that share each item", call = call)
  p <- check_p(p, call = call)
  check_flag(na.rm, "na.rm", call = call)
  check_flag(parallel, "parallel", call = call)
  x <- own_copy(as.double(check_counts_type(x, call = call)))
  n <- length(x)
  cols <- grouping_columns(by, n, call = call)
  years <- check_years(years, n, call = call)
  authors <- check_authors(authors, n, call = call)
  want <- resolve_indices(indices, !is.null(years), !is.null(authors), call = call)
  if (!is.null(years)) now <- check_now(now, call = call)
  if (!is.null(since) || !is.null(until)) {
    # the time window: the items published in it
    if (is.null(years)) stop_arg("since and until need the years of the items: give years",
                                 call = call)
    keep <- rep(TRUE, n)
    if (!is.null(since)) keep <- keep & !is.na(years) & years >= check_year_bound(since, "since",
                                                                                  call = call)
    if (!is.null(until)) keep <- keep & !is.na(years) & years <= check_year_bound(until, "until",
                                                                                  call = call)
    x <- x[keep]
    years <- years[keep]
    if (!is.null(authors)) authors <- authors[keep]
    if (!is.null(cols)) cols[] <- lapply(cols, function(v) v[keep])
    n <- length(x)
  }
  if (n) {
    # the extremes by the primitives (range() copies its argument first);
    # with every count missing they are Inf and -Inf, and nothing is checked
    lo <- suppressWarnings(min(x, na.rm = TRUE))
    hi <- suppressWarnings(max(x, na.rm = TRUE))
    if (lo <= hi && (lo < 0 || hi == Inf))
      check_count_values(x[!is.na(x)], x0 = x, where = group_where(cols), call = call)
  }

  # the age of each item with a count (the message on late items counts
  # those alone)
  age <- NULL
  if (!is.null(years)) {
    if (anyNA(x)) years[is.na(x)] <- NA
    age <- item_age(years, now)
    rm(years)
    # columns that read no years take nothing more from them than that
    # message, and the ordering need not carry them
    if (!any(want %in% c(impact_families$years, impact_families$years_authors))) age <- NULL
  }
  if (parallel) parallel <- parallel_pays(n, want, p, call = call)
  if (parallel) {
    res <- impact_partitioned(x, cols, age, authors, want, p, na.rm, call = call)
    if (!is.null(res)) return(res)
  }
  impact_records(x, cols, age, authors, want, p, na.rm, parallel, call = call)
}

# The table of the checked items: `cols` the grouping vectors (NULL for one
# record), `age` and `authors` aligned with x or NULL.  One ordering by
# record and decreasing count (ties by increasing number of authors, so that
# no index depends on the order of the input), then the engine over blocks
# of records (on the workers with `parallel`).
impact_records <- function(x, cols, age, authors, want, p, na.rm, parallel = FALSE,
                           call = parent.frame()) {
  ord <- sort_records(cols, x, authors, along = if (!is.null(age)) list(age = age), call = call)
  x <- ord$x
  age <- ord$along$age
  authors <- ord$authors
  sizes <- ord$sizes
  whole <- ord$whole
  # items without a count (last in their record) leave it (na.rm) or make
  # it NA
  bad_group <- NULL
  if (anyNA(x)) {
    miss <- is.na(x)
    if (!na.rm) bad_group <- unique(ord$gid[miss])
    keep <- !miss
    x <- x[keep]
    if (!is.null(age)) age <- age[keep]
    if (!is.null(authors)) authors <- authors[keep]
    sizes <- tabulate(ord$gid[keep], nbins = ord$m)
    rm(miss, keep)
  }
  labels <- ord$labels
  rm(ord)
  res <- impact_blocks(x, sizes, want, p, age, authors, na.rm, parallel, whole, call = call)
  if (length(bad_group)) res[bad_group, ] <- NA
  if (!is.null(labels)) res <- cbind(labels, res)
  res
}
