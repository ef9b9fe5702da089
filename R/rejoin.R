# A multi-valued text column rewritten with its elements cleaned and joined
# by `sep` and a space, as split_field() and join_elements() (join_places()
# for fields whose elements stand one per author) make it.  Most cells of
# an export are in that form already: their elements are trimmed, none is
# empty or a placeholder, and every separator is followed by one space.
# Those cells are kept as they are after clean_text(); only the others are
# split and joined.
rejoin_field <- function(v, sep, name, notes = NULL, aligned = FALSE) {
  join <- function(el, n) {
    if (aligned) join_places(el$value, el$item, el$pos, n, sep)
    else join_elements(el$value, el$item, n, sep)
  }
  simple <- is.character(sep) && length(sep) == 1L && !is.na(sep) &&
    grepl("^[!-/:-@[-`{-~]$", sep)
  if (!simple || !is_multi_field(name, sep)) {
    el <- split_field(v, sep, name, notes)
    return(join(el, length(v)))
  }
  v <- clean_text(v, name, notes)
  s <- paste0("\\Q", sep, "\\E")
  # Cells to split again: a separator at the start, after a space or not
  # followed by one; a bracket (placeholders such as "[Anonymous]"); a word
  # that may be a placeholder in any case as a whole element.  Once a cell
  # has none of the first faults its elements are exactly what stands
  # between the start, the separators followed by one space, and the end
  # (clean_text() left no space at the ends and none doubled), so a
  # placeholder element is one at the start or after a separator and its
  # space.  Every pattern but the anchored one starts with a separator or
  # a bracket, which PCRE skips ahead to: no search stops at every space.
  bare <- paste0("(?i:", paste0("\\Q", placeholders[!startsWith(placeholders, "[")], "\\E",
                                collapse = "|"), ")(?:", s, "|$)")
  form <- paste0(s, "(?! )|(?<= )", s, "|\\[|", s, " ", bare)
  redo <- c(which(startsWith(v, sep)), grep(form, v, perl = TRUE, useBytes = TRUE),
            grep(paste0("^", bare), v, perl = TRUE, useBytes = TRUE))
  if (length(redo) > 1L) redo <- sort(unique(redo))
  if (length(redo)) {
    el <- split_field(v[redo], sep, name, notes)
    v[redo] <- join(el, length(redo))
  }
  v
}
