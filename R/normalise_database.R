# Field normalisation in the database: the reference sets of single-valued
# columns by window functions over one partition per set, so that the
# server computes the expected citations, ncs, percentiles and top-class
# shares (with their fractional ties) where the data lives.

# The unit columns of field normalisation for a lazy table `x` whose rows
# are the items (full counting), joined to the lazy table `main` of
# impact() by the unit columns `by`.  The reference sets hold every item;
# the units sum over the items of the window since..until of `years`.
normalised_database <- function(x, main, by, citations, normalise, min_reference,
                                years = NULL, since = NULL, until = NULL,
                                reference_table = NULL, sep = ";", call = parent.frame()) {
  tbl_cols <- colnames(x)
  normalise <- check_normalise(normalise, tbl_cols, call = call)
  min_reference <- check_min_reference(min_reference, call = call)
  .data <- dplyr::.data
  hint <- paste0("collect the table first, e.g. d <- dplyr::collect(tbl), then ",
                 "impact(d, ..., normalise = c(", quoted(normalise),
                 "))")
  if (!is.null(reference_table))
    stop_arg("reference_table cannot be used with a database table: ", hint, call = call)
  # a multi-valued field is split in memory only
  if (is.character(sep) && length(sep) == 1L && !is.na(sep) && nzchar(sep) &&
      !grepl("[%_\\]", sep))
    for (b in normalise) {
      if (!is_multi_field(b, sep)) next
      # the SQL operator LIKE, which dbplyr passes through as it is
      like <- as.call(list(as.name("%LIKE%"), as.name(b), paste0("%", sep, "%")))
      hit <- dplyr::collect(utils::head(dplyr::filter(x, !!like), 1L))
      if (nrow(hit))
        stop_arg("normalise: the column \"", b, "\" holds several values separated by \"",
                 sep, "\", which are split in memory only: ", hint, call = call)
    }
  keys <- if (length(by)) by else ".one"
  if (!length(by)) x <- dplyr::mutate(x, .one = 1L)
  con <- dbplyr::remote_con(x)
  num <- function(expr) as_double_sql(expr, con)
  # text grouped and joined by its bytes too, where the database's
  # collation would merge values that differ (MySQL); the set columns and
  # the unit columns each with their own
  cols <- unique(c(keys, normalise))
  bytes <- byte_keys(x, cols, con, ".b")
  of <- function(k) names(bytes)[attr(bytes, "of") %in% k]
  set_cols <- c(normalise, of(normalise))
  unit_cols <- c(keys, of(keys))
  base <- dplyr::transmute(x, dplyr::across(dplyr::all_of(cols)), !!!bytes,
                           .c = !!num(as.name(citations)),
                           .y = !!(if (is.null(years)) NA_real_ else num(as.name(years))))
  for (b in normalise) base <- dplyr::filter(base, !is.na(.data[[b]]))
  base <- dplyr::filter(base, !is.na(.data$.c))
  # per reference set: its size, its mean and the rank of each count; per
  # set and count: the number of items tied with it
  sets <- dplyr::group_by(base, dplyr::across(dplyr::all_of(set_cols)))
  sets <- dplyr::mutate(sets, .W = !!num(quote(dplyr::n())), .E = mean(.data$.c, na.rm = TRUE),
                        .B = !!num(quote(dplyr::min_rank(.data$.c))) - 1)
  sets <- dplyr::group_by(dplyr::ungroup(sets), dplyr::across(dplyr::all_of(c(set_cols, ".c"))))
  sets <- dplyr::mutate(sets, .T = !!num(quote(dplyr::n())))
  sets <- dplyr::ungroup(sets)
  sets <- dplyr::mutate(sets, .ok = ifelse(.data$.W >= !!min_reference, 1, 0),
                        .A = .data$.W - .data$.B - .data$.T)
  # the share of the top class p: the part of the tie group in the top p W
  share <- function(p) bquote(ifelse(.data$.ok > 0, ifelse(
    .(p) * .data$.W - .data$.A >= .data$.T, 1,
    ifelse(.(p) * .data$.W - .data$.A <= 0, 0, (.(p) * .data$.W - .data$.A) / .data$.T)), 0))
  sets <- dplyr::mutate(
    sets,
    .nok = ifelse(.data$.ok > 0 & .data$.E > 0, 1, 0),
    .ncs = ifelse(.data$.ok > 0 & .data$.E > 0, .data$.c / .data$.E, 0),
    .pct = ifelse(.data$.ok > 0, 100 * (.data$.B + .data$.T / 2) / .data$.W, 0),
    .t1 = !!share(0.01), .t10 = !!share(0.1), .t50 = !!share(0.5))
  if (!is.null(since)) sets <- dplyr::filter(sets, !is.na(.data$.y), .data$.y >= !!since)
  if (!is.null(until)) sets <- dplyr::filter(sets, !is.na(.data$.y), .data$.y <= !!until)
  units <- dplyr::summarise(
    dplyr::group_by(sets, dplyr::across(dplyr::all_of(unit_cols))),
    .n = sum(.data$.ok, na.rm = TRUE), .nn = sum(.data$.nok, na.rm = TRUE),
    tncs = sum(.data$.ncs, na.rm = TRUE),
    p_top1 = sum(.data$.t1, na.rm = TRUE), p_top10 = sum(.data$.t10, na.rm = TRUE),
    p_top50 = sum(.data$.t50, na.rm = TRUE), .ps = sum(.data$.pct, na.rm = TRUE),
    .groups = "drop")
  units <- dplyr::transmute(
    units, dplyr::across(dplyr::all_of(unit_cols)),
    tncs = ifelse(.data$.nn > 0, .data$tncs, NA),
    mncs = ifelse(.data$.nn > 0, .data$tncs / .data$.nn, NA),
    p_top1 = ifelse(.data$.n > 0, .data$p_top1, NA),
    p_top10 = ifelse(.data$.n > 0, .data$p_top10, NA),
    p_top50 = ifelse(.data$.n > 0, .data$p_top50, NA),
    pp_top1 = ifelse(.data$.n > 0, .data$p_top1 / .data$.n, NA),
    pp_top10 = ifelse(.data$.n > 0, .data$p_top10 / .data$.n, NA),
    pp_top50 = ifelse(.data$.n > 0, .data$p_top50 / .data$.n, NA),
    mean_percentile = ifelse(.data$.n > 0, .data$.ps / .data$.n, NA))
  if (!length(by)) main <- dplyr::mutate(main, .one = 1L)
  # the result's keys are the table's, so that their bytes are the same
  main <- dplyr::mutate(main, !!!bytes[of(keys)])
  out <- dplyr::left_join(main, units, by = unit_cols)
  if (length(by)) out <- dplyr::arrange(out, dplyr::across(dplyr::all_of(byte_order(by, bytes))))
  drop <- c(of(keys), if (!length(by)) ".one")
  if (length(drop)) out <- dplyr::select(out, -dplyr::all_of(drop))
  out
}
