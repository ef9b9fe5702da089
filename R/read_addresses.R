# Affiliations: the addresses of Web of Science and the institutions and
# countries they name.

# The addresses of Web of Science (C1) without their bracketed lists of
# authors, as elements joined by "; ".
wos_addresses <- function(d) {
  if (!("C1" %in% names(d))) return(d)
  v <- d$C1
  # "[A; B] Univ X, City, Country; [C] Univ Y, ..." to "Univ X, ...; Univ Y, ...":
  # the bracketed lists go, and so does a full stop at the end of an
  # address.  One pass does both: a stop ends an address when only white
  # space and bracketed lists (which go too) stand between it and the ";"
  # or the end.
  v <- bytes_gsub("\\[[^]]*\\]\\s*|\\.\\s*(?=(?:\\[[^]]*\\]\\s*)*(?:;|$))", "", v)
  d$C1 <- v
  d
}

institution_words <- paste0("univ|inst|hosp|coll|cent(er|re)|sch|acad|lab|company|",
                            "corp|inc\\b|ltd|gmbh|minist|council|found|observ|museum|clin")

# AU_UN and AU_CO from the addresses in C1: the institution (the part
# that names one, else the first) and the country (the last part) of each.
address_fields <- function(d) {
  if (!("C1" %in% names(d)) || all(is.na(d$C1))) return(d)
  el <- split_field(d$C1, ";", "C1", value = FALSE)
  # an address recurs in many items: each distinct one is parsed once
  parts <- address_parts(el$levels)
  cols <- list(AU_UN = parts$inst, AU_CO = parts$country)
  cols <- cols[!(names(cols) %in% names(d))]
  # the items with an element that the cleaning would change
  unproven <- lapply(cols, function(v) {
    bad <- !normal_each(v)
    sort(unique(el$item[bad[el$code]]))
  })
  cols <- join_codes(cols, el$code, el$item, nrow(d))
  for (k in names(cols)) {
    d[[k]] <- cols[[k]]
    d <- mark_normal_rows(d, k, unproven[[k]])
  }
  d
}

# join_elements() of several fields whose elements stand at the same
# places: `values` holds one vector per field of the values of the codes
# (none missing), `code` and `item` are the elements (items increasing).
# The runs of the items are found once for all fields, and an item of one
# element takes its value as it is.
join_codes <- function(values, code, item, n, sep = ";") {
  m <- length(item)
  if (!m || is.unsorted(item) || anyNA(unlist(values, use.names = FALSE)))
    return(lapply(values, function(v) join_elements(v[code], item, n, sep)))
  last <- c(item[-1L] != item[-m], TRUE)
  one <- last & c(TRUE, last[-m])
  more <- which(!one)
  single <- item[one]
  multi <- item[last & !one]
  lmore <- last[more]
  cmore <- code[more]
  cone <- code[one]
  lapply(values, function(v) {
    out <- rep(NA_character_, n)
    out[single] <- v[cone]
    if (length(more)) out[multi] <- join_runs(v[cmore], lmore, paste0(sep, " "))
    out
  })
}

# The institution and the country of each address, in capitals.
address_parts <- function(addr) {
  parts <- stringi::stri_split_fixed(addr, ",")
  len <- lengths(parts)
  raw <- unlist(parts, use.names = FALSE)
  last <- cumsum(len)
  first <- last - len + 1L
  # the first part that names an institution, else the first part: the
  # part that holds the first match in the whole address, found from where
  # the parts begin in the addresses laid end to end
  at <- first
  hit <- stringi::stri_locate_first_regex(addr, institution_words,
                                          case_insensitive = TRUE)[, 1L]
  found <- which(!is.na(hit))
  if (length(found)) {
    base <- cumsum(stringi::stri_length(addr) + 1L) - stringi::stri_length(addr) - 1L
    begins <- cumsum(stringi::stri_length(raw) + 1L) - stringi::stri_length(raw)
    at[found] <- findInterval(base[found] + hit[found], begins)
  }
  inst <- stringi::stri_trim_both(raw[at])
  part <- stringi::stri_trim_both(raw[last])
  country <- sub("\\.$", "", part)
  # "CA 94305 USA", "Peoples R China": US addresses end in a state and zip code
  country[grepl("\\bUSA$", country)] <- "USA"
  list(inst = toupper(inst), country = toupper(country))
}
