# BibTeX exports of Web of Science and Scopus.

# BibTeX of Web of Science or Scopus: each field on lines of its own
# ("name = {value},"), values in braces or quotes.  `x` is the text or the
# decoded export (decode_export()); a text of the usual form is read on its
# bytes (bib_bytes()), any other by bib_lines().
read_bibtex <- function(x, layout) {
  d <- bib_bytes(text_bytes(x), bib_tags)
  if (is.null(d)) d <- bib_lines(if (is.environment(x)) x$text else x)
  n <- d$n
  # the fields that become columns, each read from its BibTeX form
  col <- function(...) {
    for (t in c(...)) if (t %in% names(d$cols)) return(bib_value(d$cols[[t]]))
    rep(NA_character_, n)
  }
  au <- gsub("\\s+and\\s+", "; ", col("author"))
  out <- data.frame(AU = au, TI = col("title"), SO = col("journal", "booktitle"),
                    PY = col("year"), stringsAsFactors = FALSE)
  if (layout == "wos") {
    out$TC <- col("times-cited")
    out$DT <- col("type")
    out$DI <- col("doi")
    out$UT <- col("unique-id")
    out$C1 <- col("affiliation")
    out$WC <- col("web-of-science-categories")
    out$SC <- col("research-areas")
    out$DE <- col("keywords")
    out$ID <- col("keywords-plus")
    out$OI <- col("orcid-numbers")
    out$RI <- col("researcherid-numbers")
    # "Smith, J (Corresponding Author), Univ X, ..., Country." lines of
    # addresses, each after its authors
    out$C1 <- gsub("[^.;]*\\(Corresponding Author\\),\\s*", "", out$C1)
    out$C1 <- gsub("\\.\\s+(?=[A-Z])", "; ", sub("\\.$", "", out$C1), perl = TRUE)
  } else {
    out$TC <- cited_by_note(col("note"))
    out$DT <- col("document_type", "type")
    out$DI <- col("doi")
    out$UT <- eid_of(col("url"))
    out$C1 <- col("affiliations", "affiliation")
    out$DE <- col("author_keywords")
    out$ID <- col("keywords")
    out$AB <- col("abstract")
  }
  address_fields(out)
}

# The fields (in lower case) that read_bibtex() takes.
bib_tags <- c("author", "title", "journal", "booktitle", "year", "times-cited", "type", "doi",
              "unique-id", "affiliation", "web-of-science-categories", "research-areas",
              "keywords", "keywords-plus", "orcid-numbers", "researcherid-numbers", "note",
              "document_type", "url", "affiliations", "author_keywords", "abstract")

# BibTeX of any form, line by line: list(cols = one value per entry and
# field, n = the number of entries).
bib_lines <- function(txt) {
  lines <- text_lines(txt)
  start <- stringi::stri_detect_regex(lines, "^\\s*@[A-Za-z]+\\s*\\{")
  field <- stringi::stri_match_first_regex(lines, "^\\s*([A-Za-z][A-Za-z0-9_.:-]*)\\s*=\\s*(.*)$")
  is_field <- !is.na(field[, 1L]) & !start
  tag <- rep(NA_character_, length(lines))
  value <- lines
  tag[is_field] <- tolower(field[is_field, 2L])
  value[is_field] <- field[is_field, 3L]
  # the entry line opens the record; a lone "}" closes it
  tag[start] <- "@key"
  close <- stringi::stri_detect_regex(lines, "^\\s*\\}\\s*$")
  keep <- has_text(lines) & !close
  d <- tagged_records(tag, value, start, keep, multi = character(0))
  list(cols = as.list(d), n = nrow(d))
}

# BibTeX read on its bytes where it has the usual form ("\n" or "\r\n"
# line ends; spaces and tabs as the only white space before a field's
# name, around its "=" and at the ends of lines): the pieces of the fields
# in `tags` only.  As bib_lines(), or NULL for any other text.
bib_bytes <- function(bytes, tags) {
  if (!length(bytes) || holds_bytes(bytes, setdiff(odd_breaks, "09"))) return(NULL)
  ln <- byte_lines(bytes)
  if (is.null(ln)) return(NULL)
  s <- ln$start
  e <- ln$end
  # byte classes: 1 blank (space, tab), 2 letter, 3 digit or "_.:-"
  cls <- integer(256L)
  cls[c(32L, 9L) + 1L] <- 1L
  cls[c(65:90, 97:122) + 1L] <- 2L
  cls[c(48:57, 95L, 46L, 58L, 45L) + 1L] <- 3L
  class_at <- function(at) cls[as.integer(bytes[at]) + 1L]
  # the first byte that is no blank; lines of blanks only are dropped
  p <- skip_blanks(bytes, s, e, cls)
  text <- p <= e
  # a line that begins with other white space is left to the general reader
  if (any_wide_space(bytes, p[text])) return(NULL)
  first <- bytes[p]
  # "@name{": an entry begins
  at <- which(text & first == as.raw(64L))
  q <- skip_class(bytes, p[at] + 1L, e[at], cls, 2L)
  r <- skip_blanks(bytes, q, e[at], cls)
  if (any_wide_space(bytes, r[r <= e[at]])) return(NULL)
  start <- logical(length(s))
  start[at] <- q > p[at] + 1L & r <= e[at] & bytes[r] == as.raw(123L)
  # "}" and blanks: an entry ends
  at <- which(text & first == as.raw(125L))
  q <- skip_blanks(bytes, p[at] + 1L, e[at], cls)
  if (any_wide_space(bytes, q[q <= e[at]])) return(NULL)
  close <- logical(length(s))
  close[at] <- q > e[at]
  # "name =": a field; its value begins after the "=" and blanks
  at <- which(text & !start & class_at(p) == 2L)
  q <- skip_class(bytes, p[at], e[at], cls, c(2L, 3L))
  r <- skip_blanks(bytes, q, e[at], cls)
  if (any_wide_space(bytes, r[r <= e[at]])) return(NULL)
  is_eq <- r <= e[at] & bytes[r] == as.raw(61L)
  fld <- at[is_eq]
  name <- join_pieces(bytes, p[fld], q[is_eq] - 1L, seq_along(fld), rep.int(1L, length(fld)))
  u <- unique(name)
  tag <- rep(NA_character_, length(s))
  tag[fld] <- tolower(u)[match(name, u)]
  tag[start] <- "@key"
  vs <- p
  vs[fld] <- skip_blanks(bytes, r[is_eq] + 1L, e[fld], cls)
  ve <- skip_blanks(bytes, e, vs, cls, -1L)
  has <- vs <= ve
  if (any_wide_space(bytes, vs[has]) || any_wide_space(bytes, ve[has], -1L))
    return(NULL)
  keep <- text & !close
  rec <- cumsum(start[keep])
  in_rec <- rec > 0L
  tag <- tag[keep][in_rec]
  # a continuation line takes the tag of the line before
  tagged <- !is.na(tag)
  tag <- tag[tagged][cumsum(tagged)]
  m <- max(rec, 0L)
  cols <- tag_cells(bytes, vs[keep][in_rec], ve[keep][in_rec], tag, rec[in_rec], m,
                    character(0), intersect(tags, tag))
  list(cols = cols, n = m)
}

# `from` moved past the bytes of the classes `which` (of the table `cls`
# of byte classes) in bytes[from..to], towards `to` by `by`.
skip_class <- function(bytes, from, to, cls, which, by = 1L) {
  at <- which(by * (to - from) >= 0L & cls[as.integer(bytes[from]) + 1L] %in% which)
  while (length(at)) {
    from[at] <- from[at] + by
    at <- at[by * (to[at] - from[at]) >= 0L & cls[as.integer(bytes[from[at]]) + 1L] %in% which]
  }
  from
}

skip_blanks <- function(bytes, from, to, cls, by = 1L) skip_class(bytes, from, to, cls, 1L, by)

# A BibTeX value without its delimiters, protective braces and the escape
# of "&".
bib_value <- function(v) {
  v <- stringi::stri_trim_both(v)
  # the comma after the value (nothing follows it once trimmed)
  comma <- which(endsWith(v, ","))
  if (length(comma)) v[comma] <- stringi::stri_sub(v[comma], 1L, -2L)
  # a closing brace of the entry on the last field's line
  opens <- stringi::stri_count_fixed(v, "{")
  closes <- stringi::stri_count_fixed(v, "}")
  extra <- !is.na(v) & closes > opens & endsWith(v, "}")
  v[extra] <- sub("\\}\\s*$", "", v[extra])
  quoted <- !is.na(v) & startsWith(v, "\"") & endsWith(v, "\"")
  v[quoted] <- substr(v[quoted], 2L, nchar(v[quoted]) - 1L)
  v <- latex_accents(v)
  v <- stringi::stri_replace_all_charclass(v, "[\\{\\}]", "")
  v <- stringi::stri_replace_all_fixed(v, "\\&", "&")
  stringi::stri_replace_all_fixed(v, "\\%", "%")
}

# LaTeX accents (\"{u}, \'e, \c{c}, ...) as the letters they make.
latex_accents <- function(v) {
  at <- which(stringi::stri_detect_regex(v, "\\\\[\"'`^~c]"))
  if (!length(at)) return(v)
  marks <- c("\"" = "\u0308", "'" = "\u0301", "`" = "\u0300", "^" = "\u0302", "~" = "\u0303",
             "c" = "\u0327")
  x <- v[at]
  for (k in names(marks)) {
    pat <- paste0("\\\\", if (k == "c") "c\\s*" else stringi::stri_escape_unicode(k),
                  "\\{?([A-Za-z])\\}?")
    if (k == "^") pat <- "\\\\\\^\\{?([A-Za-z])\\}?"
    x <- stringi::stri_replace_all_regex(x, pat, paste0("$1", marks[[k]]))
  }
  v[at] <- stringi::stri_trans_nfc(x)
  v
}
