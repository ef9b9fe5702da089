# impact() on a lazy database table (dbplyr): the indices that SQL computes
# exactly, written as window functions over one ordering of each record, so
# that the query runs where the data lives.

# The columns that the database form computes.
database_indices <- c("items", "citations", "cites_per_paper", "h", "g", "e", "hg",
                      "a", "r", "h2", "i10", "w", "hirsch_a", "m_quotient",
                      "citation_years", "cites_per_year", "acc1", "acc2", "acc5",
                      "acc10", "acc20")
database_year_indices <- c("m_quotient", "citation_years", "cites_per_year", "acc1", "acc2",
                           "acc5", "acc10", "acc20")

impact_database <- function(x, by, citations, years, authors, now, indices, na.rm, p) {
  for (pkg in c("dplyr", "dbplyr"))
    if (!requireNamespace(pkg, quietly = TRUE))
      stop_arg("impact() on a database table needs the package ", pkg, ": install it")
  check_flag(na.rm, "na.rm")
  tbl_cols <- colnames(x)
  by <- check_columns(by, "by", tbl_cols, several = TRUE)
  citations <- check_columns(citations, "citations", tbl_cols, optional = FALSE)
  years <- check_columns(years, "years", tbl_cols)
  authors <- check_columns(authors, "authors", tbl_cols)
  want <- resolve_indices(indices, !is.null(years), !is.null(authors))
  if (is.null(indices)) want <- intersect(want, database_indices)
  native <- setdiff(want, database_indices)
  if (length(native))
    stop_arg("indices ", paste0("\"", native, "\"", collapse = ", "),
             " need the native routines and cannot be computed in the database: ",
             "collect the columns first, e.g. d <- dplyr::collect(tbl), ",
             "then impact(d$", citations, ", by = d[", paste0("\"", by, "\"", collapse = ", "),
             "])")
  if (any(want %in% database_year_indices)) now <- check_now(now)
  .data <- dplyr::.data

  # the count as a double (exact sums, no integer division), the year too;
  # a table without `by` is one record, grouped by a constant key
  keys <- if (length(by)) by else ".one"
  if (!length(by)) x <- dplyr::mutate(x, .one = 1L)
  base <- dplyr::transmute(x, dplyr::across(dplyr::all_of(keys)),
                           .c = as.numeric(.data[[citations]]),
                           .y = !!(if (is.null(years)) NA_real_ else quote(as.numeric(.data[[years]]))))
  base <- dplyr::group_by(base, dplyr::across(dplyr::all_of(keys)))
  # One ordering of each record by decreasing count, missing counts last:
  # the rank and the running sum come from the same window, so that tied
  # counts get the same order in both, and the server sorts once.
  ranked <- function(tbl) {
    tbl <- dplyr::mutate(tbl, .ok = ifelse(is.na(.data$.c), 0, 1))
    tbl <- dbplyr::window_order(tbl, dplyr::desc(.data$.ok), dplyr::desc(.data$.c))
    tbl <- dplyr::mutate(tbl, .rk = dplyr::row_number(),
                         .cs = cumsum(ifelse(is.na(.data$.c), 0, .data$.c)))
    tbl <- dplyr::mutate(tbl, .hit = ifelse(.data$.ok > 0 & .data$.c >= .data$.rk, 1, 0))
    dplyr::mutate(tbl, .h = sum(.data$.hit, na.rm = TRUE))
  }
  out <- dplyr::summarise(
    ranked(base),
    items = sum(.data$.ok, na.rm = TRUE),
    citations = sum(ifelse(.data$.ok > 0, .data$.c, 0), na.rm = TRUE),
    h = sum(.data$.hit, na.rm = TRUE),
    g = sum(ifelse(.data$.ok > 0 & .data$.cs >= .data$.rk * .data$.rk, 1, 0), na.rm = TRUE),
    .core = sum(ifelse(.data$.ok > 0 & .data$.rk <= .data$.h, .data$.c, 0), na.rm = TRUE),
    h2 = sum(ifelse(.data$.ok > 0 & .data$.c >= .data$.rk * .data$.rk, 1, 0), na.rm = TRUE),
    i10 = sum(ifelse(.data$.ok > 0 & .data$.c >= 10, 1, 0), na.rm = TRUE),
    w = sum(ifelse(.data$.ok > 0 & .data$.c >= 10 * .data$.rk, 1, 0), na.rm = TRUE),
    .missing = sum(1 - .data$.ok, na.rm = TRUE),
    .ymissing = sum(ifelse(.data$.ok > 0 & is.na(.data$.y), 1, 0), na.rm = TRUE),
    .groups = "drop")
  out <- dplyr::mutate(out,
                       e = sqrt(.data$.core - .data$h * .data$h),
                       hg = sqrt(.data$h * .data$g),
                       a = ifelse(.data$h > 0, .data$.core / .data$h, 0),
                       r = sqrt(.data$.core),
                       cites_per_paper = ifelse(.data$items > 0, .data$citations / .data$items, 0),
                       hirsch_a = ifelse(.data$h > 0, .data$citations / (.data$h * .data$h), NA))
  ywant <- intersect(want, database_year_indices)
  if (length(ywant)) {
    # the indices of the items with a year, over the career up to now; an
    # item's age is at least 1, and the items published after now are
    # counted (one small query) for the same message as in memory
    late <- dplyr::filter(dplyr::ungroup(base), !is.na(.data$.y), .data$.y > !!now)
    late <- dplyr::collect(dplyr::summarise(late, .k = dplyr::n()))
    note_late_items(as.numeric(late$.k), now)
    dated <- ranked(dplyr::filter(base, !is.na(.data$.c), !is.na(.data$.y)))
    dated <- dplyr::mutate(dated, .a = !!now - .data$.y + 1)
    dated <- dplyr::mutate(dated, .rate = .data$.c / ifelse(.data$.a < 1, 1, .data$.a))
    career <- dplyr::summarise(
      dated, .hy = sum(.data$.hit, na.rm = TRUE), .first = min(.data$.y, na.rm = TRUE),
      .cy = sum(.data$.c, na.rm = TRUE),
      acc1 = sum(ifelse(.data$.rate >= 1, 1, 0), na.rm = TRUE),
      acc2 = sum(ifelse(.data$.rate >= 2, 1, 0), na.rm = TRUE),
      acc5 = sum(ifelse(.data$.rate >= 5, 1, 0), na.rm = TRUE),
      acc10 = sum(ifelse(.data$.rate >= 10, 1, 0), na.rm = TRUE),
      acc20 = sum(ifelse(.data$.rate >= 20, 1, 0), na.rm = TRUE),
      .groups = "drop")
    out <- dplyr::left_join(out, career, by = keys)
    out <- dplyr::mutate(out, .age = !!now - .data$.first + 1)
    out <- dplyr::mutate(out, citation_years = ifelse(
      is.na(.data$.first), 0, ifelse(.data$.age < 1, 1, .data$.age)))
    out <- dplyr::mutate(out,
      m_quotient = ifelse(.data$citation_years > 0, .data$.hy / .data$citation_years, 0),
      cites_per_year = ifelse(.data$citation_years > 0, .data$.cy / .data$citation_years, 0))
    out <- dplyr::mutate(out, dplyr::across(dplyr::all_of(c("acc1", "acc2", "acc5", "acc10", "acc20")),
                                            ~ dplyr::coalesce(.x, 0)))
    if (!na.rm)
      out <- dplyr::mutate(out, dplyr::across(dplyr::all_of(ywant),
                                              ~ ifelse(.ymissing > 0, NA, .x)))
  }
  if (!na.rm)
    out <- dplyr::mutate(out, dplyr::across(dplyr::all_of(want),
                                            ~ ifelse(.missing > 0, NA, .x)))
  out <- dplyr::select(out, dplyr::all_of(c(by, want)))
  if (length(by)) out <- dplyr::arrange(out, dplyr::across(dplyr::all_of(by)))
  out
}
