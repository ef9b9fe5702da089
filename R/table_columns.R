# The columns of a bibliographic table (one row per item): the names
# recognised without being given, the check of the names a user gives, and
# the elements of a multi-valued unit field.  The data-frame and database
# front ends of impact(), hindex_model() and the app read tables through
# these.

# The column names recognised without being given, by layout: a works table in
# the two-letter tags (AU, TC, PY, ...), a Scopus CSV read by read.csv() (with and
# without check.names) and an openalexR works table.
frame_columns <- list(
  by = c("AU", "Authors", "author"),
  citations = c("TC", "Cited.by", "Cited by", "cited_by_count"),
  years = c("PY", "Year", "publication_year")
)

# The name column of a data frame held in a list-column cell (openalexR
# puts the authors of a work in such a frame).
frame_name_columns <- c("au_display_name", "display_name", "name")

default_column <- function(cols, what, optional = FALSE, call = parent.frame()) {
  hit <- intersect(frame_columns[[what]], cols)
  if (length(hit)) return(hit[1L])
  if (optional) return(NULL)
  stop_arg(what, " must name the column of ",
           if (what == "by") "units (authors, sources, ...)" else "citation counts",
           ": none of ", quoted(frame_columns[[what]]),
           " is in the table", call = call)
}

# The elements of a unit field: the cleaned cells split when the field is
# multi-valued (see split_field()), an element repeated within an item kept
# once, at its first place.  Returns list(item, value, pos, code, levels)
# (pos: the place of the element in its cell; code and levels as in
# split_field(); value left out when not `value`), or list(single) for a
# field of single values, cleaned.  `many`: the number of elements from
# which the groupings take collapse's (see group_strings()); pos left out
# when not `pos`; `gather`: the number of elements from which they are cut
# in the order of gathered_pieces().
field_elements <- function(v, sep, name, notes = NULL, value = TRUE, many = 5e5, pos = TRUE,
                           gather = 2^18) {
  el <- split_field(v, sep, name, notes, value = FALSE, many = many, pos = pos, gather = gather)
  if (!is.null(el$single)) return(el)
  item <- el$item
  code <- el$code
  # the repeats (when an item has two elements or more), by one grouping
  # pass over the pairs (item, element).  For millions, collapse's grouping
  # of the two columns: the first element of each pair is where its group
  # starts, and as the groups are numbered in the order they first occur,
  # those places come in increasing order.  For fewer, base R's hash of
  # each pair as one number, which loads no namespace (see group_strings()).
  if (length(item) > sum(tabulate(item, nbins = el$n) > 0L)) {
    nl <- length(el$levels) + 1
    first <- if (length(item) < many && el$n * nl < 2^52) which(!duplicated(item * nl + code))
             else attr(collapse::group(list(item, code), starts = TRUE), "starts")
    if (length(first) < length(item)) {
      item <- item[first]
      code <- code[first]
      el$pos <- el$pos[first]
    }
  }
  list(item = item, value = if (value) el$levels[code], pos = el$pos, code = code,
       levels = el$levels)
}

# The units of the items `item` of a field of single values `v`, as
# numbers: list(code, levels) as in split_field() for text, the values
# themselves (levels NULL) for numbers, dates and the like.
single_codes <- function(v) {
  if (!is.character(v)) return(list(code = v, levels = NULL))
  levels <- enc2utf8(v[!is.na(v)])
  levels <- sort(levels[!duplicated(levels)], method = "radix")
  list(code = data.table::chmatch(enc2utf8(v), levels), levels = levels)
}

# The names of the columns of `tbl` that `arg` names; a missing one is an
# error that lists the columns that look close.
check_columns <- function(value, arg, tbl_cols, several = FALSE, optional = TRUE,
                          call = parent.frame()) {
  if (is.null(value)) {
    if (optional) return(NULL)
    stop_arg(arg, " must name a column of the table", call = call)
  }
  if (!is.character(value) || anyNA(value) || !length(value) ||
      !several && length(value) != 1L)
    stop_arg(arg, " must be ", if (several) "the names of columns" else "the name of a column",
             " of the table (a character ", if (several) "vector" else "string", ")", call = call)
  for (v in value) if (!(v %in% tbl_cols)) {
    close <- tbl_cols[agrepl(v, tbl_cols, max.distance = 0.3, ignore.case = TRUE) |
                        tolower(tbl_cols) == tolower(v)]
    stop_arg(arg, " names the column \"", v, "\", which the table does not have",
             if (length(close)) paste0("; close: ", quoted(close)), call = call)
  }
  value
}
