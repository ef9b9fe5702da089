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
  words <- paste0("\\Q", placeholders[!startsWith(placeholders, "[")], "\\E", collapse = "|")
  # a line end other than the joints, and every other fault of a cell or
  # of its elements
  faults <- paste0("[\\t\\x0B\\f\\r]|\\xC2[\\x85\\xA0]|\\xE1\\x9A\\x80|",
                   "\\xE2\\x80[\\x80-\\x8A\\xA8\\xA9\\xAF]|\\xE2\\x81\\x9F|\\xE3\\x80\\x80|",
                   "^ | $|\\n | \\n|  |\\[|;(?! )| ;|(?:^|\\n);|",
                   "(?:^|\\n|; )(?i:", words, ")(?=;|\\n|$)")
  stringi::stri_count_fixed(s, "\n") == length(v) - 1L &&
    !grepl(faults, s, perl = TRUE, useBytes = TRUE) &&
    all(stringi::stri_enc_mark(v) %in% c("ASCII", "UTF-8"))
}

# A table's "normal_columns" with `cols` added.
mark_normal <- function(d, cols) {
  attr(d, "normal_columns") <- union(attr(d, "normal_columns"), cols)
  d
}
