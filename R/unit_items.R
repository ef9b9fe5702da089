#' The items behind one unit's numbers
#'
#' The rows of a bibliographic table that count for one unit (an author, a
#' source, an institution, an author id) in [impact()], in decreasing order
#' of citations, with their rank and whether they are in the unit's h-core.
#'
#' The unit field is read as `impact()` reads it: cleaned, split at `sep`
#' when it is multi-valued, placeholders left out; `unit` is matched
#' exactly against its elements. Items tied on their count keep the order of
#' the table. The h-core is the first h items, h the unit's h-index.
#'
#' @param M a data frame with one row per item, such as [read_works()]
#'   returns.
#' @param by the name of the unit column (`"AU"` by default).
#' @param unit the unit: a single string, as it appears in the table of
#'   `impact(M, by = by)`.
#' @param citations the name of the column of citation counts, or `NULL`
#'   to find it as `impact()` does (`TC`, `"Cited by"`, ...).
#' @param sep the separator of the elements of a multi-valued field.
#' @param types `NULL` or the document types to keep, as in [impact()].
#' @return The rows of `M` (a data frame, or a tibble when `M` is one) of
#'   the items of `unit`, with two columns in front: `rank` (1 for the most
#'   cited) and `h_core` (`TRUE` for the first h items); the citations as
#'   `impact()` reads them (numbers). A unit that does not occur gives zero
#'   rows.
#' @family impact tables
#' @examples
#' M <- data.frame(AU = c("SMITH J;DOE A", "DOE A", "SMITH J", "SMITH J"),
#'                 TC = c(10, 4, 0, 7), PY = c(2020, 2021, 2022, 2019))
#' unit_items(M, unit = "SMITH J")
#' impact(M, indices = c("items", "h"))
#' @export
unit_items <- function(M, by = "AU", unit, citations = NULL, sep = ";", types = NULL) {
  if (!is.data.frame(M))
    stop_arg("M must be a data frame with one row per item, such as read_works() returns")
  if (!(is.character(by) && length(by) == 1L && !is.na(by)))
    stop_arg("by must be the name of one column of M, such as \"AU\"")
  if (by == "AU_ID" && !("AU_ID" %in% names(M))) M <- scopus_author_ids(M, sep)
  by <- check_columns(by, "by", names(M))
  if (missing(unit) || !(is.character(unit) || is.numeric(unit)) || length(unit) != 1L ||
      is.na(unit))
    stop_arg("unit must be a single unit of the column \"", by, "\", such as \"SMITH J\"")
  if (!is.null(sep) && !(is.character(sep) && length(sep) == 1L && !is.na(sep) && nzchar(sep)))
    stop_arg("sep must be NULL or a single non-empty string, such as \";\"")
  citations <- if (is.null(citations)) default_column(names(M), "citations")
               else check_columns(citations, "citations", names(M))
  notes <- new_notes()
  x <- clean_number(M[[citations]], citations, "citations", notes)
  if (!is.numeric(x)) not_numeric(x, "citations")
  keep <- keep_types(M, types, notes)
  el <- field_elements(M[[by]], sep, by, notes)
  items <- if (!is.null(el$single)) which(el$single == unit)
           else unique(el$item[el$value == unit])
  items <- items[keep[items]]
  say_notes(notes)
  o <- items[order(-x[items], na.last = TRUE)]
  cites <- x[o]
  rank <- seq_along(o)
  h <- sum(!is.na(cites) & cites >= rank)
  out <- M[o, , drop = FALSE]
  row.names(out) <- NULL
  out[[citations]] <- cites
  front <- data.frame(rank = rank, h_core = rank <= h)
  res <- cbind(front, as.data.frame(out, stringsAsFactors = FALSE, optional = TRUE))
  if (inherits(M, "tbl_df") && requireNamespace("tibble", quietly = TRUE))
    res <- tibble::as_tibble(res)
  res
}
