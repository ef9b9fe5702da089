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
# passes only given names that agree (John with J, not with Jane).  AU_ID
# then holds the ORCID iD of each author, else the ResearcherID (replaced
# by the ORCID iD that the same person carries in another item of the
# table, where one does), else nothing.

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
  join_elements(slots, rep.int(seq_len(n), last), n, sep)
}

# Names reduced for comparison.  `x` holds "Surname, Given names" (or
# "Given names Surname" without a comma).  The surname is compared as its
# lower-case ASCII letters, and with it, in three keys of decreasing
# precision, the given names, their initials and the first initial.
# Initials are the first letter of each given name, and every letter of a
# short capitalised one ("JA" in "Smith, JA").  Returns the first given
# name (or its initial where only that is written) and the keys k1, k2, k3
# as numbers: equal numbers for equal keys within one call.  The work is
# done once per distinct name.
name_keys <- function(x) {
  u <- unique(x)
  at <- match(x, u)
  wide <- which(!stringi::stri_enc_isascii(u))
  if (length(wide)) u[wide] <- stringi::stri_trans_general(u[wide], "Any-Latin; Latin-ASCII")
  comma <- stringi::stri_locate_first_fixed(u, ",")[, 1L]
  surname <- stringi::stri_sub(u, 1L, comma - 1L)
  given <- stringi::stri_sub(u, comma + 1L)
  bare <- which(is.na(comma))
  if (length(bare)) {
    b <- stringi::stri_trim_both(u[bare])
    surname[bare] <- stringi::stri_extract_last_regex(b, "[^\\s]+")
    given[bare] <- stringi::stri_replace_last_regex(b, "\\s*[^\\s]+$", "")
  }
  surname <- stringi::stri_replace_all_regex(stringi::stri_trans_tolower(surname), "[^a-z]", "")
  full <- stringi::stri_trim_both(stringi::stri_replace_all_regex(
    stringi::stri_trans_tolower(given), "[^a-z]+", " "))
  # "John", "JOHN" to "J"; "JA" stays "JA"; then letters only
  init <- stringi::stri_replace_all_regex(given, "([A-Za-z])(?:[a-z]+|[A-Z]{3,}(?![a-z]))", "$1")
  init <- stringi::stri_replace_all_regex(stringi::stri_trans_tolower(init), "[^a-z]", "")
  first <- stringi::stri_extract_first_regex(given, "[A-Za-z]+")
  short <- !is.na(first) & stringi::stri_detect_regex(first, "^[A-Z]{1,3}$")
  first[short] <- stringi::stri_sub(first[short], 1L, 1L)
  # a pair of strings as one number: the place of its first occurrence
  sc <- match(surname, surname)
  code <- function(g) {
    pair <- sc * (length(u) + 1) + match(g, g)
    match(pair, pair)[at]
  }
  list(first = stringi::stri_trans_tolower(first)[at], k1 = code(full), k2 = code(init),
       k3 = code(stringi::stri_sub(init, 1L, 1L)))
}

# First given names that may be the same person's: equal, or one an
# initial of the other (missing first names are compatible with any).
compatible_first <- function(a, b) {
  one <- nchar(a) == 1L | nchar(b) == 1L
  is.na(a) | is.na(b) | a == b | one & stringi::stri_sub(a, 1L, 1L) == stringi::stri_sub(b, 1L, 1L)
}

orcid_pattern <- "[0-9]{4}-[0-9]{4}-[0-9]{4}-[0-9]{3}[0-9Xx]"
researcher_id_pattern <- "[A-Za-z]{1,4}-[0-9]{4}-[0-9]{4}"

# The "Name/id" entries of a field of Web of Science (RI, OI): the item,
# the order in the item, the name and the id of each entry.  The entries
# are separated by ";" or, in BibTeX, by line ends (white space here).
named_id_entries <- function(v, pattern) {
  v <- clean_text(as.character(v), "ids")
  rows <- which(stringi::stri_detect_fixed(v, "/"))
  cells <- stringi::stri_split_fixed(v[rows], ";", omit_empty = TRUE)
  len <- lengths(cells)
  el <- unlist(cells, use.names = FALSE)
  item <- rep.int(rows, len)
  # most elements are one entry: the name before the last slash, the id
  # after it
  one <- stringi::stri_count_fixed(el, "/") == 1L
  slash <- stringi::stri_locate_last_fixed(el[one], "/")[, 1L]
  name <- stringi::stri_sub(el[one], 1L, slash - 1L)
  id <- stringi::stri_trim_both(stringi::stri_sub(el[one], slash + 1L))
  at <- which(one)
  # elements of several entries (or none): each id with the text before it
  several <- which(!one)
  if (length(several)) {
    after <- paste0("\\s*", pattern, "(?![0-9A-Za-z])")
    ids <- stringi::stri_extract_all_regex(el[several], paste0("(?<=/)", after),
                                           omit_no_match = TRUE)
    k <- lengths(ids)
    pieces <- stringi::stri_split_regex(el[several], paste0("/", after))
    count <- lengths(pieces)
    text <- unlist(pieces, use.names = FALSE)[sequence(k, from = cumsum(count) - count + 1L)]
    name <- c(name, stringi::stri_replace_first_regex(text, "^.*[;/]", ""))
    id <- c(id, stringi::stri_trim_both(unlist(ids, use.names = FALSE)))
    at <- c(at, rep.int(several, k) + (sequence(k) - 1) / (k + 1)[rep.int(seq_along(k), k)])
  }
  # in the order of the field, ids of the pattern only (the name is trimmed
  # by name_keys())
  o <- order(at)
  ok <- stringi::stri_detect_regex(id[o], paste0("^", pattern, "$"))
  o <- o[ok]
  item <- item[floor(at[o])]
  list(item = item, order = sequence(tabulate(item)[unique(item)]), name = name[o],
       id = toupper(id[o]))
}

# The id of each author (`authors`: item and the keys of name_keys(), one
# element per author) from the entries of one field (named_id_entries(),
# with their keys):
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
  free_a <- rep(TRUE, na)
  free_e <- rep(TRUE, ne)
  first_e <- order(entries$item, entries$order)
  once <- function(x) !(duplicated(x) | duplicated(x, fromLast = TRUE))
  # an item and a key as one number
  span <- max(authors$k1, entries$k1, authors$k2, entries$k2, authors$k3, entries$k3) + 1
  for (k in c("k1", "k2", "k3")) {
    ra <- which(free_a)
    ka <- authors$item[ra] * span + authors[[k]][ra]
    keep <- once(ka)
    ra <- ra[keep]
    ka <- ka[keep]
    re <- first_e[free_e[first_e]]
    ke <- entries$item[re] * span + entries[[k]][re]
    keep <- if (k == "k1") !duplicated(ke) else once(ke)
    re <- re[keep]
    ke <- ke[keep]
    m <- match(ka, ke)
    hit <- !is.na(m)
    # initials pair only with given names that begin with them
    if (k != "k1") hit[hit] <- compatible_first(authors$first[ra[hit]], entries$first[re[m[hit]]])
    if (!any(hit)) next
    id[ra[hit]] <- entries$id[re[m[hit]]]
    free_a[ra[hit]] <- FALSE
    # the entries matched, and in the first pass the others of their name
    free_e[(entries$item * span + entries[[k]]) %in% ke[m[hit]]] <- FALSE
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
  # the authors of the items that list ids
  listed <- function(f) if (f %in% names(d)) !is.na(d[[f]]) else rep(FALSE, n)
  rows <- which(listed("OI") | listed("RI"))
  for (f in intersect(c("AF", "AU"), names(d))) {
    # AU only for the items without AF
    if (!length(rows)) break
    el <- split_field(d[[f]][rows], sep, f)
    item <- c(item, rows[el$item])
    pos <- c(pos, el$pos)
    name <- c(name, el$value)
    rows <- rows[tabulate(el$item, length(rows)) == 0L]
  }
  if (!length(item)) return(d)
  o <- order(item, pos)
  authors <- list(item = item[o], pos = pos[o], name = name[o])
  no_entries <- list(item = integer(0), order = integer(0), name = character(0),
                     id = character(0))
  oi <- if ("OI" %in% names(d)) named_id_entries(d$OI, orcid_pattern) else no_entries
  ri <- if ("RI" %in% names(d)) named_id_entries(d$RI, researcher_id_pattern) else no_entries
  # the keys of all names at once, so that equal keys are equal numbers
  part <- rep(1:3, c(length(o), length(oi$item), length(ri$item)))
  keys <- name_keys(c(authors$name, oi$name, ri$name))
  with_keys <- function(x, i) c(x, lapply(keys, `[`, part == i))
  authors <- with_keys(authors, 1L)
  orcid <- match_entry_ids(authors, with_keys(oi, 2L))
  rid <- match_entry_ids(authors, with_keys(ri, 3L))
  # the entries given to no author are counted, not dropped in silence
  taken <- function(e, got) paste(e$item, e$id) %in% paste(authors$item, got)[!is.na(got)]
  lost <- sum(!taken(oi, orcid)) + sum(!taken(ri, rid))
  if (lost)
    message(sprintf(paste0("researcher ids: %d of %d entries of RI and OI matched no author of ",
                           "their item unambiguously by name and are not in AU_ID"),
                    lost, length(oi$item) + length(ri$item)))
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
