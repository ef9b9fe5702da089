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
  n <- nrow(d)
  if (!("AU_UN" %in% names(d))) d$AU_UN <- join_elements(parts$inst[el$code], el$item, n)
  if (!("AU_CO" %in% names(d))) d$AU_CO <- join_elements(parts$country[el$code], el$item, n)
  d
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
