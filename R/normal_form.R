# Columns that a reader builds from cleaned elements are often already
# what normalise_works() would make of them.  A reader that proves so names
# them in the attribute "normal_columns" of its table, and read_works()
# passes them by: the proof reads the few distinct elements once, where
# cleaning tests every cell.
#
# The test below follows clean_text() and rejoin_field() with sep = ";": a
# cell is left as it is when it is valid UTF-8, has no white space but
# single spaces inside, is not empty, and its elements are joined by "; "
# with none empty, none holding a bracket and none a placeholder.  A test
# in test-normal_form.R checks it against rejoin_field() itself.

# Whether elements `x` (strings made by this package's own string functions,
# so valid UTF-8 and marked as such) joined by "; " in any number and order
# give cells that normalise_works() keeps as they are, without a note.
normal_elements <- function(x) all(normal_each(x))

# normal_elements() of each element of `x` alone.
normal_each <- function(x) {
  if (!length(x)) return(logical(0))
  !is.na(x) & nzchar(x) &
    !(stringi::stri_detect_fixed(x, ";") | stringi::stri_detect_fixed(x, "[") |
        startsWith(x, " ") | endsWith(x, " ") | stringi::stri_detect_fixed(x, "  ")) &
    !grepl(odd_space, x, perl = TRUE, useBytes = TRUE) &
    !(tolower(x) %in% placeholders) &
    stringi::stri_enc_mark(x) %in% c("ASCII", "UTF-8")
}

# A table's "normal_columns" with `cols` added.
mark_normal <- function(d, cols) {
  attr(d, "normal_columns") <- union(attr(d, "normal_columns"), cols)
  d
}

# A table whose column `name` is in normal form but perhaps for the rows
# `rows`: the column is named in "normal_columns" when there are none, else
# in "normal_except" with its rows (which normalise_works() then cleans
# alone).
mark_normal_rows <- function(d, name, rows) {
  if (!length(rows)) return(mark_normal(d, name))
  except <- attr(d, "normal_except")
  except[[name]] <- rows
  attr(d, "normal_except") <- except
  d
}
