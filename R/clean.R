# One normalisation of the text of bibliographic tables (their cleaning), used by
# read_works(), by the data-frame form of impact() and by the app, so that
# each quirk of the exports is handled in one place and reported once:
# encoding, white space, placeholders, multi-valued fields, numbers stored
# as text and the empty citation counts of the layouts that write zero as
# nothing.  Each function returns the cleaned values and adds what it did to
# a list of notes; the caller says them in one message.

# A column name reduced to its lower-case letters and digits, so that
# "Cited by", "Cited.by" and "cited_by" are one field.
field_key <- function(x) gsub("[^a-z0-9]", "", tolower(x))

# Fields that hold several elements per item, separated by `sep`.
multi_fields <- field_key(c(
  "AU", "AF", "AU_ID", "C1", "AU_UN", "AU_CO", "WC", "SC", "DE", "ID", "CR", "RI",
  "OI", "EM", "Authors", "Author full names", "Author(s) ID", "Affiliations",
  "Authors with affiliations", "Author Keywords", "Index Keywords", "Author/s",
  "Fields of Study", "Keywords", "Research Organizations - standardized",
  "Country of Research organization", "author", "authors"))

# Fields of one value per item: never split, whatever they contain (a
# source title may hold the separator).
single_fields <- field_key(c(
  "TI", "SO", "PY", "TC", "Z9", "DT", "DI", "UT", "J9", "JI", "PU", "SN", "LA", "Title",
  "Source title", "Year", "Cited by", "Document Type", "DOI", "EID", "Lens ID",
  "Publication ID", "Publication Type", "Times cited", "Citing Works Count",
  "PubYear", "Publication Year", "so", "display_name", "publication_year",
  "cited_by_count", "type", "id", "Publisher", "Language of Original Document",
  "Abbreviated Source Title"))

# Columns of citation counts whose layout leaves an uncited item empty.
blank_zero_fields <- field_key(c("Cited by"))

# What the exports write for a missing author, source or institution, in
# lower case.
placeholders <- c("[anonymous]", "anonymous", "[no author name available]",
                  "[no author id available]", "[no source information available]",
                  "[no title available]", "[no abstract available]",
                  "[no affiliation available]", "na", "n/a", "notreported",
                  "not reported", "[not available]")

# The placeholders that are words (not bracketed), as one group of a
# regular expression that matches them in any case.
placeholder_words <- paste0("(?i:", paste0("\\Q", placeholders[!startsWith(placeholders, "[")],
                                           "\\E", collapse = "|"), ")")

placeholder_cases <- unique(c(placeholders, toupper(placeholders),
                              paste0(toupper(substr(placeholders, 1, 1)),
                                     substring(placeholders, 2)), "NotReported", "Not Reported"))

is_multi_field <- function(name, sep) {
  k <- field_key(name)
  if (k %in% multi_fields) return(TRUE)
  if (k %in% single_fields) return(FALSE)
  !is.null(sep)
}

# The notes of one call: per kind of change, the columns it touched with
# a count and a few examples (values or rows).
new_notes <- function() new.env(parent = emptyenv())

note <- function(notes, kind, column = "", n = 1L, detail = NULL) {
  if (is.null(notes)) return(invisible())
  cur <- get0(kind, notes, inherits = FALSE) %||% list()
  at <- if (is.null(cur[[column]])) list(n = 0L, detail = NULL) else cur[[column]]
  at$n <- at$n + n
  at$detail <- utils::head(unique(c(at$detail, detail)), 3L)
  cur[[column]] <- at
  assign(kind, cur, envir = notes)
}

# Says the notes in one message, one line per kind of change.
say_notes <- function(notes) {
  kinds <- intersect(c("encoding", "number", "blank", "placeholder", "left"), ls(notes))
  if (!length(kinds)) return(invisible())
  lines <- vapply(kinds, function(k) {
    v <- get(k, notes)
    cols <- names(v)
    n <- vapply(v, `[[`, 0, "n")
    det <- vapply(v, function(e) paste(e$detail, collapse = ", "), "")
    switch(k,
           encoding = paste0("bytes that are not UTF-8 replaced by U+FFFD: ",
                             paste(sprintf("%d value%s in %s (row %s)", n, ifelse(n == 1, "", "s"),
                                           cols, det), collapse = "; ")),
           number = paste0("numbers stored as text read as numbers: ", paste(cols, collapse = ", ")),
           blank = paste0("empty citation counts taken as 0 (the layout writes 0 as empty): ",
                          paste(sprintf("%d in %s", n, cols), collapse = ", ")),
           placeholder = paste0("placeholders taken as missing: ",
                                paste(sprintf("%d in %s (%s)", n, cols, det), collapse = ", ")),
           left = paste(cols, collapse = "; "))
  }, "")
  message(paste(lines, collapse = "\n"))
}

# Counts of placeholders by field, with the most frequent ones.
note_placeholders <- function(notes, name, found) {
  if (!length(found)) return()
  tab <- sort(table(found), decreasing = TRUE)
  note(notes, "placeholder", name, length(found),
       encodeString(utils::head(names(tab), 3L), quote = "\""))
}

# White space other than the space that clean_text() rewrites, by the bytes
# of valid UTF-8 text: a control character from \t to \r, or any other
# character of Unicode's White_Space (U+0085, U+00A0, U+1680, U+2000 to
# U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).  Read byte by byte, a
# string needs no translation and no decoding; and as none of these bytes
# is common in text, the search skips ahead fast.
odd_space <- paste0("[\\t-\\r]|\\xC2[\\x85\\xA0]|\\xE1\\x9A\\x80|",
                    "\\xE2\\x80[\\x80-\\x8A\\xA8\\xA9\\xAF]|\\xE2\\x81\\x9F|\\xE3\\x80\\x80")

# Text as valid UTF-8, marked as such: Latin-1 strings converted, bytes
# that are no UTF-8 replaced by U+FFFD (with a note naming the column and
# the first rows); white space of any kind (tabs, line ends, no-break
# spaces) as single spaces, none at the ends; "" as NA.  The strings that
# need any of this are found first, by tests of the whole column that
# allocate little (text_faults()); only those are cleaned, so a clean
# column (most columns of an export) comes back as it is, not copied.
# With `joined` (an environment), a column that comes back as it is leaves
# there, as `text`, the joined form that its search made (see framed()),
# for the searches of the caller.
clean_text <- function(v, name, notes = NULL, joined = NULL) {
  if (is.factor(v)) v <- as.character(v)
  if (!is.character(v) || !length(v)) return(v)
  # a column of empty cells only (exports have many) has nothing to mend
  if (all_empty(v)) {
    v[] <- NA_character_
    return(v)
  }
  at <- by_value(v, function(w) text_faults(w, if (length(w) == length(v)) joined))
  if (length(at)) v[at] <- clean_strings(v[at], name, notes, at)
  else if (!is.null(joined) && !is.null(joined$found)) joined$text <- joined$found
  v
}

# The places in v that `test` finds (a function of a character vector that
# gives the places of the strings it finds, in increasing order), asked of
# each distinct string once where v repeats a few values (by its first
# thousand: document types, sources, years), else of v itself.  The
# distinct strings are R's own, one per text, so that the test costs
# little beside the hashing; finding none of them is finding none in v.
# Strings of one text under several encoding marks count as one, so a
# column that holds strings marked Latin-1 or as bytes (or native text in
# a session that is not UTF-8), whose mark a test may look at, is tested
# string by string.  A test is given v itself, or strings that are not
# all of v's: length(w) == length(v) tells them apart.
by_value <- function(v, test) {
  n <- length(v)
  if (n < 1000L || length(unique(v[seq_len(1000L)])) > 100L) return(test(v))
  mark <- stringi::stri_enc_mark(v)
  odd <- c("latin1", "bytes", if (!isTRUE(l10n_info()[["UTF-8"]])) "native")
  if (any(data.table::chmatch(odd, mark, 0L) > 0L)) return(test(v))
  u <- unique(v)
  # all strings distinct: u is v
  if (length(u) == n) return(test(v))
  found <- test(u)
  if (!length(found)) return(integer(0))
  which(data.table::chmatch(v, u[found], 0L) > 0L)
}

# Whether every string of v is empty or missing (the first one tells
# most columns apart at once).
all_empty <- function(v)
  (is.na(v[1L]) || !nzchar(v[1L])) && !any(nzchar(v, keepNA = TRUE), na.rm = TRUE)

# The strings of v that cleaning changes (in increasing order): those with
# a space at either end, two spaces in a row, a control character from \t
# to \r, or none at all; and of the strings that are not ASCII, those that
# are not valid UTF-8 marked as such (or native text in a UTF-8 session) or
# hold other white space.  A column of short strings is first joined into
# one string and searched once per fault (see ascii_faults()), and the
# strings are tested one by one only for the faults that this finds.
text_faults <- function(v, joined = NULL) {
  found <- ascii_faults(v, joined)
  if (!length(found)) return(integer(0))
  wide <- NULL
  if (found[["wide"]]) {
    mark <- stringi::stri_enc_mark(v)
    wide <- which(mark != "ASCII")
    w <- v[wide]
    mark <- mark[wide]
    # strings marked as bytes are faults, and left out of tests that would
    # translate them
    if (!is.na(data.table::chmatch("bytes", mark))) v[wide[mark == "bytes"]] <- NA_character_
  }
  at <- c(if (found[["ends"]]) which(startsWith(v, " ") | endsWith(v, " ")),
          if (found[["double"]]) which(stringi::stri_detect_fixed(v, "  ")),
          if (found[["control"]]) grep("[\\t-\\r]", v, perl = TRUE, useBytes = TRUE),
          if (found[["empty"]] && !is.na(data.table::chmatch("", v))) which(!nzchar(v)))
  if (length(wide)) {
    ok <- mark == "UTF-8" | mark == "native" & isTRUE(l10n_info()[["UTF-8"]])
    ok[ok] <- validUTF8(w[ok])
    ok[ok] <- !grepl(odd_space, w[ok], perl = TRUE, useBytes = TRUE)
    at <- c(at, wide[!ok])
  }
  if (length(at) > 1L) sort(unique(at)) else at
}

# Which kinds of fault v may hold, as a logical vector (ends, double,
# control, empty, wide: a string not ASCII), or nothing when it holds none.
# A column of short strings is joined into one string, each string framed
# by \001, and searched once per kind: a space at either end of a string
# shows as a space beside \001, an empty string as two \001 in a row.  The
# joined text holds every string whole, so a search that finds nothing in
# it finds nothing in any string; a find may be false (two strings that
# meet, a string that holds \001), and then the strings are tested.  (A
# string search costs little next to the setting up of a search per
# string; joining pays for strings of up to a few hundred bytes.)
# With `joined` (an environment), the joined string is kept there as
# `found`.
ascii_faults <- function(v, joined = NULL) {
  all <- c(ends = TRUE, double = TRUE, control = TRUE, empty = TRUE, wide = TRUE)
  if (!short_strings(v)) return(all)
  s <- framed(v)
  if (is.null(s)) return(all)
  if (!is.null(joined)) joined$found <- s
  hit <- stringi::stri_detect_fixed(s, c(space_marks, "\001\001"))
  found <- c(ends = hit[1L] || hit[2L], double = hit[3L], control = any(hit[4:8]),
             empty = hit[9L], wide = !stringi::stri_enc_isascii(s))
  if (any(found)) found
}

# The cleaning of clean_text() on some strings of a column, `rows` their
# places in it (for the note of bytes replaced).
clean_strings <- function(v, name, notes = NULL, rows = seq_along(v)) {
  v <- mend_space(utf8_text(v, name, notes, rows))
  empty <- which(!nzchar(v))
  if (length(empty)) v[empty] <- NA_character_
  v
}

# The white space step of clean_text(), on the strings that need it: those
# with a space at either end, two spaces in a row or other white space.
# (Spaces are common, so they are looked for apart, by fixed tests.)
mend_space <- function(v) {
  if (short_strings(v) && !has_odd_space(v)) return(v)
  sp <- which(startsWith(v, " ") | endsWith(v, " ") | stringi::stri_detect_fixed(v, "  ") |
                grepl(odd_space, v, perl = TRUE, useBytes = TRUE))
  if (length(sp)) v[sp] <- squish(v[sp])
  v
}

# Whether the strings of v are short (by the first thousand, up to 400
# bytes on average): joining them costs less than setting up the tests of
# each string.  The strings of a table just read lie scattered in memory,
# so that every test of each string waits for it to be fetched; the join
# fetches each once.  (For the 10^5 addresses of a Scopus export, 100 to
# 150 bytes each, the tests of a fresh read took a third less time.)
short_strings <- function(v)
  length(v) >= 1000L && sum(nchar(v[seq_len(1000L)], "bytes"), na.rm = TRUE) < 400000L

# Whether any string of v may need mend_space(): the column joined into
# one string (missing values left out) and searched once, as a string search
# costs little next to the setting up of a search per string.  Each string
# is framed by \001, so a space at either end of one shows as a space
# beside \001; the joined text holds every string whole, so a test that
# finds nothing in it finds nothing in any string (a find may be false, as
# when two strings meet, and then each string is tested alone).  A text all
# ASCII has no white space but the space and \t to \r.
has_odd_space <- function(v) {
  if (!length(v)) return(FALSE)
  s <- framed(v)
  is.null(s) || any(stringi::stri_detect_fixed(s, space_marks)) ||
    (!stringi::stri_enc_isascii(s) && grepl(odd_space, s, perl = TRUE, useBytes = TRUE))
}

# The strings of v joined into one, each framed by \001 (missing values
# left out), or NULL where they cannot be joined; and what a search of it
# for white space to mend looks for: a space beside a frame (at the end of
# a string), two spaces, a control character from \t to \r.
framed <- function(v)
  tryCatch(stringi::stri_flatten(c("", v, ""), "\001", na_empty = NA), error = function(e) NULL)
space_marks <- c("\001 ", " \001", "  ", "\t", "\n", "\v", "\f", "\r")

# Runs of white space as one space, none at the ends.
squish <- function(x)
  stringi::stri_trim_both(stringi::stri_replace_all_charclass(x, "[[:White_Space:]]", " ",
                                                              merge = TRUE))

# The encoding step of clean_text(), on the strings that are not ASCII;
# `rows` are the places of v in its column, for the note.
utf8_text <- function(v, name, notes = NULL, rows = seq_along(v)) {
  at <- which(stringi::stri_enc_mark(v) != "ASCII")
  if (!length(at)) return(v)
  w <- v[at]
  enc <- Encoding(w)
  # bytes are read as the text they would be without the mark
  if (any(enc == "bytes")) {
    Encoding(w)[enc == "bytes"] <- "unknown"
    enc[enc == "bytes"] <- "unknown"
  }
  lat <- enc == "latin1"
  if (any(lat)) w[lat] <- enc2utf8(w[lat])
  bad <- which(!validUTF8(w))
  if (length(bad)) {
    w[bad] <- suppressWarnings(stringi::stri_enc_toutf8(w[bad], validate = TRUE))
    note(notes, "encoding", name, length(bad), as.character(utils::head(rows[at[bad]], 3L)))
  }
  # marked as UTF-8 where the session's own encoding is another
  if (!isTRUE(l10n_info()[["UTF-8"]]) && any(enc == "unknown"))
    w <- stringi::stri_enc_toutf8(w)
  v[at] <- w
  v
}

# Placeholders of a field as NA, with a note.
drop_placeholders <- function(v, name, notes = NULL) {
  if (!is.character(v)) return(v)
  ph <- placeholder_at(v)
  if (length(ph)) {
    note_placeholders(notes, name, v[ph])
    v[ph] <- NA_character_
  }
  v
}

# Where v holds a placeholder: the candidates first (a bracket, or a
# placeholder in one of its usual cases, ASCII, so that chmatch() compares
# them exactly), then the candidates compared without case.  Whether any
# usual case occurs at all is asked first, of the short list of cases.
placeholder_at <- function(v) {
  ph <- which(startsWith(v, "["))
  if (any(data.table::chmatch(placeholder_cases, v, 0L) > 0L))
    ph <- sort(unique(c(ph, which(data.table::chmatch(v, placeholder_cases, 0L) > 0L))))
  ph[tolower(v[ph]) %in% placeholders]
}

# A unit field cleaned and, when it is multi-valued, split: the cells of a
# list-column or the cells split at `sep`, each element cleaned as
# clean_text() cleans a cell, empty elements and placeholders dropped.
# Returns list(item, value, pos, n, code, levels): the item of each element
# (in the order of the items), its value, its place in the cell (left out
# when not `pos`), the number of items, and the element as a number, its
# rank among the distinct values `levels` in the order of
# sort(method = "radix"), so that value is levels[code] (left out when not
# `value`).  A field of single values gives list(single = the cleaned
# values).
#
# The elements repeat (a few hundred thousand authors over millions of
# places), so everything after the split is done once per distinct element:
# white space, placeholders, empty elements, and the ordering.  When `sep`
# holds no white space, white space is mended after the split: runs of it
# never span a separator, so mending each element gives what mending the
# cell and trimming its elements gives, on far fewer strings.
split_field <- function(v, sep, name, notes = NULL, value = TRUE, many = 5e5, alone = FALSE,
                        pos = TRUE, gather = 2^18) {
  if (is.list(v) && !is.data.frame(v)) {
    cells <- lapply(v, list_cell_names, name = name)
    lens <- lengths(cells)
    el <- utf8_text(as.character(unlist(cells, use.names = FALSE)), name, notes)
    rm(cells)
    mend <- TRUE
    o <- NULL
  } else if (is.character(v) || is.factor(v)) {
    if (!is_multi_field(name, sep) || is.null(sep))
      return(list(single = drop_placeholders(clean_text(v, name, notes), name, notes)))
    if (is.factor(v)) v <- as.character(v)
    mend <- !stringi::stri_detect_charclass(sep, "[[:White_Space:]]")
    v <- if (mend) utf8_text(v, name, notes) else clean_text(v, name, notes)
    cut <- split_cells(v, sep, mend, alone = alone, gather = gather, group = TRUE)
    lens <- cut$lens
    if (cut$mended) mend <- NA
    if (!is.null(cut$code)) {
      grouped <- cut
      el <- NULL
    } else {
      el <- cut$el
      o <- cut$order
    }
    rm(cut)
  } else {
    return(list(single = v))
  }
  # the elements as numbers: code[i] the element i's value among the
  # distinct values u (through `map` where they were grouped in parts)
  map <- NULL
  if (is.null(el)) {
    code <- grouped$code
    u <- grouped$distinct
    map <- grouped$map
    rm(grouped)
  } else {
    g <- group_strings(el, many)
    code <- g$code
    u <- g$distinct
    rm(el, g)
    # (pieces cut in another order come back to their places as numbers)
    if (!is.null(o)) code <- `[<-`(integer(length(code)), o, code)
  }
  u <- if (is.na(mend)) u else if (mend) mend_space(u) else {
    ws <- which(startsWith(u, " ") | endsWith(u, " "))
    if (length(ws)) u[ws] <- stringi::stri_trim_both(u[ws])
    u
  }
  u <- enc2utf8(u)
  ph <- placeholder_at(u)
  if (length(ph)) {
    times <- if (is.null(map)) tabulate(code, nbins = length(u))[ph] else {
      times <- tabulate(code, nbins = length(map))
      vapply(ph, function(k) sum(times[map == k]), 0L)
    }
    note_placeholders(notes, name, rep.int(u[ph], times))
    u[ph] <- NA_character_
  }
  levels <- u[!is.na(u) & nzchar(u)]
  levels <- sort(levels[!duplicated(levels)], method = "radix")
  to <- data.table::chmatch(u, levels)
  code <- (if (is.null(map)) to else to[map])[code]
  item <- rep.int(seq_along(lens), lens)
  pos <- if (pos) sequence(lens)
  if (anyNA(code)) {
    keep <- !is.na(code)
    item <- item[keep]
    pos <- pos[keep]
    code <- code[keep]
  }
  list(item = item, value = if (value) levels[code], pos = pos, n = length(lens), code = code,
       levels = levels)
}

# The distinct strings of `el` in the order they first occur, and each
# string as the number of its value among them: list(distinct, code).  Up
# to `many` strings, data.table's match of the strings against themselves,
# which costs nothing to load and is the faster for some hundred thousand
# strings; beyond, collapse's grouping, a namespace that takes a tenth of a
# second to load but several times faster for millions (whose random order
# makes each lookup of the match a miss of the caches).  The match takes
# the same text under two encoding marks as one value, the grouping as two
# (it hashes the addresses of the strings, which R keeps one per text and
# mark); callers map the distinct strings to values of one mark after.
group_strings <- function(el, many = 5e5) {
  if (length(el) >= many) {
    code <- collapse::group(el, starts = TRUE)
    first <- attr(code, "starts")
    attributes(code) <- NULL
    return(list(distinct = el[first], code = code))
  }
  at <- data.table::chmatch(el, el)
  first <- at == seq_along(at)
  list(distinct = el[first], code = cumsum(first)[at])
}

# The cells of v cut at `sep`: list(el = the pieces of every cell, lens =
# the number of pieces of each cell, mended, order).  The pieces come one
# cell after another, or, where `order` is not NULL, in that order: el[i] is
# the piece at place order[i].  A missing cell is one empty piece.  A
# separator of one character cannot reach across the joint of two cells, so
# the cells are joined by it and cut in one pass (a few strings of about
# `chunk` bytes each), which saves making a vector for every cell; from
# `gather` pieces on, in the order of gathered_pieces(); with `group`, as
# its codes where the text is cut in one part (list(code, distinct, map,
# lens, mended) in place of el and order).  With `mend` (a
# separator without white space), the white space of the joined text is
# mended first, as mend_space() would mend each piece (`mended` says so):
# runs of it as one space, then the spaces beside a separator and at the
# ends gone.  Longer separators cut each cell alone, and so does `alone`:
# for cells of long text whose elements repeat (addresses), where making
# the joined text costs more than a vector per cell and the few distinct
# elements are mended at little cost.
split_cells <- function(v, sep, mend = FALSE, chunk = 2^30, alone = FALSE, gather = 2^18,
                        group = FALSE) {
  if (!length(v)) return(list(el = character(0), lens = integer(0), mended = FALSE))
  if (anyNA(v)) v[is.na(v)] <- ""
  if (alone || nchar(sep) != 1L) {
    cells <- stringi::stri_split_fixed(v, sep)
    return(list(el = unlist(cells, use.names = FALSE), lens = lengths(cells), mended = FALSE))
  }
  joined <- function(w) {
    s <- stringi::stri_flatten(w, sep)
    if (mend) {
      if (stringi::stri_detect_fixed(s, "  ") || grepl(odd_space, s, perl = TRUE, useBytes = TRUE))
        s <- stringi::stri_replace_all_charclass(s, "[[:White_Space:]]", " ", merge = TRUE)
      s <- stringi::stri_replace_all_fixed(s, c(paste0(sep, " "), paste0(" ", sep)), sep,
                                           vectorize_all = FALSE)
      if (startsWith(s, " ") || endsWith(s, " ")) s <- stringi::stri_trim_both(s)
    }
    s
  }
  # (the joined text is held by no frame but gathered_pieces()'s, which
  # lets go of it once it has its bytes)
  cut <- function(w, group = FALSE) gathered_pieces(joined(w), sep, gather, group = group)
  lens <- stringi::stri_count_fixed(v, sep) + 1L
  # (the joined text is first bounded by its longest cell)
  bytes <- nchar(v, "bytes")
  parts <- if (length(v) * (max(bytes) + 1) <= chunk) list(cut(v, group)) else {
    bytes <- cumsum(as.double(bytes) + 1)
    if (bytes[length(bytes)] <= chunk) list(cut(v, group))
    else lapply(split(v, bytes %/% chunk), cut)
  }
  if (length(parts) == 1L) return(c(parts[[1L]], list(lens = lens, mended = mend)))
  # the places of each part's pieces follow those of the parts before it
  n <- lengths(lapply(parts, `[[`, "el"))
  order <- if (!all(vapply(parts, function(p) is.null(p$order), NA)))
    unlist(lapply(seq_along(parts), function(j) {
      (parts[[j]]$order %||% seq_len(n[j])) + sum(n[seq_len(j - 1L)])
    }), use.names = FALSE)
  list(el = unlist(lapply(parts, `[[`, "el"), use.names = FALSE), order = order, lens = lens,
       mended = mend)
}

# The pieces of the text s cut at the separator `sep` (one byte):
# list(el, order), el[i] being the piece at place order[i] (order NULL: in
# their places).  Each piece becomes one of R's strings, which R looks up in
# its table of all strings; for millions of pieces in the order of the text
# nearly every lookup misses the caches, one miss after another, while the
# same pieces in sorted order cost a sixth of it.  So from `gather` pieces
# on, the pieces are ordered by a key of the three bytes before their
# separator (equal pieces have equal keys, and a key holds few distinct
# pieces), and their bytes gathered in that order, `size` pieces at a time
# (so that the places to gather stay in the caches) and by data.table's
# threaded subset, into texts that are cut.  The key of a piece shorter
# than three bytes reads the bytes before it: such pieces may fall apart,
# which costs only the order.
#
# With `group`, the pieces of each part are grouped as soon as they are cut
# and only the part's distinct pieces kept, so that no vector of a string
# per piece is ever made (its making, and every collection of garbage that
# has to walk it, cost more than the cut): list(code, distinct, map), the
# piece at place i being distinct[map[code[i]]], the distinct pieces in the
# order they first occur among the ordered pieces (as group_strings() of
# el would give them).  Text cut in its own order gives list(el, order)
# all the same.
gathered_pieces <- function(s, sep, gather = 2^18, size = 2^18, group = FALSE) {
  plain <- function() list(el = stringi::stri_split_fixed(s, sep)[[1L]], order = NULL)
  if (nchar(s, "bytes") < gather || nchar(sep, "bytes") != 1L) return(plain())
  # (only for ASCII text, where stringi's places of characters are those
  # of bytes: finding the bytes of other text costs about what the order
  # saves)
  if (!stringi::stri_enc_isascii(s)) return(plain())
  at <- stringi::stri_locate_all_fixed(s, sep, omit_no_match = TRUE)[[1L]][, 1L]
  n <- length(at)
  if (n < gather) return(plain())
  r <- charToRaw(s)
  rm(s)
  # the key of piece j (1 to n; piece n + 1, the last, is cut alone): the
  # three bytes before its separator at[j], read at the places `at` moved
  # back in place (collapse's setop(); only the first three pieces can start
  # before the fourth byte, and they read from the first)
  h <- seq_len(min(3L, n))
  lead <- at[h]
  for (k in 0:2) {
    collapse::setop(at, "-", 1L)
    at[h] <- pmax(at[h], 1L)
    b <- as.integer(r[at])
    if (!k) {
      key <- b
      next
    }
    collapse::setop(b, "*", c(256L, 65536L)[k])
    collapse::setop(key, "+", b)
  }
  rm(b)
  collapse::setop(at, "+", 3L)
  at[h] <- lead
  o <- collapse::radixorder(key)
  rm(key)
  last <- rawToChar(r[seq.int(at[n] + 1L, length.out = length(r) - at[n])])
  # (data.table's subset gathers on several threads)
  r <- data.table::setDT(list(r = r))
  # piece j runs from the byte after at[j - 1] to its separator at[j]
  at <- c(0L, at)
  cut <- function(j) {
    from <- at[j]
    l <- at[j + 1L]
    collapse::setop(l, "-", from)
    collapse::setop(from, "+", 1L)
    # (the last piece of the text without its separator)
    l[length(l)] <- l[length(l)] - 1L
    stringi::stri_split_fixed(rawToChar(r[sequence(l, from = from)][[1L]]), sep)[[1L]]
  }
  parts <- seq.int(1L, n, by = size)
  if (!group) {
    el <- lapply(parts, function(a) cut(o[a:min(n, a + size - 1L)]))
    return(list(el = unlist(c(el, last), use.names = FALSE), order = c(o, n + 1L)))
  }
  # the codes of each part follow the distinct pieces of the parts before
  code <- integer(n + 1L)
  distinct <- vector("list", length(parts) + 1L)
  k <- 0L
  for (p in seq_along(parts)) {
    j <- o[parts[p]:min(n, parts[p] + size - 1L)]
    el <- cut(j)
    g <- collapse::group(el, starts = TRUE)
    distinct[[p]] <- el[attr(g, "starts")]
    attributes(g) <- NULL
    if (k) collapse::setop(g, "+", k)
    code[j] <- g
    k <- k + length(distinct[[p]])
  }
  distinct[[length(parts) + 1L]] <- last
  code[n + 1L] <- k + 1L
  # (a piece whose key spans two parts is distinct in each)
  g <- group_strings(unlist(distinct, use.names = FALSE))
  list(code = code, distinct = g$distinct, map = g$code)
}

# The names in a cell of a list-column: a character vector as it is, or the
# name column of a data frame (OpenAlex works tables hold the authors of a
# work in one).
list_cell_names <- function(cell, name, call = parent.frame()) {
  if (is.data.frame(cell)) {
    col <- intersect(frame_name_columns, names(cell))
    if (!length(col)) col <- names(cell)[vapply(cell, is.character, TRUE)][1L]
    if (is.na(col[1L]))
      stop_arg("by: the data frames in column \"", name, "\" have no name column (",
               paste(frame_name_columns, collapse = ", "), ")", call = call)
    cell <- cell[[col[1L]]]
  }
  as.character(unlist(cell, use.names = FALSE))
}

# Numbers stored as text read as numbers when every non-empty value is one
# (a note names the column); otherwise an error that lists the first values
# that are not.  A column of a layout that writes zero as empty (Scopus's
# "Cited by") has its empty counts as 0, with a note.
clean_number <- function(v, name, what, notes = NULL, blank_zero = NULL, call = parent.frame()) {
  if (is.factor(v)) v <- as.character(v)
  if (is.character(v)) {
    # a number with white space at its ends reads as the number it is once
    # cleaned, so only the strings that do not read as one are cleaned
    num <- suppressWarnings(as.numeric(v))
    redo <- if (anyNA(num)) which(is.na(num) & !is.na(v)) else integer(0)
    if (length(redo)) {
      w <- clean_text(v[redo], name)
      num[redo] <- suppressWarnings(as.numeric(w))
      bad <- which(!is.na(w) & is.na(num[redo]))
      if (length(bad)) {
        # thousands written with separators, as some exports do
        alt <- suppressWarnings(as.numeric(gsub("(?<=[0-9])[, ](?=[0-9]{3})", "", w[bad],
                                                perl = TRUE)))
        num[redo[bad]] <- alt
        bad <- bad[is.na(alt)]
      }
      if (length(bad))
        stop_arg(what, ": column \"", name, "\" must hold numbers; it holds text such as ",
                 paste(encodeString(utils::head(unique(w[bad]), 3L), quote = "\""),
                       collapse = ", "),
                 " (row", if (length(bad) > 1L) "s" else "", " ",
                 paste(utils::head(redo[bad], 3L), collapse = ", "), ")", call = call)
    }
    if (!all(is.na(num))) note(notes, "number", name)
    v <- num
  } else if (is.logical(v) && all(is.na(v))) {
    v <- as.double(v)
  }
  if (isTRUE(blank_zero %||% (field_key(name) %in% blank_zero_fields)) && is.numeric(v)) {
    na <- is.na(v)
    if (any(na)) {
      v[na] <- 0
      note(notes, "blank", name, sum(na))
    }
  }
  v
}

# Every column of a works table normalised: text cleaned, placeholders of
# the unit fields as NA, numbers stored as text in the known count and year
# columns read as numbers.  Multi-valued fields are rewritten with their
# elements cleaned and joined by `sep`.  The text columns named in `normal`
# are known to be in that form already (see R/normal_form.R) and kept as
# they are; `except` names text columns of which only some rows,
# `except[[name]]`, may need cleaning (the others known to be in normal
# form).  Counts and years are read as numbers all the same; `numbers` names
# those that a reader read as numbers from their text (a note says so, as
# for text read here).
normalise_works <- function(d, sep = ";", notes = NULL, call = parent.frame(), normal = NULL,
                            except = NULL, numbers = NULL) {
  # columns of empty cells (exports have many) all become one column of NA
  none <- NULL
  for (j in seq_along(d)) {
    name <- names(d)[j]
    v <- d[[j]]
    k <- field_key(name)
    if (name %in% numbers && is.numeric(v) && !all(is.na(v))) note(notes, "number", name)
    if (k %in% field_key(c(frame_columns$citations, "Z9", "Times cited", "Citing Works Count"))) {
      d[[j]] <- clean_number(v, name, "citations", notes, call = call)
    } else if (k %in% field_key(c(frame_columns$years, "PubYear", "Publication Year"))) {
      d[[j]] <- clean_number(v, name, "years", notes, call = call)
    } else if (is.character(v) && length(v) && is.null(attributes(v)) && all_empty(v)) {
      d[[j]] <- none %||% (none <- rep(NA_character_, length(v)))
    } else if (is.character(v) || is.factor(v)) {
      if (name %in% normal) next
      # only the rows of except[[name]] (when given) may need it
      rows <- if (is.character(v)) except[[name]]
      w <- if (is.null(rows)) v else v[rows]
      if (k %in% multi_fields) {
        w <- rejoin_field(w, sep, name, notes, aligned = k %in% aligned_fields)
      } else {
        w <- clean_text(w, name, notes)
        if (k %in% single_fields) w <- drop_placeholders(w, name, notes)
      }
      if (!is.null(rows)) {
        v[rows] <- w
        w <- v
      }
      d[[j]] <- w
    }
  }
  d
}

# The columns of document types, by layout.
type_columns <- c("DT", "Document Type", "Document.Type", "type", "Publication Type",
                  "Publication.Type")

# Which items are of the document types `types` (as the export writes them,
# matched without case); a note counts the others.
keep_types <- function(data, types, notes = NULL, call = parent.frame()) {
  n <- nrow(data)
  if (is.null(types)) return(rep(TRUE, n))
  if (!is.character(types) || !length(types) || anyNA(types))
    stop_arg("types must be NULL or a character vector of document types, such as ",
             "c(\"Article\", \"Review\")", call = call)
  col <- intersect(type_columns, names(data))[1L]
  if (is.na(col))
    stop_arg("types needs the document types of the items: the table has none of the ",
             "columns ", quoted(type_columns), call = call)
  dt <- tolower(clean_text(as.character(data[[col]]), col))
  keep <- !is.na(dt) & dt %in% tolower(stringi::stri_trim_both(types))
  out <- sum(!keep)
  if (out > 0)
    note(notes, "left", sprintf("%d item%s of other document types left out (%s not in %s)",
                                out, if (out == 1L) "" else "s", col,
                                quoted(types)))
  keep
}
