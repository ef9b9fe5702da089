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
# the columns that need the rank of each item in its record
database_ranked <- c("h", "g", "e", "hg", "a", "r", "h2", "w", "hirsch_a")

# A prefix that no column of the table starts with: the query's own columns
# carry it, so that none of them can meet a column of the user's.
internal_prefix <- function(cols) {
  pre <- "zv_"
  while (any(startsWith(cols, pre))) pre <- paste0("z", pre)
  pre
}

# MySQL and MariaDB: their SUM() of integers, and every literal with a
# decimal point, is DECIMAL (exact, but slower, and a type that some
# drivers warn about), so the query keeps to DOUBLE and BIGINT there.
is_mysql <- function(con) inherits(con, c("MariaDBConnection", "MySQLConnection"))

# Text is compared as in memory, byte for byte, but MySQL compares it by
# the column's collation, by default without case, accents or trailing
# spaces ("Smith", "smith" and "Sm\u00edth" would be one author).  For a
# MySQL table x: the text columns among cols, each with the SQL of its
# bytes (NULL stays NULL), named pre1, pre2, ...; a query groups and joins
# by these besides the columns.  Elsewhere, and on a simulated connection,
# none.
byte_keys <- function(x, cols, con, pre) {
  if (!is_mysql(con) || inherits(con, "TestConnection") || !length(cols)) return(NULL)
  proto <- dplyr::collect(utils::head(dplyr::select(x, dplyr::all_of(cols)), 0L))
  text <- cols[vapply(proto[cols], is.character, NA)]
  if (!length(text)) return(NULL)
  out <- lapply(text, function(k)
    dbplyr::sql(paste0("CAST(", dbplyr::escape(dbplyr::ident(k), con = con), " AS BINARY)")))
  names(out) <- paste0(pre, match(text, cols))
  attr(out, "of") <- text
  out
}

# The expression expr as a double: dbplyr's as.numeric() casts to NUMERIC,
# which MySQL does not have (and a DECIMAL would be exact but slow); there
# adding the double 0E0 makes a double, on every version.
as_double_sql <- function(expr, con) {
  if (is_mysql(con)) bquote(.(expr) + .(dbplyr::sql("0E0"))) else bquote(as.numeric(.(expr)))
}

# The number of rows of a group for which cond holds, as an integer: a sum
# of 0/1 flags, or where a sum of integers is a decimal (MySQL) the count
# of the non-NULL values of CASE WHEN cond THEN 1 END, which is BIGINT.
count_if <- function(cond, con) {
  if (is_mysql(con)) bquote(COUNT(dplyr::case_when(.(cond) ~ 1L)))
  else bquote(sum(dplyr::case_when(.(cond) ~ 1L, TRUE ~ 0L), na.rm = TRUE))
}

# The counts in the column `citations` obey the rules of the in-memory form:
# one aggregate counts the negative, infinite and (in SQLite, whose columns
# hold any type) non-numeric values; a bad one stops with the message of the
# in-memory checks, naming a record that holds it.
check_database_counts <- function(x, citations, keys, con, call = parent.frame()) {
  col <- as.name(citations)
  huge <- dbplyr::sql("1.7976931348623157e308") # the largest double
  checks <- list(neg = count_if(bquote(.(col) < 0), con),
                 inf = count_if(bquote(.(col) > .(huge) | .(col) < -.(huge)), con))
  sqlite <- inherits(con, "SQLiteConnection")
  qcol <- dbplyr::escape(dbplyr::ident(citations), con = con)
  if (sqlite) {
    is_text <- dbplyr::sql(paste0("typeof(", qcol, ") IN ('text', 'blob')"))
    checks$text <- count_if(is_text, con)
  }
  found <- as.data.frame(dplyr::collect(dplyr::summarise(dplyr::ungroup(x), !!!checks)))
  found[is.na(found)] <- 0
  if (!any(unlist(found) > 0)) return(invisible())
  first <- function(cond) {
    row <- dplyr::collect(utils::head(dplyr::filter(x, !!cond), 1L))
    where <- if (!length(keys)) "" else
      paste0(" (", paste0(keys, " = ", vapply(keys, function(k) {
        v <- row[[k]][1L]
        if (is.character(v)) encodeString(v, quote = "\"") else format(v)
      }, ""), collapse = ", "), ")")
    list(value = row[[citations]][1L], where = where)
  }
  at <- function(b) sprintf("the column \"%s\" holds %s%s", citations,
                            if (is.character(b$value)) encodeString(b$value, quote = "\"")
                            else format(b$value), b$where)
  if (sqlite && found$text > 0) {
    b <- first(is_text)
    stop_arg("citations must name a numeric column: ", at(b),
             "; convert the counts to numbers in the database", call = call)
  }
  if (found$inf > 0)
    stop_arg("citations must not contain infinite values: ",
             at(first(bquote(.(col) > .(huge) | .(col) < -.(huge)))), call = call)
  stop_arg("citations must not contain negative citation counts: ",
           at(first(bquote(.(col) < 0))), call = call)
}

impact_database <- function(x, by, citations, years, authors, now, indices, na.rm, p,
                            since = NULL, until = NULL, counting = "full",
                            sorted = TRUE, call = parent.frame()) {
  for (pkg in c("dplyr", "dbplyr"))
    if (!requireNamespace(pkg, quietly = TRUE))
      stop_arg("impact() on a database table needs the package ", pkg, ": install it", call = call)
  check_flag(na.rm, "na.rm", call = call)
  tbl_cols <- colnames(x)
  by <- check_columns(by, "by", tbl_cols, several = TRUE, call = call)
  if (anyDuplicated(by))
    stop_arg("by names the column \"", by[anyDuplicated(by)], "\" twice: name it once", call = call)
  citations <- check_columns(citations, "citations", tbl_cols, optional = FALSE, call = call)
  years <- check_columns(years, "years", tbl_cols, call = call)
  # what the database cannot honour is refused, not ignored
  collect_hint <- paste0("collect the columns first, e.g. d <- dplyr::collect(tbl), ",
                         "then impact(d$", citations,
                         if (length(by)) paste0(", by = d[", quoted(by), "]"),
                         ")")
  if (!is.null(authors))
    stop_arg("authors cannot be used on a database table: the indices that share ",
             "items among authors need the native routines; ", collect_hint, call = call)
  if (!is.null(p))
    stop_arg("p cannot be used on a database table: it sets the r_p and l_p indices, ",
             "which need the native routines; ", collect_hint, call = call)
  if (!identical(counting, "full"))
    stop_arg("counting = \"fractional\" cannot be used on a database table: it needs ",
             "a bibliographic table in memory; ", collect_hint, call = call)
  want <- resolve_indices(indices, !is.null(years), FALSE, call = call)
  if (is.null(indices)) want <- intersect(want, database_indices)
  native <- setdiff(want, database_indices)
  if (length(native))
    stop_arg("indices ", quoted(native),
             " need the native routines and cannot be computed in the database: ",
             collect_hint, call = call)
  clash <- intersect(by, want)
  if (length(clash))
    stop_arg("by names the column \"", clash[1L], "\", which is also a column of the ",
             "result: rename it in the table, e.g. with dplyr::rename()", call = call)
  if (any(want %in% database_year_indices) || !is.null(since) || !is.null(until))
    now <- check_now(now, call = call)
  if ((!is.null(since) || !is.null(until)) && is.null(years))
    stop_arg("since and until need the years of the items: give years", call = call)
  con <- dbplyr::remote_con(x)
  # a simulated connection (dbplyr's lazy_frame()) renders SQL and runs nothing
  live <- !is.null(con) && !inherits(con, "TestConnection")
  mysql <- is_mysql(con)
  if (live) {
    # a text column of counts is refused as in memory; the values are checked
    # by the database
    proto <- dplyr::collect(utils::head(dplyr::select(x, dplyr::all_of(citations)), 0L))
    if (!is.numeric(proto[[1L]]) && !is.logical(proto[[1L]]))
      stop_arg("citations must name a numeric column: the column \"", citations,
               "\" holds ", class(proto[[1L]])[1L],
               " values; convert the counts to numbers in the database", call = call)
    check_database_counts(x, citations, by, con, call = call)
  }

  pre <- internal_prefix(tbl_cols)
  v <- function(s) as.name(paste0(pre, s))
  C <- v("c"); Y <- v("y"); RK <- v("rk"); CS <- v("cs"); A <- v("age")
  named <- function(...) {
    l <- list(...)
    l <- l[!vapply(l, is.null, NA)]
    names(l) <- paste0(pre, names(l))
    l
  }
  # the count and the year as doubles: exact sums, no integer division, and
  # a binary floating-point type where dbplyr's own cast is a decimal one (an
  # arbitrary-precision decimal is several times slower to sort and sum); a
  # table without `by` is one record
  keys <- if (length(by)) by else paste0(pre, "one")
  if (!length(by)) x <- dplyr::mutate(x, !!!stats::setNames(list(1L), keys))
  # text keys grouped by their bytes too (MySQL); dropped from the result
  bytes <- byte_keys(x, by, con, paste0(pre, "b"))
  binary <- if (inherits(con, c("PqConnection", "PostgreSQLConnection", "RedshiftConnection")))
    "DOUBLE PRECISION" else if (inherits(con, "SQLiteConnection")) "REAL"
    else if (mysql) "DOUBLE"
  as_double <- function(col)
    if (is.null(binary)) bquote(as.double(.(as.name(col))))
    else dbplyr::sql(paste0("CAST(", dbplyr::escape(dbplyr::ident(col), con = con),
                            " AS ", binary, ")"))
  base <- dplyr::transmute(x, dplyr::across(dplyr::all_of(keys)), !!!bytes,
                           !!!named(c = as_double(citations),
                                    y = if (!is.null(years)) as_double(years)))
  # the time window: the items published in it
  if (!is.null(since))
    base <- dplyr::filter(base, !!bquote(!is.na(.(Y)) & .(Y) >= .(check_year_bound(since, "since",
                                                                                   call = call))))
  if (!is.null(until))
    base <- dplyr::filter(base, !!bquote(!is.na(.(Y)) & .(Y) <= .(check_year_bound(until, "until",
                                                                                   call = call))))
  keys <- c(keys, names(bytes))
  base <- dplyr::group_by(base, dplyr::across(dplyr::all_of(keys)))
  # One ordering of each record by decreasing count, and one window over it:
  # the rank is the running number of items with a count (so that a missing
  # count, which sorts first or last depending on the database, takes no
  # rank from the others) and the running sum runs over the same frame, so
  # that tied counts get the same order in both and the server sorts and
  # scans once.  For sorted counts the items with c_i >= i are the first h,
  # so h and the sum of the h-core come from the rank alone.
  # (In MySQL the running count sums the double 1E0: a running sum of
  # integers there is a decimal one, and a fifth slower.)
  one <- if (mysql) dbplyr::sql("1E0") else 1L
  zero <- if (mysql) dbplyr::sql("0E0") else 0L
  ranked <- function(tbl, running = FALSE) {
    tbl <- dbplyr::window_order(tbl, dplyr::desc(!!C))
    dplyr::mutate(tbl, !!!named(
      rk = bquote(cumsum(dplyr::case_when(is.na(.(C)) ~ .(zero), TRUE ~ .(one)))),
      cs = if (running) bquote(cumsum(dplyr::coalesce(.(C), 0)))))
  }
  flag <- function(cond) count_if(cond, con)
  # The product of two counts of items (ranks, h, g), in the binary type:
  # where a sum of ints is an int (MS SQL), rk * rk overflows beyond 46,340
  # items and stops the query.  Integers up to 2^53 are exact in a double, so
  # the squares of any rank .C accepts compare as exactly as in memory.
  times <- function(a, b = a) bquote(.(as_double(as.character(a))) * .(b))
  hit <- bquote(.(C) >= .(RK))
  need <- function(...) any(c(...) %in% want)
  aggs <- c(
    if (need("items", "cites_per_paper"))
      list(items = flag(bquote(!is.na(.(C))))),
    if (need("citations", "cites_per_paper", "hirsch_a"))
      list(citations = bquote(sum(.(C), na.rm = TRUE))),
    if (need("h", "e", "hg", "a", "hirsch_a")) list(h = flag(hit)),
    if (need("g", "hg"))
      list(g = flag(bquote(!is.na(.(C)) & .(CS) >= .(times(RK))))),
    if (need("e", "a", "r"))
      named(core = bquote(sum(dplyr::case_when(.(hit) ~ .(C), TRUE ~ 0), na.rm = TRUE))),
    if (need("h2")) list(h2 = flag(bquote(.(C) >= .(times(RK))))),
    if (need("i10")) list(i10 = flag(bquote(.(C) >= 10))),
    if (need("w")) list(w = flag(bquote(.(C) >= 10 * .(RK)))),
    if (!na.rm) named(missing = flag(bquote(is.na(.(C))))),
    if (!na.rm && need(database_year_indices))
      named(ymissing = flag(bquote(!is.na(.(C)) & is.na(.(Y))))))
  out <- dplyr::summarise(if (need(database_ranked)) ranked(base, need("g", "hg")) else base,
                          !!!aggs, .groups = "drop")
  H <- as.name("h"); G <- as.name("g"); CORE <- v("core")
  N <- as.name("items"); S <- as.name("citations")
  derived <- list(
    citations = bquote(dplyr::coalesce(.(S), 0)),
    e = bquote(sqrt(.(CORE) - .(times(H)))),
    hg = bquote(sqrt(.(times(H, G)))),
    a = bquote(ifelse(.(H) > 0, .(CORE) / .(H), 0)),
    r = bquote(sqrt(.(CORE))),
    cites_per_paper = bquote(ifelse(.(N) > 0, .(S) / .(N), 0)),
    hirsch_a = bquote(ifelse(.(H) > 0, .(S) / .(times(H)), NA)))
  derived <- derived[intersect(names(derived), want)]
  if (length(derived)) out <- dplyr::mutate(out, !!!derived)
  ywant <- intersect(want, database_year_indices)
  if (length(ywant)) {
    # the indices of the items with a count and a year, over the career up
    # to now; an item's age is at least 1, and the items published after
    # now are counted (one small query) for the same message as in memory
    dated <- dplyr::filter(base, !!bquote(!is.na(.(C)) & !is.na(.(Y))))
    if (live) {
      late <- dplyr::filter(dplyr::ungroup(dated), !!bquote(.(Y) > .(now)))
      late <- dplyr::collect(dplyr::summarise(late, !!!named(k = quote(dplyr::n()))))
      note_late_items(as.numeric(late[[1L]]), now)
    }
    if ("m_quotient" %in% ywant) dated <- ranked(dated)
    acc <- intersect(ywant, c("acc1", "acc2", "acc5", "acc10", "acc20"))
    if (length(acc)) {
      dated <- dplyr::mutate(dated, !!!named(age = bquote(.(now) - .(Y) + 1)))
      rate <- bquote(.(C) / dplyr::case_when(.(A) < 1 ~ 1, TRUE ~ .(A)))
      cage <- lapply(as.numeric(sub("acc", "", acc)), function(k) flag(bquote(.(rate) >= .(k))))
      names(cage) <- acc
    } else cage <- NULL
    career <- dplyr::summarise(
      dated, !!!c(named(first = bquote(min(.(Y), na.rm = TRUE))),
                  if ("m_quotient" %in% ywant) named(hy = flag(hit)),
                  if ("cites_per_year" %in% ywant) named(cy = bquote(sum(.(C), na.rm = TRUE))),
                  cage),
      .groups = "drop")
    # a record whose key is NULL meets its own career: NULL matches NULL
    out <- dplyr::left_join(out, career, by = keys, na_matches = "na")
    FIRST <- v("first")
    cy <- bquote(dplyr::case_when(is.na(.(FIRST)) ~ 0,
                                  .(now) - .(FIRST) + 1 < 1 ~ 1,
                                  TRUE ~ .(now) - .(FIRST) + 1))
    years_cols <- c(
      list(citation_years = cy),
      if ("m_quotient" %in% ywant)
        list(m_quotient = bquote(ifelse(.(cy) > 0, .(v("hy")) / .(cy), 0))),
      if ("cites_per_year" %in% ywant)
        list(cites_per_year = bquote(ifelse(.(cy) > 0, .(v("cy")) / .(cy), 0))),
      stats::setNames(lapply(acc, function(a) bquote(dplyr::coalesce(.(as.name(a)), 0L))), acc))
    out <- dplyr::mutate(out, !!!years_cols)
    if (!na.rm) {
      YM <- v("ymissing")
      out <- dplyr::mutate(out, dplyr::across(dplyr::all_of(ywant),
                                              ~ ifelse(!!YM > 0, NA, .x)))
    }
  }
  if (!na.rm) {
    M <- v("missing")
    out <- dplyr::mutate(out, dplyr::across(dplyr::all_of(want), ~ ifelse(!!M > 0, NA, .x)))
  }
  if (length(by) && sorted) out <- dplyr::arrange(out, dplyr::across(dplyr::all_of(
    byte_order(by, bytes))))
  dplyr::select(out, dplyr::all_of(c(by, want)))
}

# The columns to sort the records by: the keys, each text key of a MySQL
# table by its bytes (the order in memory) rather than by its collation,
# which leaves "Smith" and "smith" in no particular order.
byte_order <- function(keys, bytes) {
  hit <- match(keys, attr(bytes, "of"))
  keys[!is.na(hit)] <- names(bytes)[hit[!is.na(hit)]]
  keys
}
