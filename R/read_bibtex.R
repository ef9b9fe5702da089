# BibTeX exports of Web of Science and Scopus.

# BibTeX of Web of Science or Scopus: each field on lines of its own
# ("name = {value},"), values in braces or quotes.
read_bibtex <- function(txt, layout) {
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
  d[["@key"]] <- NULL
  d[] <- lapply(d, bib_value)
  n <- nrow(d)
  col <- function(...) {
    for (t in c(...)) if (t %in% names(d)) return(d[[t]])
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

# A BibTeX value without its delimiters, protective braces and the escape
# of "&".
bib_value <- function(v) {
  v <- sub(",\\s*$", "", stringi::stri_trim_both(v))
  # a closing brace of the entry on the last field's line
  opens <- stringi::stri_count_fixed(v, "{")
  closes <- stringi::stri_count_fixed(v, "}")
  extra <- !is.na(v) & closes > opens & endsWith(v, "}")
  v[extra] <- sub("\\}\\s*$", "", v[extra])
  quoted <- !is.na(v) & startsWith(v, "\"") & endsWith(v, "\"")
  v[quoted] <- substr(v[quoted], 2L, nchar(v[quoted]) - 1L)
  v <- latex_accents(v)
  v <- gsub("[{}]", "", v)
  v <- gsub("\\\\&", "&", v)
  v <- gsub("\\\\%", "%", v)
  v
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
