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
  joined <- new.env(parent = emptyenv())
  v <- clean_text(v, name, notes, joined)
  redo <- by_value(v, function(w) cells_to_split(w, sep, if (length(w) == length(v)) joined$text))
  if (length(redo)) {
    el <- split_field(v[redo], sep, name, notes)
    v[redo] <- join(el, length(redo))
  }
  v
}

# The cells of a cleaned column v (in increasing order) that rejoin_field()
# splits again: a separator `sep` (one character of punctuation) at the
# start, after a space or not followed by one; a bracket (placeholders such
# as "[Anonymous]"); a word that may be a placeholder in any case as a
# whole element.  Once a cell has none of the first faults its elements
# are exactly what stands between the start, the separators followed by
# one space, and the end (clean_text() left no space at the ends and none
# doubled), so a placeholder element is one at the start or after a
# separator and its space.
#
# A column whose joined form the caller has (`text`, as framed() joins it;
# clean_text() leaves it for a column of many short cells) is searched
# joined, where it costs no copy of the column: the separator, the space before it and the
# bracket by fixed searches, the placeholders by two regular expressions
# that begin with one fixed byte, a frame or the separator, which PCRE
# skips ahead to as fast as to a fixed string (a set of first bytes costs
# it several times as much); each find is then the cell that holds its
# first byte, by the places of the frames.  Every
# pattern reads the frame around a cell as the cell's start or end, so
# the finds are the cells' own.  (Joined, a cell that holds the frame
# itself would shift the places: such a column is searched cell by cell.)
cells_to_split <- function(v, sep, text = NULL, frame = "\001") {
  s <- paste0("\\Q", sep, "\\E")
  cells <- which(!is.na(v))
  if (is.null(text) || stringi::stri_count_fixed(text, frame) != length(cells) + 1L) {
    # every pattern but the anchored one starts with a separator or a
    # bracket, which PCRE skips ahead to: no search stops at every space
    bare <- paste0(placeholder_words, "(?:", s, "|$)")
    form <- paste0(s, "(?! )|(?<= )", s, "|\\[|", s, " ", bare)
    redo <- c(which(startsWith(v, sep)), grep(form, v, perl = TRUE, useBytes = TRUE),
              grep(paste0("^", bare), v, perl = TRUE, useBytes = TRUE))
    return(if (length(redo) > 1L) sort(unique(redo)) else redo)
  }
  at <- function(pattern, fixed = TRUE) {
    m <- gregexpr(pattern, text, fixed = fixed, perl = !fixed, useBytes = TRUE)[[1L]]
    if (m[1L] < 0L) integer(0) else as.vector(m)
  }
  hits <- c(if (stringi::stri_count_fixed(text, sep) !=
                stringi::stri_count_fixed(text, paste0(sep, " "))) at(paste0(s, "(?! )"), FALSE),
            if (stringi::stri_detect_fixed(text, paste0(" ", sep))) at(paste0(" ", sep)),
            if (stringi::stri_detect_fixed(text, paste0(frame, sep))) at(paste0(frame, sep)),
            if (stringi::stri_detect_fixed(text, "[")) at("["),
            at(paste0(frame, placeholder_words, "(?=", s, "|", frame, ")"), FALSE),
            at(paste0(s, " ", placeholder_words, "(?=", s, "|", frame, ")"), FALSE))
  if (!length(hits)) return(integer(0))
  # the frame before each cell, at its byte in the joined text
  frames <- cumsum(c(1, nchar(v[cells], "bytes")[-length(cells)] + 1))
  sort(unique(cells[findInterval(hits, frames)]))
}
