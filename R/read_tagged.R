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
# by three spaces, each record from PT to ER.  The whole text is rewritten
# in a few passes so that one read of data.table gives a tag and a value
# per tagged line: each continuation line joined to the line before at a
# mark, and a tab after each tag.
read_wos_plain <- function(txt) {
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
  multi <- c("AU", "AF", "BA", "BF", "CA", "C1", "C3", "CR", "EM", "RP")
  # the lines of a value joined by "; " in a field of elements, by a space
  # in a text (white space around them is made one space by the cleaning)
  cont <- which(stringi::stri_detect_fixed(value, mark))
  if (length(cont))
    value[cont] <- stringi::stri_replace_all_fixed(value[cont], mark,
                                                   ifelse(tag[cont] %in% multi, "; ", " "))
  keep <- !(tag %in% c("FN", "VR", "ER", "EF"))
  d <- tagged_records(tag, value, tag %in% "PT", keep, multi = multi, spaces_only = spaces_only)
  d <- wos_addresses(d)
  address_fields(d)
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

# RIS of Scopus: "XX  - value" lines, each record from TY to ER.
read_ris <- function(txt) {
  lines <- text_lines(txt)
  tagged <- stringi::stri_detect_regex(lines, "^[A-Z][A-Z0-9]  -( |$)")
  tag <- rep(NA_character_, length(lines))
  tag[tagged] <- stringi::stri_sub(lines[tagged], 1L, 2L)
  value <- lines
  value[tagged] <- stringi::stri_sub(lines[tagged], 7L)
  keep <- has_text(lines) & !(tag %in% "ER")
  d <- tagged_records(tag, value, tag %in% "TY", keep,
                      multi = c("AU", "A1", "A2", "A3", "AD", "KW"))
  n <- nrow(d)
  col <- function(...) {
    for (t in c(...)) if (t %in% names(d)) return(d[[t]])
    rep(NA_character_, n)
  }
  au <- col("AU", "A1")
  out <- data.frame(AU = au, TI = col("TI", "T1"), SO = col("T2", "JO", "JF"),
                    PY = sub("^([0-9]{4}).*", "\\1", col("PY", "Y1")),
                    TC = cited_by_note(col("N1")), DT = col("M3"), DI = col("DO"),
                    C1 = col("AD"), DE = col("KW"), AB = col("AB"),
                    UT = eid_of(col("UR")), stringsAsFactors = FALSE)
  address_fields(out)
}

# "Cited By :5; Export Date ..." or "Cited by: 5" in a note (NA without;
# Scopus writes none for an uncited item).
cited_by_note <- function(note) {
  stringi::stri_match_first_regex(note, "Cited [Bb]y ?: ?([0-9]+)")[, 2L]
}

# The Scopus EID in a record's URL.
eid_of <- function(url) stringi::stri_match_first_regex(url, "eid=([^&]+)")[, 2L]

# Which lines hold more than spaces, tabs and line ends.
has_text <- function(lines) stringi::stri_detect_regex(lines, "[^ \t\r\n]") %in% TRUE
