# The tagged-line formats: Web of Science plain text and RIS.

# The lines of a tagged export (Web of Science plain text, RIS) as one row
# per record: `tag` and `value` per line (continuations with tag NA),
# `start` TRUE on the first line of each record, `keep` the lines that
# belong to records.  The values of a tag in `multi` are elements (one per
# line); other tags' lines are one text.  The lines are put in order of
# tag and record once, and each run of lines of one tag in one record is
# joined.
tagged_records <- function(tag, value, start, keep, multi, spaces_only = FALSE) {
  tag <- tag[keep]
  value <- value[keep]
  rec <- cumsum(start[keep])
  ok <- rec > 0L
  tag <- tag[ok]
  value <- value[ok]
  rec <- rec[ok]
  # a continuation line takes the tag of the line before
  has <- !is.na(tag)
  tag <- tag[has][cumsum(has)]
  value <- trim_where_needed(value, spaces_only)
  m <- max(rec, 0L)
  tags <- unique(tag)
  at <- match(tag, tags)
  o <- order(at, rec, method = "radix")
  at <- at[o]
  rec <- rec[o]
  value <- value[o]
  k <- length(rec)
  last <- if (k) c(at[-1L] != at[-k] | rec[-1L] != rec[-k], TRUE) else logical(0)
  cols <- matrix(NA_character_, m, length(tags))
  # a run of one line is its value
  one <- last & c(TRUE, last[-k])
  cols[cbind(rec[one], at[one])] <- value[one]
  if (!all(one)) {
    more <- !one
    sep <- ifelse(tags %in% multi, "; ", " ")[at[more]]
    cols[cbind(rec[last & more], at[last & more])] <- join_runs(value[more], last[more], sep)
  }
  out <- lapply(seq_along(tags), function(j) cols[, j])
  names(out) <- tags
  as.data.frame(out, stringsAsFactors = FALSE, optional = TRUE)
}

# Values trimmed of white space at both ends; only those that have some
# are rewritten.  `spaces_only`: the values hold no white space but spaces.
trim_where_needed <- function(v, spaces_only = FALSE) {
  ws <- startsWith(v, " ") | endsWith(v, " ")
  if (!spaces_only) ws <- ws | stringi::stri_detect_charclass(v, "[\\p{Wspace}-[\\u0020]]")
  ws <- which(ws)
  if (length(ws)) v[ws] <- stringi::stri_trim_both(v[ws])
  v
}

# The lines of a text, without their line ends.
text_lines <- function(txt) stringi::stri_split_lines1(txt)

# Web of Science plain text: two-letter tags, continuation lines indented
# by three spaces, each record from PT to ER.  `x` is the text or the
# decoded export (decode_export()).  A text of the usual form is read on
# its bytes (wos_plain_bytes()), any other by wos_plain_lines().
read_wos_plain <- function(x) {
  multi <- c("AU", "AF", "BA", "BF", "CA", "C1", "C3", "CR", "EM", "RP")
  d <- wos_plain_bytes(text_bytes(x), multi)
  if (is.null(d)) d <- wos_plain_lines(if (is.environment(x)) x$text else x, multi)
  address_fields(d, proven = "C1" %in% attr(d, "normal_columns"))
}

# The addresses of C1 without their bracketed lists of authors, as
# wos_addresses() gives them, in a text of values that each end at the
# byte 0x1f or at the end of the text: its pattern, with 0x1f as one more
# end of a value.  A value holds no 0x1f, so no match reaches past one.
drop_address_lists <- function(txt) {
  bytes_gsub("\\[[^]\\x1f]*\\]\\s*|\\.\\s*(?=(?:\\[[^]\\x1f]*\\]\\s*)*(?:;|\\x1f|$))", "", txt)
}

# Web of Science plain text of any form, rewritten in a few passes so that
# one read of data.table gives a tag and a value per tagged line: each
# continuation line joined to the line before at a mark, and a tab after
# each tag.  The addresses of C1 lose their lists of authors.
wos_plain_lines <- function(txt, multi) {
  mark <- "\u001f"
  txt <- one_line_end(txt)
  if (stringi::stri_detect_fixed(txt, mark))
    txt <- stringi::stri_replace_all_fixed(txt, mark, " ")
  # the indent of three spaces, and any other of two
  txt <- stringi::stri_replace_all_fixed(txt, "\n   ", mark)
  txt <- stringi::stri_replace_all_fixed(txt, "\n  ", mark)
  txt <- bytes_gsub("\n(..)(?: |(?=\n))", "\n\\1\t", paste0("\n", txt, "\n"))
  spaces_only <- !stringi::stri_detect_charclass(txt, "[\\p{Wspace}-[\\u0020\\n\\t]]")
  lines <- tab_lines(txt)
  tag <- lines[[1L]]
  value <- lines[[2L]]
  # the lines of a value joined by "; " in a field of elements, by a space
  # in a text (white space around them is made one space by the cleaning)
  cont <- which(stringi::stri_detect_fixed(value, mark))
  if (length(cont))
    value[cont] <- stringi::stri_replace_all_fixed(value[cont], mark,
                                                   ifelse(tag[cont] %in% multi, "; ", " "))
  keep <- !(tag %in% c("FN", "VR", "ER", "EF"))
  wos_addresses(tagged_records(tag, value, tag %in% "PT", keep, multi = multi,
                               spaces_only = spaces_only))
}

# A text with every line end as "\n" (CR LF, CR and the other breaks of
# Unicode) and tabs as spaces: white space that the cleaning of the
# values makes one space anyway.
one_line_end <- function(txt) {
  from <- c("\r\n", "\r", "\u0085", "\u2028", "\u2029", "\v", "\f", "\t")
  to <- c(rep.int("\n", 7L), " ")
  for (i in seq_along(from))
    if (stringi::stri_detect_fixed(txt, from[i]))
      txt <- stringi::stri_replace_all_fixed(txt, from[i], to[i])
  # no empty lines
  if (stringi::stri_detect_fixed(txt, "\n\n")) txt <- bytes_gsub("\n\n+", "\n", txt)
  txt
}

# A regular expression replaced in one long UTF-8 text, matched on its
# bytes (the patterns match ASCII only, so the text stays valid UTF-8).
bytes_gsub <- function(pattern, replacement, txt) {
  out <- gsub(pattern, replacement, txt, perl = TRUE, useBytes = TRUE)
  Encoding(out) <- "UTF-8"
  out
}

# The lines "tag<TAB>value" of a text as list(tag, value), read by
# data.table; a line without a tab is a tag without a value.
tab_lines <- function(txt) {
  if (!stringi::stri_detect_regex(txt, "[^\n]"))
    return(list(character(0), character(0)))
  d <- data.table::fread(text = txt, sep = "\t", header = FALSE, quote = "", skip = 0L,
                         colClasses = "character", na.strings = NULL, fill = TRUE,
                         strip.white = FALSE, blank.lines.skip = TRUE, encoding = "UTF-8",
                         showProgress = FALSE, data.table = FALSE)
  value <- if (ncol(d) > 1L) d[[2L]] else rep.int("", nrow(d))
  list(d[[1L]], value)
}

# RIS of Scopus: "XX  - value" lines, each record from TY to ER.  `x` is
# the text or the decoded export (decode_export()); a text of the usual
# form is read on its bytes (ris_bytes()), any other by ris_lines().
read_ris <- function(x) {
  multi <- c("AU", "A1", "A2", "A3", "AD", "KW")
  d <- ris_bytes(text_bytes(x), multi, ris_tags, ris_text_columns, ris_matched)
  if (is.null(d)) d <- ris_lines(if (is.environment(x)) x$text else x, multi)
  n <- d$n
  # the tag each column comes from
  from <- character(0)
  col <- function(...) {
    for (t in c(...)) if (t %in% names(d$cols)) {
      from <<- c(from, t)
      return(d$cols[[t]])
    }
    rep(NA_character_, n)
  }
  # the count and the EID of a note and a URL that the reader kept as text
  matched <- function(tag, of) {
    t <- if (tag %in% names(d$texts)) d$texts[[tag]]
    if (is.null(t)) of(col(tag)) else text_matches(t$text, t$at, n, ris_matched[[tag]])
  }
  au <- col("AU", "A1")
  out <- data.frame(AU = au, TI = col("TI", "T1"), SO = col("T2", "JO", "JF"),
                    PY = sub("^([0-9]{4}).*", "\\1", col("PY", "Y1")),
                    TC = matched("N1", cited_by_note), DT = col("M3"), DI = col("DO"),
                    C1 = col("AD"), DE = col("KW"), AB = col("AB"),
                    UT = matched("UR", eid_of), stringsAsFactors = FALSE)
  # the columns taken as they are that the reader found in normal form
  for (t in intersect(from, names(d$normal))) {
    rows <- d$normal[[t]]
    if (!is.null(rows)) out <- mark_normal_rows(out, ris_text_columns[[t]], rows)
  }
  address_fields(out, proven = "C1" %in% attr(out, "normal_columns"))
}

# The tags of RIS that read_ris() takes as they are, and their columns.
ris_text_columns <- c(AU = "AU", A1 = "AU", TI = "TI", T1 = "TI", T2 = "SO", JO = "SO", JF = "SO",
                      M3 = "DT", DO = "DI", AD = "C1", KW = "DE", AB = "AB")

# The tags of RIS of which read_ris() takes only what a pattern finds:
# cited_by_note() and eid_of() as one regular expression, whose group is
# never empty.
ris_matched <- c(N1 = "Cited [Bb]y ?: ?([0-9]+)", UR = "eid=([^&\\x1f]+)")

# The first match of the group of `pattern` in each cell of gathered texts
# (the `text` and `at` of cells_by_column()), NA where there is none: one
# replacement of each text leaves each cell's match (the pattern's group
# must not be empty nor hold the byte 0x1f), or nothing, between its
# 0x1f.  A vector of `n`, NA for the records without a cell.
text_matches <- function(text, at, n, pattern) {
  out <- rep(NA_character_, n)
  cell <- paste0("\\x1f(?:[^\\x1f]*?", pattern, ")?[^\\x1f]*")
  for (b in seq_along(text)) {
    v <- stringi::stri_split_fixed(bytes_gsub(cell, "\u001f\\1", text[b]), "\u001f")[[1L]]
    v <- v[seq_along(at[[b]]) + 1L]
    v[!nzchar(v)] <- NA_character_
    out[at[[b]]] <- v
  }
  out
}

# The tags of RIS that read_ris() takes.
ris_tags <- c("AU", "A1", "TI", "T1", "T2", "JO", "JF", "PY", "Y1", "N1", "M3", "DO", "AD", "KW",
              "AB", "UR")

# RIS of any form, line by line: list(cols = one value per record and
# tag, n = the number of records).
ris_lines <- function(txt, multi) {
  lines <- text_lines(txt)
  tagged <- stringi::stri_detect_regex(lines, "^[A-Z][A-Z0-9]  -( |$)")
  tag <- rep(NA_character_, length(lines))
  tag[tagged] <- stringi::stri_sub(lines[tagged], 1L, 2L)
  value <- lines
  value[tagged] <- stringi::stri_sub(lines[tagged], 7L)
  keep <- has_text(lines) & !(tag %in% "ER")
  d <- tagged_records(tag, value, tag %in% "TY", keep, multi = multi)
  list(cols = as.list(d), n = nrow(d))
}

# RIS read on its bytes where it has the usual form ("\n" or "\r\n" line
# ends, no tabs, no value that begins or ends with white space other than
# spaces): the pieces of the tags in `tags` only.  As ris_lines(), or
# NULL for any other text.  `prove`: the column names (by tag) of the tags
# whose cells are to be tested for normal form; the result then holds, as
# `normal`, normal_rows() of each (NULL where it is not known).  `texts`:
# tags (names) whose cells are kept as the texts they are cut from alone,
# not as strings; then, where the cells were gathered, `texts` holds the
# `text` and `at` of cells_by_column() for each such tag that occurs.
ris_bytes <- function(bytes, multi, tags, prove = NULL, texts = NULL) {
  if (!length(bytes)) return(NULL)
  ascii <- stringi::stri_enc_isascii(bytes)
  if (holds_bytes(bytes, odd_breaks, ascii)) return(NULL)
  ln <- byte_lines(bytes)
  if (is.null(ln)) return(NULL)
  s <- ln$start
  e <- ln$end
  ln <- NULL
  n <- length(s)
  # "XX  -" and a space or the end of the line
  sp <- as.raw(32L)
  b1 <- bytes[s]
  b2 <- bytes[s + 1L]
  len <- e - s
  tagged <- which(len >= 4L & bytes[s + 4L] == as.raw(45L) & bytes[s + 2L] == sp &
                    bytes[s + 3L] == sp & b1 >= as.raw(65L) & b1 <= as.raw(90L) &
                    (b2 >= as.raw(65L) & b2 <= as.raw(90L) | b2 >= as.raw(48L) & b2 <= as.raw(57L)))
  tagged <- tagged[len[tagged] == 4L | bytes[s[tagged] + 5L] == sp]
  len <- NULL
  code <- integer(n)
  code[tagged] <- as.integer(b1[tagged]) * 256L + as.integer(b2[tagged])
  b1 <- b2 <- NULL
  # each line trimmed of spaces; lines of spaces only belong to no record
  from <- s
  from[tagged] <- s[tagged] + 6L
  s <- NULL
  vs <- skip_spaces(bytes, from, e)
  from <- NULL
  ve <- skip_spaces(bytes, e, vs, -1L)
  if (!ascii) {
    has <- vs <= ve
    if (any_wide_space(bytes, vs[has]) || any_wide_space(bytes, ve[has], -1L)) return(NULL)
  }
  tag_code <- function(x) {
    vapply(x, function(t) sum(as.integer(charToRaw(t)) * c(256L, 1L)), 0L, USE.NAMES = FALSE)
  }
  keep <- which((code > 0L | vs <= e) & code != tag_code("ER"))
  e <- NULL
  # records from TY; a continuation line takes the tag of the kept line
  # before
  code <- code[keep]
  rec <- cumsum(code == tag_code("TY"))
  # (the lines before the first record: a run at the start, often none)
  before <- sum(rec == 0L)
  if (before) {
    in_rec <- seq.int(before + 1L, length.out = length(rec) - before)
    keep <- keep[in_rec]
    code <- code[in_rec]
    rec <- rec[in_rec]
    in_rec <- NULL
  }
  tagged <- code > 0L
  code <- code[tagged][cumsum(tagged)]
  # the tags of `tags` that occur, in that order
  want <- tags[tabulate(code, 65535L)[tag_code(tags)] > 0L]
  col <- match(code, tag_code(want))
  m <- max(rec, 0L)
  use <- which(!is.na(col))
  from <- vs[keep][use]
  to <- ve[keep][use]
  col <- col[use]
  rec <- rec[use]
  if (is.null(prove)) {
    return(list(cols = cells_table(bytes, from, to, col, rec, m, want, multi), n = m))
  }
  # gathered by column, with the rows of the columns named in `prove` that
  # the cleaning may change (the columns each tag becomes)
  alone <- which(want %in% names(texts))
  by <- cells_by_column(bytes, from, to, (col - 1L) * m + rec,
                        c(3L, 2L)[1L + (want %in% multi)][col], m, length(want), room = TRUE,
                        text_only = alone)
  if (is.null(by))
    return(list(cols = cells_table(bytes, from, to, col, rec, m, want, multi), n = m))
  names(by$cols) <- want
  normal <- lapply(seq_along(want), function(j) {
    if (!(want[j] %in% names(prove)) || is.null(by$text[[j]])) return(NULL)
    normal_rows(by$cols[[j]], prove[[want[j]]], by$text[[j]]$text, at = by$text[[j]]$at,
                plain = TRUE)
  })
  names(normal) <- want
  kept <- by$text[alone]
  names(kept) <- want[alone]
  list(cols = by$cols[setdiff(seq_along(want), alone)], n = m, normal = normal, texts = kept)
}

# "Cited By :5; Export Date ..." or "Cited by: 5" in a note (NA without;
# Scopus writes none for an uncited item).
cited_by_note <- function(note) {
  stringi::stri_match_first_regex(note, "Cited [Bb]y ?: ?([0-9]+)")[, 2L]
}

# The Scopus EID in a record's URL: what follows the first "eid=" up to
# the next "&" (fixed-string searches); a URL whose first "eid=" is empty
# goes through the regular expression, which looks further.
eid_of <- function(url) {
  at <- stringi::stri_locate_first_fixed(url, "eid=")[, 2L]
  eid <- stringi::stri_sub(url, at + 1L)
  amp <- stringi::stri_locate_first_fixed(eid, "&")[, 1L]
  cut <- which(!is.na(amp))
  if (length(cut)) eid[cut] <- stringi::stri_sub(eid[cut], 1L, amp[cut] - 1L)
  empty <- which(!nzchar(eid))
  if (length(empty))
    eid[empty] <- stringi::stri_match_first_regex(url[empty], "eid=([^&]+)")[, 2L]
  eid
}

# Which lines hold more than spaces, tabs and line ends.
has_text <- function(lines) stringi::stri_detect_regex(lines, "[^ \t\r\n]") %in% TRUE

# ---- tagged lines read on the bytes of the text ----------------------------

# The bytes of a text, or of a decoded export (decode_export()): the file's
# own bytes where they are UTF-8 as they are, else those of its text.
text_bytes <- function(x) {
  if (is.environment(x)) {
    if (!is.null(x$bytes)) return(x$bytes)
    x <- x$text
  }
  charToRaw(enc2utf8(x))
}

# Whether some byte sequence of `patterns` (hexadecimal strings such as
# "c285") occurs in the raw vector `bytes`: one search of the bytes per
# sequence (each a plain scan for its bytes, which costs less than counting
# every byte); sequences of more than one byte, which begin above 0x7F,
# only where the text is not all ASCII (`ascii`).
holds_bytes <- function(bytes, patterns, ascii = stringi::stri_enc_isascii(bytes)) {
  for (p in patterns) {
    if (ascii && nchar(p) > 2L) next
    b <- strtoi(substring(p, seq(1L, nchar(p), 2L), seq(2L, nchar(p), 2L)), 16L)
    if (length(grepRaw(as.raw(b), bytes, fixed = TRUE))) return(TRUE)
  }
  FALSE
}

# Line breaks other than "\n" and "\r\n", tabs and the byte 0x1f (which
# join_pieces() puts between cells): a text that holds none of them is
# read on its bytes.
odd_breaks <- c("0b", "0c", "09", "1f", "c285", "e280a8", "e280a9")

# The lines of a text held as bytes: the place of the first and last byte
# of each non-empty line, without its line end ("\n" or "\r\n").  NULL
# where a "\r" stands other than before "\n".  `cr`: whether the text may
# hold a "\r".
byte_lines <- function(bytes, cr = TRUE) {
  nl <- grepRaw(as.raw(10L), bytes, fixed = TRUE, all = TRUE)
  start <- c(1L, nl + 1L)
  end <- c(nl - 1L, length(bytes))
  cr <- if (cr) grepRaw(as.raw(13L), bytes, fixed = TRUE, all = TRUE)
  if (length(cr)) {
    if (!all(bytes[cr + 1L] == as.raw(10L))) return(NULL)
    # as many "\r" as "\n": every line but the last (which has no "\n")
    # ends in "\r\n"
    crlf <- if (length(cr) == length(nl)) seq_along(nl) else
      which(bytes[pmax(end, 1L)] == as.raw(13L))
    end[crlf] <- end[crlf] - 1L
  }
  nl <- cr <- NULL
  keep <- which(end >= start)
  if (length(keep) < length(start)) {
    start <- start[keep]
    end <- end[keep]
  }
  list(start = start, end = end)
}

# `from` moved past the spaces of bytes[from..to] (towards `to`, by `by`,
# 1 or -1), while it stays within them.
skip_spaces <- function(bytes, from, to, by = 1L) {
  sp <- as.raw(32L)
  at <- which(bytes[from] == sp)
  at <- at[by * (to[at] - from[at]) >= 0L]
  while (length(at)) {
    from[at] <- from[at] + by
    at <- at[by * (to[at] - from[at]) >= 0L & bytes[from[at]] == sp]
  }
  from
}

# Whether one of the places `at` of `bytes` begins (by = 1) or ends
# (by = -1) a white-space character of Unicode other than the ASCII ones
# (no-break space, U+2000 to U+200A, U+3000, ...); only bytes above 0x7F
# can.
any_wide_space <- function(bytes, at, by = 1L) {
  p <- at[bytes[at] >= as.raw(0x80L)]
  if (!length(p)) return(FALSE)
  # the two or three bytes of the character that starts or ends there
  two <- if (by > 0L) cbind(p, p + 1L) else cbind(p - 1L, p)
  three <- if (by > 0L) cbind(p, p + 1L, p + 2L) else cbind(p - 2L, p - 1L, p)
  hex <- function(ix) apply(matrix(as.character(bytes[pmax(ix, 1L)]), nrow(ix)), 1L, paste,
                            collapse = "")
  wide2 <- c("c285", "c2a0")
  wide3 <- c("e19a80", sprintf("e280%02x", c(0x80:0x8a, 0xa8, 0xa9, 0xaf)), "e2819f", "e38080")
  any(hex(two) %in% wide2 | hex(three) %in% wide3)
}

# Pieces of text taken from `bytes` and joined into cells: piece k is
# bytes[from[k]..to[k]] (none where to < from), in the cell `cell[k]`
# (cells numbered 1, 2, ... in the order they are to come out; the pieces
# of a cell in order), after the separator `glue[k]` (1: none, 2: "; ",
# 3: " ") unless it is its cell's first.  Returns one string per cell,
# marked UTF-8, in increasing order of the cells, with the cells as the
# attribute "cell".  The text must not hold the byte 0x1f.
join_pieces <- function(bytes, from, to, cell, glue) {
  o <- order(cell, method = "radix")
  from <- from[o]
  to <- to[o]
  cell <- cell[o]
  glue <- glue[o]
  k <- length(cell)
  if (!k) return(character(0))
  first <- run_starts(cell)
  # separators from the end of the buffer: 0x1f between cells, then "; "
  # and " "
  n <- length(bytes)
  all <- c(bytes, as.raw(c(0x1fL, 0x3bL, 0x20L)))
  sep_from <- c(n + 1L, n + 2L, n + 3L)[ifelse(first, 1L, glue)]
  sep_len <- ifelse(first, 1L, c(0L, 2L, 1L)[glue])
  sep_len[1L] <- 0L
  len <- pmax(to - from + 1L, 0L)
  starts <- rbind(sep_from, from)
  lens <- rbind(sep_len, len)
  idx <- sequence(as.vector(lens), from = as.vector(starts))
  txt <- rawToChar(all[idx])
  Encoding(txt) <- "UTF-8"
  structure(stringi::stri_split_fixed(txt, "\u001f")[[1L]], cell = cell[first])
}

# Web of Science plain text read on its bytes, where it has the usual form:
# "\n" line ends, no tabs, every line a two-letter tag and a space (or the
# tag alone), or a continuation indented by two or three spaces.  Gives the
# table of tagged_records(), or NULL for any other text (which the general
# reader takes).  Each line is one piece of text: a tag line's value, or a
# continuation's text, in the order of the file.
wos_plain_bytes <- function(bytes, multi) {
  if (!length(bytes) || bytes[1L] %in% as.raw(c(10L, 32L))) return(NULL)
  ascii <- stringi::stri_enc_isascii(bytes)
  if (holds_bytes(bytes, odd_breaks, ascii)) return(NULL)
  ln <- byte_lines(bytes)
  if (is.null(ln)) return(NULL)
  s <- ln$start
  e <- ln$end
  ln <- NULL
  sp <- as.raw(32L)
  # (the second byte looked at only where the first is a space)
  b1 <- bytes[s]
  cont <- b1 == sp
  at <- which(cont)
  if (length(at)) cont[at] <- bytes[s[at] + 1L] == sp
  at <- NULL
  if (cont[1L]) return(NULL)
  lead <- which(!cont)
  ts <- s[lead]
  te <- e[lead]
  d <- te - ts
  if (!all(d == 1L | d >= 2L & bytes[ts + 2L] == sp)) return(NULL)
  d <- NULL
  code <- as.integer(b1[lead]) * 256L + as.integer(bytes[ts + 1L])
  b1 <- NULL
  # (the codes that occur, in increasing order: a count per code costs less
  # than a table of the distinct ones)
  codes <- which(tabulate(code, 65535L) > 0L)
  if (any(codes >= 0x8000L | codes %% 256L >= 0x80L)) return(NULL)
  tag_names <- vapply(codes, function(x) rawToChar(as.raw(c(x %/% 256L, x %% 256L))), "")
  tag_code <- function(x) sum(as.integer(charToRaw(x)) * c(256L, 1L))
  # records from PT; the lines FN, VR, ER and EF belong to none
  rec <- cumsum(code == tag_code("PT"))
  outside <- logical(32767L)
  outside[vapply(c("FN", "VR", "ER", "EF"), tag_code, 0)] <- TRUE
  ok <- rec > 0L & !outside[code]
  # the continuation lines, and the last of each run (a line is the last
  # of its run where the line after it is no continuation)
  cl <- which(cont)
  after <- c(cont, FALSE)
  last_cont <- which(!after[cl + 1L])
  alone <- !after[lead + 1L]
  after <- NULL
  # values trimmed of spaces at their ends: the start of the tag line's
  # own text, the end of its last piece (only lines that end in a space
  # are looked at again)
  vs <- skip_spaces(bytes, ts + 3L, te)
  ve <- te
  at <- which(alone & bytes[te] == sp)
  if (length(at)) ve[at] <- skip_spaces(bytes, te[at], vs[at], -1L)
  cs <- s[cl] + 2L + (bytes[s[cl] + 2L] == sp & e[cl] - s[cl] >= 2L)
  ce <- e[cl]
  at <- last_cont[bytes[ce[last_cont]] == sp]
  if (length(at)) ce[at] <- skip_spaces(bytes, ce[at], cs[at], -1L)
  # a value that trimming would reach into a second line, or that begins
  # or ends with other white space, is left to the general reader
  if (any(!alone & vs > te) || any(ce[last_cont] < cs[last_cont])) return(NULL)
  # (only where the text is not all ASCII)
  if (!ascii) {
    has <- vs <= ve
    if (any_wide_space(bytes, vs[has]) || any_wide_space(bytes, ve[has], -1L) ||
        any_wide_space(bytes, ce[last_cont], -1L))
      return(NULL)
  }
  # the pieces of every line in the order of the file (written over the
  # places of the lines, which no longer serve)
  from <- s
  s <- NULL
  from[lead] <- vs
  from[cl] <- cs
  to <- e
  e <- NULL
  to[lead] <- ve
  to[cl] <- ce
  vs <- ve <- cs <- ce <- at <- NULL
  # columns in the order their tags first appear in records, and the
  # column of each tag line (0 outside records)
  # (the first line of each code, by a write of the lines from the last)
  used <- code[ok]
  k <- length(used)
  first <- integer(32767L)
  if (k) first[used[k:1]] <- k:1
  used <- codes[first[codes] > 0L]
  used <- used[order(first[used])]
  lut <- integer(32767L)
  lut[used] <- seq_along(used)
  tcol <- lut[code]
  tcol[!ok] <- 0L
  labels <- tag_names[match(used, codes)]
  m <- max(rec[ok], 0L)
  # the tag line of each line; counts and years of digits alone are
  # numbers read from their bytes, and their lines are no pieces of text
  own <- cumsum(!cont)
  text <- ok
  number <- match(wos_number_tags, labels)
  number <- number[!is.na(number)]
  nums <- NULL
  if (length(number)) {
    tnum <- tcol %in% number
    at <- which(tnum[own])
    nums <- digit_cells(bytes, from[at], to[at], tcol[own[at]], rec[own[at]], m, labels,
                        wos_number_tags)
    if (!is.null(nums)) text <- ok & !tnum
    tnum <- at <- NULL
  }
  keep <- which(text[own])
  own <- own[keep]
  from <- from[keep]
  to <- to[keep]
  col <- tcol[own]
  rec <- rec[own]
  own <- keep <- NULL
  # (each piece has room for its separator: the tag or the indent before it)
  by_col <- cells_by_column(bytes, from, to, (col - 1L) * m + rec,
                            c(3L, 2L)[1L + (labels %in% multi)][col], m, length(labels),
                            match("C1", labels, 0L), drop_address_lists)
  out <- if (is.null(by_col)) {
    cells_table(bytes, from, to, col, rec, m, labels, multi, edit = list(C1 = drop_address_lists),
                room = FALSE)
  } else by_col$cols
  names(out) <- labels
  for (k in names(nums$cols)) out[[k]] <- nums$cols[[k]]
  d <- as.data.frame(out, stringsAsFactors = FALSE, optional = TRUE)
  if (length(nums$cols)) attr(d, "number_columns") <- names(nums$cols)
  # the columns whose gathered text shows them in normal form, but perhaps
  # for a few rows
  if (!is.null(by_col)) {
    for (j in which(!vapply(by_col$text, is.null, TRUE))) {
      rows <- normal_rows(out[[j]], labels[j], by_col$text[[j]]$text, at = by_col$text[[j]]$at,
                          plain = TRUE)
      if (!is.null(rows)) d <- mark_normal_rows(d, labels[j], rows)
    }
  }
  d
}

# Whether each element of `x` (positive integers) begins a run of equal
# elements.
run_starts <- function(x) x != c(0L, x)[seq_along(x)]

# A copy of `bytes` with the separator of each piece of text (cells_in_file_order()
# describes the pieces) written into the bytes just before it, 0x1f before
# the first of each cell (`first`): list(buf, the place where each piece
# begins with its separator, and the width of both).
glued_bytes <- function(bytes, from, to, first, glue) {
  glue[first] <- 1L
  width <- c(1L, 2L, 1L)[glue]
  start <- from - width
  sp <- as.raw(32L)
  buf <- bytes
  buf[start[first]] <- as.raw(0x1fL)
  two <- start[glue == 2L]
  buf[two] <- as.raw(0x3bL)
  buf[two + 1L] <- sp
  buf[start[glue == 3L]] <- sp
  # an empty piece is its separator alone
  list(buf = buf, start = start, width = pmax(to - start + 1L, width))
}

# The cells of pieces of text as cells_in_file_order() takes them, where
# a cell is (column - 1) * m + record, for `n` columns, and each piece has
# room for its separator before it (`room`: whether that is to be
# checked, else it is known): gathered column by column, as list(cols = one vector of m strings per column, NA where a record has
# none; text = per column with cells, the texts its strings were cut from,
# each of some cells that each stand after the byte 0x1f, with one 0x1f at
# the end, as `text`, and the records of those cells, as `at`).  The
# cells of the column `edited` (0: none) are given to `edit` as such texts
# before they are cut; the columns `text_only` are kept as texts alone (their
# strings stay NA).  NULL where a cell's pieces are apart or a separator
# has no room.
cells_by_column <- function(bytes, from, to, cell, glue, m, n, edited = 0L, edit = NULL,
                            room = FALSE, chunk = 2^22, text_only = integer(0)) {
  k <- length(cell)
  if (!k) return(NULL)
  first <- run_starts(cell)
  if (any(tabulate(cell[first], m * n) > 1L)) return(NULL)
  g <- glued_bytes(bytes, from, to, first, glue)
  start <- g$start
  if (start[1L] < 1L || start[k] > length(bytes)) return(NULL)
  if (room && any(start[-1L] <= pmax(to[-k], from[-k] - 1L))) return(NULL)
  start <- NULL
  # the pieces in order of column and record (those of a cell stay in
  # the order of the file)
  o <- order(cell, method = "radix")
  w <- g$width[o]
  s <- g$start[o]
  first <- first[o]
  cell <- cell[o]
  buf <- g$buf
  g <- o <- NULL
  col <- (cell[first] - 1L) %/% m + 1L
  rec <- cell[first] - (col - 1L) * m
  cell <- NULL
  # for each column its cells, and their pieces; the bytes gathered up to
  # each piece
  ncell <- cumsum(tabulate(col, n))
  fi <- which(first)
  upto <- cumsum(as.double(w))
  cols <- rep(list(rep(NA_character_, m)), n)
  text <- vector("list", n)
  # every text first, then every string: the large temporaries of the
  # gather are made and dropped before the strings exist, so that the
  # collections they cause do not go over the strings
  for (j in which(diff(c(0L, ncell)) > 0L)) {
    cj <- (if (j > 1L) ncell[j - 1L] else 0L) + 1L
    cj <- cj:ncell[j]
    pj <- fi[cj[1L]]:(if (ncell[j] < length(fi)) fi[ncell[j] + 1L] - 1L else k)
    # parts of whole cells of about `chunk` bytes (no index of every
    # byte at once)
    cut <- length(cj)
    before <- if (pj[1L] > 1L) upto[pj[1L] - 1L] else 0
    if (upto[pj[length(pj)]] - before > chunk) {
      part <- (upto[fi[cj]] - w[fi[cj]] - before) %/% chunk
      cut <- c(which(part[-1L] != part[-length(part)]), length(cj))
    }
    begin <- c(0L, cut[-length(cut)])
    text[[j]] <- list(text = character(length(cut)), at = vector("list", length(cut)))
    for (b in seq_along(cut)) {
      ci <- cj[(begin[b] + 1L):cut[b]]
      pi <- fi[ci[1L]]:(if (ci[length(ci)] < length(fi)) fi[ci[length(ci)] + 1L] - 1L else k)
      # each cell after its 0x1f, and the first cell's 0x1f once more at the end
      txt <- rawToChar(buf[sequence(c(w[pi], 1L), from = c(s[pi], s[pi[1L]]))])
      if (!isTRUE(l10n_info()[["UTF-8"]])) Encoding(txt) <- "UTF-8"
      if (j == edited) txt <- edit(txt)
      text[[j]]$text[b] <- txt
      text[[j]]$at[[b]] <- rec[ci]
    }
  }
  buf <- w <- s <- upto <- fi <- NULL
  for (j in setdiff(which(!vapply(text, is.null, NA)), text_only)) {
    v <- cols[[j]]
    for (b in seq_along(text[[j]]$text)) {
      at <- text[[j]]$at[[b]]
      out <- stringi::stri_split_fixed(text[[j]]$text[b], "\u001f")[[1L]]
      v[at] <- out[seq_along(at) + 1L]
    }
    cols[[j]] <- v
  }
  list(cols = cols, text = text)
}

# The tags of counts and years, which the cleaning reads as numbers.
wos_number_tags <- c("TC", "Z9", "PY")

# The cells of the columns `which` (of `labels`) read as numbers from their
# pieces of text (as cells_table() takes them): list(cols = one number per
# record of 1..m for each of those columns, NA where a record has no piece
# or an empty one; pieces = the places of their pieces).  NULL unless every
# such piece is empty or 1 to 9 digits and every cell has one piece, so
# that each number is exact, and what as.numeric() makes of the text.
digit_cells <- function(bytes, from, to, col, rec, m, labels, which) {
  j <- match(which, labels)
  j <- j[!is.na(j)]
  if (!length(j)) return(NULL)
  wanted <- logical(length(labels))
  wanted[j] <- TRUE
  use <- which(wanted[col])
  len <- pmax(to[use] - from[use] + 1L, 0L)
  if (any(len > 9L) || anyDuplicated((col[use] - 1L) * m + rec[use])) return(NULL)
  digit <- as.integer(bytes[sequence(len, from = from[use])]) - 48L
  if (any(digit < 0L | digit > 9L)) return(NULL)
  # each number as the difference of running sums of its digits by their
  # powers of ten: exact while the whole sum stays below 2^53 (else the
  # cells are read as text)
  total <- c(0, cumsum(digit * 10^(rep.int(len, len) - sequence(len))))
  if (total[length(total)] >= 2^53) return(NULL)
  ends <- cumsum(len)
  value <- total[ends + 1L] - total[ends - len + 1L]
  value[len == 0L] <- NA_real_
  cols <- lapply(j, function(i) {
    v <- rep(NA_real_, m)
    at <- col[use] == i
    v[rec[use][at]] <- value[at]
    v
  })
  names(cols) <- labels[j]
  list(cols = cols, pieces = use)
}

# The cells of pieces of text given in the order of the file, where the
# pieces of each cell stand together: piece k is bytes[from[k]..to[k]]
# (none where to < from), in the cell `cell[k]` (of 1..size), after the
# separator `glue[k]` (2: "; ", 3: " ") unless it is its cell's first.
# The separators are written into a copy of the bytes just before each
# piece (in the tag, the indent or the line end that precedes it), so the
# text of the cells is gathered with no other work.  The cells of the
# pieces in `edited` are gathered apart and given to `edit` as texts of
# whole cells, each cell after the byte 0x1f.  Returns a vector of `size`
# strings, NA for the cells without pieces; or NULL where a cell's pieces
# are apart or (`room`: where that is to be checked) a separator has no
# room before its piece.
cells_in_file_order <- function(bytes, from, to, cell, glue, size, edited = NULL, edit = NULL,
                                room = TRUE, chunk = 2^22) {
  k <- length(cell)
  first <- run_starts(cell)
  # the cells in the order they come out
  cf <- cell[first]
  if (any(tabulate(cf, size) > 1L)) return(NULL)
  g <- glued_bytes(bytes, from, to, first, glue)
  start <- g$start
  # the room before each piece: after the last byte the one before uses
  if (start[1L] < 1L || start[k] > length(bytes)) return(NULL)
  if (room && any(start[-1L] <= pmax(to[-k], from[-k] - 1L))) return(NULL)
  buf <- g$buf
  width <- g$width
  g <- glue <- NULL
  cols <- rep(NA_character_, size)
  groups <- if (is.null(edited) || !any(edited)) list(NULL) else list(which(!edited), which(edited))
  ed <- if (length(groups) > 1L) edited[first]
  for (g in seq_along(groups)) {
    i <- groups[[g]]
    w <- if (is.null(i)) width else width[i]
    f <- if (is.null(i)) first else first[i]
    s <- if (is.null(i)) start else start[i]
    # the ordinals of the group's cells among all cells
    cg <- if (is.null(i)) seq_along(cf) else which(ed == (g == 2L))
    # parts of whole cells that begin within `chunk` bytes of the file
    # (no index of every byte at once): the text of a part is no longer
    # than the bytes it comes from, as no piece takes the room of another
    fi <- which(f)
    sf <- s[fi]
    nb <- (sf[length(sf)] - 1) %/% chunk
    last <- if (nb >= 1 && !is.unsorted(sf)) findInterval(seq_len(nb) * chunk, sf) else integer(0)
    last <- unique(c(last[last > 0L], length(fi)))
    begin <- c(0L, last[-length(last)])
    for (b in seq_along(last)) {
      # pieces of cells begin[b] + 1 to last[b]; but for the edited text,
      # from the first's own text on (not the 0x1f before it)
      j <- fi[begin[b] + 1L]:(if (last[b] < length(fi)) fi[last[b] + 1L] - 1L else length(w))
      wj <- w[j]
      sj <- s[j]
      if (g == 1L) {
        wj[1L] <- wj[1L] - 1L
        sj[1L] <- sj[1L] + 1L
      }
      txt <- rawToChar(buf[sequence(wj, from = sj)])
      if (!isTRUE(l10n_info()[["UTF-8"]])) Encoding(txt) <- "UTF-8"
      if (g == 2L) txt <- edit(txt)
      out <- stringi::stri_split_fixed(txt, "\u001f")[[1L]]
      at <- cf[cg[(begin[b] + 1L):last[b]]]
      cols[at] <- if (g == 2L) out[-1L] else out
    }
  }
  cols
}

# The cells of a tagged export from its pieces of text (in the order of
# the file: from, to, the tag and the record of each): one column per tag
# of `tags` (by default every tag, in the order they first appear), one
# value per record (of 1..m), NA where a record has no piece of that tag.
# The pieces of one tag in one record are joined by "; " for the tags in
# `multi`, by a space for the others.
tag_cells <- function(bytes, from, to, tag, rec, m, multi, tags = unique(tag)) {
  col <- match(tag, tags)
  if (anyNA(col)) {
    use <- !is.na(col)
    from <- from[use]
    to <- to[use]
    rec <- rec[use]
    col <- col[use]
  }
  cells_table(bytes, from, to, col, rec, m, tags, multi)
}

# The cells of a tagged export as columns: pieces of text (in the order
# of the file: from, to, and the column and record of each) as one value
# per record (of 1..m) in each column named by `labels`, NA where a record
# has no piece in that column.  The pieces of one column in one record are joined by
# "; " for the labels in `multi`, by a space for the others.  `edit`: a
# function by the label of one column, applied to the text of its cells
# (as cells_in_file_order() gives it, or to the cells themselves).
# `room`: whether to check that each piece leaves room for its separator
# before it (see cells_in_file_order()).
cells_table <- function(bytes, from, to, col, rec, m, labels, multi, edit = list(),
                        room = TRUE) {
  cell <- (col - 1L) * m + rec
  glue <- c(3L, 2L)[1L + (labels %in% multi)][col]
  size <- m * length(labels)
  # the column whose text `edit` changes (one at most)
  ed <- match(names(edit), labels)
  ed <- ed[!is.na(ed)]
  edited <- if (length(ed)) col == ed
  fun <- if (length(ed)) edit[[labels[ed]]]
  col <- rec <- NULL
  cols <- if (length(cell)) cells_in_file_order(bytes, from, to, cell, glue, size, edited, fun, room)
  if (is.null(cols)) {
    cells <- join_pieces(bytes, from, to, cell, glue)
    cols <- rep(NA_character_, size)
    at <- attr(cells, "cell")
    if (length(ed)) {
      j <- which((at - 1L) %/% m + 1L == ed)
      cells[j] <- fun(cells[j])
    }
    cols[at] <- cells
  }
  out <- lapply(seq_along(labels), function(j) cols[(j - 1L) * m + seq_len(m)])
  names(out) <- labels
  out
}
