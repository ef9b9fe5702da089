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

# The rows of the text column `v`, named `name`, that normalise_works() may
# change (integer(0): none), where `text` is v joined as a reader gathers
# it: each string after the byte 0x1f and one 0x1f at the end, missing
# values left out (the form of framed(), with 0x1f for its frame), or
# several such texts of the strings v[at[[1]]], v[at[[2]]], ...; NULL
# where the column is to be cleaned whole.  A column of counts or years is
# always read again.  The tests of clean_text() must find nothing in the
# whole text: no space at the ends of a string or two in a row, no control
# character from \t to \r, no empty string, valid UTF-8 without other
# white space.  Then the rows are those of placeholders in a single-valued
# field (drop_placeholders()), and in a multi-valued one the cells that
# rejoin_field() splits again (cells_to_split(), on the same text framed by
# \001): cleaning them alone gives what cleaning the column gives.  A
# string that holds 0x1f or \001 only makes the searches find more.
# `plain`: the text is known to hold no control characters (as the byte
# readers' texts, whose files hold none but line ends), so none is
# searched for.
normal_rows <- function(v, name, text, sep = ";", at = list(which(!is.na(v))), plain = FALSE) {
  k <- field_key(name)
  if (!is.character(v) || k %in% field_key(c(frame_columns$citations, frame_columns$years,
                                               wos_number_tags)))
    return(NULL)
  marks <- c(gsub("\001", "\037", space_marks, fixed = TRUE), "\037\037")
  if (plain) marks <- marks[!grepl("[\t-\r]", marks)]
  for (t in text) {
    if (any(stringi::stri_detect_fixed(t, marks))) return(NULL)
    if (!stringi::stri_enc_isascii(t) &&
        (!stringi::stri_enc_isutf8(t) || grepl(odd_space, t, perl = TRUE, useBytes = TRUE)))
      return(NULL)
  }
  if (k %in% multi_fields) {
    rows <- lapply(seq_along(text), function(i) {
      a <- at[[i]]
      a[cells_to_split(v[a], sep, text[i], frame = "\037")]
    })
    return(unlist(rows))
  }
  if (k %in% single_fields) {
    # (a placeholder begins with a bracket or is one of the words, in one
    # of a few cases: a search of the text that finds neither finds none)
    word <- paste0("\037", placeholder_words, "\037")
    if (any(stringi::stri_detect_fixed(text, "\037[")) ||
        any(grepl(word, text, perl = TRUE, useBytes = TRUE)))
      return(placeholder_at(v))
  }
  integer(0)
}
