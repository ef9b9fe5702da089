# Author identifiers matched to the authors of each item, and the fields
# whose elements stand one per author.
#
# In the fields of `aligned_fields` the k-th element of an item belongs to
# its k-th author: AU, AF and AU_ID of a works table name the same person
# at the same place.  An author without a name or without an id keeps an
# empty place ("Smith J; ; Doe A"), so that removing a placeholder from one
# field never moves the elements of another.
#
# Web of Science gives the ids apart from the authors, as "Name/id" lists
# (RI: ResearcherIDs, OI: ORCID iDs).  They are matched to the authors of
# the same item by name, in three passes of decreasing strictness:
#   1. surname and given names,
#   2. surname and the initials of the given names,
#   3. surname and the first initial,
# each pass comparing names without case, accents and punctuation, taking
# only pairs that are unambiguous within the item, and in the last two
# passes only given names that agree (John with J, not with Jane).  AU_ID then holds
# the ORCID iD of each author, else the ResearcherID (replaced by the ORCID
# iD that the same person carries in another item of the table, where one
# does), else nothing.

# (as field_key() gives them: "AU", "AF", "AU_ID", "OI", "Authors" or
# "Author/s", "Author full names", "Author(s) ID")
aligned_fields <- c("au", "af", "auid", "oi", "authors", "authorfullnames", "authorsid")

# Elements joined per item with their places kept: `value`, `item` and
# `pos` are the elements, their items and their places in their items (as
# split_field() gives them, items in increasing order and places
# increasing within each item).  A missing place is an empty element;
# places after the last element are left out.  NA where an item has none.
join_places <- function(value, item, pos, n, sep = ";") {
  ok <- !is.na(value)
  value <- value[ok]
  item <- item[ok]
  pos <- pos[ok]
  count <- tabulate(item, nbins = n)
  # without gaps the places are 1, 2, ... in each item
  if (identical(as.integer(pos), sequence(count[count > 0L])))
    return(join_elements(value, item, n, sep))
  last <- integer(n)
  last[item] <- pos
  slots <- character(sum(last))
  slots[(cumsum(last) - last)[item] + pos] <- value
  out <- rep(NA_character_, n)
  has <- last > 0L
  out[has] <- stringi::stri_join_list(split(slots, rep.int(seq_len(n), last)),
                                      sep = paste0(sep, " "))
  out
}

# Names reduced for comparison.  `x` holds "Surname, Given names" (or
# "Given names Surname" without a comma).  Returns the surname as its
# lower-case ASCII letters, the first given name, and three keys of
# decreasing precision: with the given names, with their initials, with the
# first initial.  Initials are
# the first letter of each given name, and every letter of a short
# capitalised one ("JA" in "Smith, JA").
name_keys <- function(x) {
  x <- stringi::stri_trim_both(x)
  wide <- which(!stringi::stri_enc_isascii(x))
  if (length(wide)) x[wide] <- stringi::stri_trans_general(x[wide], "Any-Latin; Latin-ASCII")
  comma <- stringi::stri_locate_first_fixed(x, ",")[, 1L]
  no_comma <- is.na(comma)
  surname <- ifelse(no_comma, stringi::stri_extract_last_regex(x, "[^\\s]+"),
                    stringi::stri_sub(x, 1L, comma - 1L))
  given <- ifelse(no_comma, stringi::stri_replace_last_regex(x, "\\s*[^\\s]+$", ""),
                  stringi::stri_sub(x, comma + 1L))
  surname <- stringi::stri_replace_all_regex(stringi::stri_trans_tolower(surname), "[^a-z]", "")
  full <- stringi::stri_trim_both(stringi::stri_replace_all_regex(
    stringi::stri_trans_tolower(given), "[^a-z]+", " "))
  # "John", "JOHN" to "J"; "JA" stays "JA"; then letters only
  init <- stringi::stri_replace_all_regex(given, "([A-Za-z])(?:[a-z]+|[A-Z]{3,}(?![a-z]))", "$1")
  init <- stringi::stri_replace_all_regex(stringi::stri_trans_tolower(init), "[^a-z]", "")
  # the first given name, or its initial where only that is written
  first <- stringi::stri_extract_first_regex(given, "[A-Za-z]+")
  short <- !is.na(first) & stringi::stri_detect_regex(first, "^[A-Z]{1,3}$")
  first[short] <- stringi::stri_sub(first[short], 1L, 1L)
  list(surname = surname, first = stringi::stri_trans_tolower(first),
       k1 = paste(surname, full, sep = "|"),
       k2 = paste(surname, init, sep = "|"),
       k3 = paste(surname, stringi::stri_sub(init, 1L, 1L), sep = "|"))
}

# First given names that may be the same person's: equal, or one an
# initial of the other (missing first names are compatible with any).
compatible_first <- function(a, b) {
  one <- nchar(a) == 1L | nchar(b) == 1L
  is.na(a) | is.na(b) | a == b | one & stringi::stri_sub(a, 1L, 1L) == stringi::stri_sub(b, 1L, 1L)
}

orcid_pattern <- "[0-9]{4}-[0-9]{4}-[0-9]{4}-[0-9]{3}[0-9Xx]"
researcher_id_pattern <- "[A-Za-z]{1,4}-[0-9]{4}-[0-9]{4}"

# The "Name/id" entries of a field of Web of Science (RI, OI): one row per
# entry with its item, its order in the item, the name and the id.  The
# entries may be separated by ";" or by white space (BibTeX puts one on a
# line).
named_id_entries <- function(v, pattern) {
  v <- clean_text(as.character(v), "ids")
  entry <- paste0("([^;/]+?)\\s*/\\s*(", pattern, ")(?![0-9A-Za-z])")
  found <- stringi::stri_extract_all_regex(v, entry, omit_no_match = TRUE)
  len <- lengths(found)
  flat <- unlist(found, use.names = FALSE)
  item <- rep.int(seq_along(v), len)
  order <- sequence(len)
  ok <- !is.na(flat)
  m <- stringi::stri_match_first_regex(flat[ok], entry)
  list(item = item[ok], order = order[ok], name = stringi::stri_trim_both(m[, 2L]),
       id = toupper(m[, 3L]))
}

# The id of each author (`authors`: item and the keys of name_keys(), one
# element per author) from the entries of one field (named_id_entries()):
# three passes from the strictest key to the loosest, each pairing the
# authors and entries still free whose key is unique among the free ones
# of their item on both sides.  In the first pass several entries of one
# full name are one person with several ids: the first is taken and the
# others retired.  Returns the id of each author, NA where none matched.
match_entry_ids <- function(authors, entries) {
  na <- length(authors$item)
  id <- rep(NA_character_, na)
  ne <- length(entries$item)
  if (!ne || !na) return(id)
  ekeys <- name_keys(entries$name)
  free_a <- rep(TRUE, na)
  free_e <- rep(TRUE, ne)
  first_e <- order(entries$item, entries$order)
  once <- function(x) !(duplicated(x) | duplicated(x, fromLast = TRUE))
  for (k in c("k1", "k2", "k3")) {
    ra <- which(free_a)
    ka <- paste(authors$item[ra], authors[[k]][ra], sep = "\r")
    keep <- once(ka)
    ra <- ra[keep]
    ka <- ka[keep]
    re <- first_e[free_e[first_e]]
    ke <- paste(entries$item[re], ekeys[[k]][re], sep = "\r")
    keep <- if (k == "k1") !duplicated(ke) else once(ke)
    re <- re[keep]
    ke <- ke[keep]
    m <- match(ka, ke)
    hit <- !is.na(m)
    # initials pair only with given names that begin with them
    if (k != "k1") hit[hit] <- compatible_first(authors$first[ra[hit]], ekeys$first[re[m[hit]]])
    if (!any(hit)) next
    id[ra[hit]] <- entries$id[re[m[hit]]]
    free_a[ra[hit]] <- FALSE
    # the entries matched, and in the first pass the others of their name
    free_e[paste(entries$item, ekeys[[k]], sep = "\r") %in% ke[m[hit]]] <- FALSE
  }
  id
}

# AU_ID for a Web of Science table from its fields RI and OI, aligned with
# the authors (AF, else AU, of each item).  A table that has an AU_ID
# already, or neither RI nor OI, is returned as it is.
wos_author_ids <- function(d, sep = ";") {
  if ("AU_ID" %in% names(d) || !any(c("RI", "OI") %in% names(d))) return(d)
  n <- nrow(d)
  item <- integer(0)
  pos <- integer(0)
  name <- character(0)
  for (f in intersect(c("AF", "AU"), names(d))) {
    el <- split_field(d[[f]], sep, f)
    take <- !(el$item %in% item)
    item <- c(item, el$item[take])
    pos <- c(pos, el$pos[take])
    name <- c(name, el$value[take])
  }
  if (!length(item)) return(d)
  o <- order(item, pos)
  authors <- c(list(item = item[o], pos = pos[o]), name_keys(name[o]))
  field_ids <- function(f, pattern) {
    if (!(f %in% names(d))) return(rep(NA_character_, length(o)))
    match_entry_ids(authors, named_id_entries(d[[f]], pattern))
  }
  orcid <- field_ids("OI", orcid_pattern)
  rid <- field_ids("RI", researcher_id_pattern)
  # a ResearcherID seen beside one ORCID iD names that person elsewhere too
  both <- !is.na(orcid) & !is.na(rid)
  if (any(both)) {
    pairs <- unique(data.frame(rid = rid[both], orcid = orcid[both]))
    pairs <- pairs[!(duplicated(pairs$rid) | duplicated(pairs$rid, fromLast = TRUE)), ]
    only <- which(is.na(orcid) & !is.na(rid))
    orcid[only] <- pairs$orcid[match(rid[only], pairs$rid)]
  }
  au_id <- ifelse(is.na(orcid), rid, orcid)
  if (all(is.na(au_id))) return(d)
  d$AU_ID <- join_places(au_id, authors$item, authors$pos, n, sep)
  d
}
