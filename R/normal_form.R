# Columns that a reader builds from cleaned elements are often already
# what normalise_works() would make of them.  A reader that proves so names
# them in the attribute "normal_columns" of its table, and read_works()
# passes them by: the proof reads the distinct elements, or the column as
# one text, once, where cleaning tests every cell in several passes.
#
# The tests below follow clean_text() and rejoin_field() with sep = ";": a
# cell is left as it is when it is valid UTF-8, has no white space but
# single spaces inside, is not empty, and its elements are joined by "; "
# with none empty, none holding a bracket and none a placeholder.  A test
# in test-normal_form.R checks them against rejoin_field() itself.

# Whether elements `x` (strings made by this package's own string functions,
# so valid UTF-8 and marked as such) joined by "; " in any number and order
# give cells that normalise_works() keeps as they are, without a note.
normal_elements <- function(x) {
  if (!length(x)) return(TRUE)
  !anyNA(x) && all(nzchar(x)) &&
    !any(stringi::stri_detect_fixed(x, ";") | stringi::stri_detect_fixed(x, "[") |
           startsWith(x, " ") | endsWith(x, " ") | stringi::stri_detect_fixed(x, "  ")) &&
    !any(grepl(odd_space, x, perl = TRUE, useBytes = TRUE)) &&
    !any(tolower(x) %in% placeholders) &&
    all(stringi::stri_enc_mark(x) %in% c("ASCII", "UTF-8"))
}

# Whether the cells `v` of a multi-valued field (strings made by this
# package's own string functions, as above) are kept as they are by
# normalise_works(), tested on the cells joined by "\n" in one text.
normal_cells <- function(v) {
  v <- v[!is.na(v)]
  if (!length(v)) return(TRUE)
  if (!all(nzchar(v))) return(FALSE)
  s <- stringi::stri_flatten(v, "\n")
  # each test a search that skips ahead to a rare byte: no line end but the
  # joints; no white space but single spaces inside a cell; no bracket;
  # every separator followed by one space and preceded by none, none at
  # the start of a cell; no other white space; no element a placeholder
  words <- paste0("(?i:", paste0("\\Q", placeholders[!startsWith(placeholders, "[")], "\\E",
                                 collapse = "|"), ")(?=;|\n|$)")
  stringi::stri_count_fixed(s, "\n") == length(v) - 1L &&
    !any(stringi::stri_detect_fixed(s, c("  ", "\n ", " \n", "[", " ;", "\n;", "\t", "\r",
                                         "\f", "\v"))) &&
    !startsWith(s, " ") && !endsWith(s, " ") && !startsWith(s, ";") &&
    stringi::stri_count_fixed(s, ";") == stringi::stri_count_fixed(s, "; ") &&
    (stringi::stri_enc_isascii(s) || !grepl(wide_space, s, perl = TRUE, useBytes = TRUE)) &&
    !grepl(paste0("^", words), s, perl = TRUE, useBytes = TRUE) &&
    !grepl(paste0("(?:\n|; )", words), s, perl = TRUE, useBytes = TRUE) &&
    all(stringi::stri_enc_mark(v) %in% c("ASCII", "UTF-8"))
}

# The white space of odd_space that is not ASCII.
wide_space <- sub("[\\t-\\r]|", "", odd_space, fixed = TRUE)

# A table's "normal_columns" with `cols` added.
mark_normal <- function(d, cols) {
  attr(d, "normal_columns") <- union(attr(d, "normal_columns"), cols)
  d
}
