# OpenAlex: works as JSON (an API response or JSON lines) and openalexR tables.
#
# Both are read by whole-column operations: the values of one field are
# taken from every work (or authorship, or institution) at once, the
# nested lists flattened once with their lengths kept, so that the
# elements of each work can be joined again by their work's index.

# OpenAlex works: a page of the API (its "results"), an array of works or
# JSON lines; `x` is the text, or the decoded file (decode_export()).  JSON
# lines are parsed a block of lines at a time: the parsed lists of a block
# are short-lived, which keeps the garbage collector's work small on large
# files.
read_openalex_json <- function(x, block = 2500L) {
  if (is.environment(x)) {
    if (!is.null(x$bytes)) {
      d <- openalex_json_lines(x$bytes, block)
      if (!is.null(d)) return(d)
    }
    x <- x$text
  }
  first <- stringi::stri_extract_first_regex(x, "[^ \t\n\r\f\v]")
  if (identical(first, "[")) return(openalex_works(jsonlite::parse_json(drop_inverted_index(x))))
  lines <- text_lines(x)
  # the blank lines, as trimws() sees them
  lines <- lines[stringi::stri_detect_regex(lines, "[^ \t\r\n]")]
  # one document, unless each line is a whole work of its own
  one <- length(lines) == 1L || !startsWith(lines[2L], "{") || !jsonlite::validate(lines[1L])
  if (one) {
    page <- jsonlite::parse_json(drop_inverted_index(x))
    return(openalex_works(if (!is.null(page$results)) page$results else list(page)))
  }
  blocks <- split(seq_along(lines), (seq_along(lines) - 1L) %/% block)
  works_of_blocks(length(blocks), function(b)
    paste0("[", paste(lines[blocks[[b]]], collapse = ","), "]"),
    grepl(abstract_member, lines[1L], fixed = TRUE))
}

# The works of blocks 1..k, block b parsed from the JSON array text_of(b);
# with `abstracts` (the first work names the member of the abstract), each
# block's abstracts dropped first.  The works of one export have the same
# members, so where the first has no abstract the others are taken to have
# none, and their text is parsed as it is, without a search through it.
works_of_blocks <- function(k, text_of, abstracts = TRUE)
  data.table::setDF(data.table::rbindlist(lapply(seq_len(k), function(b) {
    txt <- text_of(b)
    openalex_works(jsonlite::parse_json(if (abstracts) drop_inverted_index(txt) else txt))
  })))

abstract_member <- "\"abstract_inverted_index\""

# OpenAlex gives a work's abstract as an object of its words, each with the
# places where it occurs: most of the bytes of a full work, and no column of
# the table.  Parsing it would make a list of every word, so in a valid
# document each such object is replaced by null first (an invalid one is
# left to the parser and its error).  In a valid document the pattern
# matches only the value of a member whose name ends in that word (a
# member's name is the one string followed by a colon), and only an object
# of string keys and arrays of integers, which it takes whole.  Text where
# the member is never an object is parsed as it is.
drop_inverted_index <- function(txt) {
  if (!grepl(paste0(abstract_member, "\\s*:\\s*\\{"), txt, perl = TRUE, useBytes = TRUE) ||
      !jsonlite::validate(txt))
    return(txt)
  stringi::stri_replace_all_regex(txt, paste0(
    abstract_member, "\\s*:\\s*\\{(?:\\s*\"[^\"\\\\]*(?:\\\\.[^\"\\\\]*)*\"",
    "\\s*:\\s*\\[[0-9,\\s]*\\]\\s*,?)*\\s*\\}"), paste0(abstract_member, ":null"))
}

# JSON lines read from the bytes of a UTF-8 file, without making the whole
# text: each block of lines becomes one array, its line ends turned into
# commas.  NULL unless every line starts a work (no blank or indented
# lines, no line ends other than LF and CR LF), the first line is one whole
# work, and there are two lines or more; the text is then read as text.
openalex_json_lines <- function(bytes, block) {
  m <- length(bytes)
  if (m < 2L || bytes[1L] != as.raw(0x7BL)) return(NULL)
  nl <- grepRaw(as.raw(10L), bytes, fixed = TRUE, all = TRUE)
  cr <- grepRaw(as.raw(13L), bytes, fixed = TRUE, all = TRUE)
  if (length(cr) && any(cr == m | bytes[pmin(cr + 1L, m)] != as.raw(10L))) return(NULL)
  # the other line ends that a reader of lines would cut at
  if (holds_bytes(bytes, c("0b", "0c", "c285", "e280a8", "e280a9"))) return(NULL)
  starts <- c(1L, nl + 1L)
  ends <- c(nl - 1L, m)
  if (starts[length(starts)] > m) {
    starts <- starts[-length(starts)]
    ends <- ends[-length(ends)]
  }
  k <- length(starts)
  if (k < 2L || any(bytes[starts] != as.raw(0x7BL))) return(NULL)
  first_work <- raw_utf8(bytes[starts[1L]:ends[1L]])
  if (!jsonlite::validate(first_work)) return(NULL)
  # the lines from..to as one array
  text <- function(from, to) {
    seg <- bytes[from:to]
    seg[nl[nl >= from & nl < to] - (from - 1L)] <- as.raw(0x2CL)
    raw_utf8(c(as.raw(0x5BL), seg, as.raw(0x5DL)))
  }
  first <- seq.int(1L, k, by = block)
  last <- pmin(first + block - 1L, k)
  works_of_blocks(length(first), function(b) text(starts[first[b]], ends[last[b]]),
                  grepl(abstract_member, first_work, fixed = TRUE, useBytes = TRUE))
}

# Short ids and DOIs: the part after the OpenAlex or DOI address.
short_id <- function(x) gsub("https?://(openalex\\.org|orcid\\.org|doi\\.org)/", "", x, perl = TRUE)

# The members `fields` of each of a list of parsed JSON objects: a list
# with one list per field, NULL where an object has no such member or is
# null itself.  Objects that all have the same members in the same order
# (as the works, authorships and institutions of one export have) are
# flattened once and their members taken by position; others are looked
# up one by one.
members <- function(x, fields) {
  n <- length(x)
  k <- lengths(x)
  full <- which(k > 0L)
  ref <- if (length(full)) names(x[[full[1L]]])
  # the members of all objects in one list, named by their keys
  flat <- unlist(x[full], recursive = FALSE)
  same <- !is.null(ref) && all(k[full] == length(ref)) && is.list(flat) &&
    length(flat) == length(full) * length(ref) && all(names(flat) == rep.int(ref, length(full)))
  if (!same && length(full))
    return(stats::setNames(lapply(fields, function(f) lapply(x, `[[`, f)), fields))
  stats::setNames(lapply(fields, function(f) {
    out <- vector("list", n)
    j <- match(f, ref)
    if (!is.na(j)) out[full] <- flat[seq.int(j, by = length(ref), length.out = length(full))]
    out
  }), fields)
}

# The values of a list of vectors as one character vector, in order, each
# vector converted as as.character() converts it alone: vectors of one type
# are converted together, others (lists, classed vectors) one by one.
flat_text <- function(v) {
  n <- lengths(v)
  out <- character(sum(n))
  if (!length(out)) return(out)
  type <- vapply(v, typeof, "")
  type[vapply(v, is.object, NA) | type == "list"] <- ""
  owner <- rep.int(seq_along(v), n)
  for (t in unique(type[n > 0L])) {
    i <- type == t
    out[i[owner]] <- if (nzchar(t)) as.character(unlist(v[i], use.names = FALSE))
                     else unlist(lapply(v[i], as.character), use.names = FALSE)
  }
  out
}

# One text per JSON value: NA for null or an empty array, else its first
# element as text (as as.character() gives it).  Values that are all
# single scalars are flattened at once: where one is text, unlist() turns
# the others into text as as.character() does.
first_text <- function(v) {
  out <- rep(NA_character_, length(v))
  n <- lengths(v)
  if (all(n <= 1L)) {
    one <- n == 1L
    u <- unlist(v[one], use.names = FALSE)
    if (length(u) == sum(one) && (is.character(u) || length(unique(vapply(v[one], typeof, ""))) == 1L)) {
      out[one] <- as.character(u)
      return(out)
    }
  }
  simple <- n == 1L & vapply(v, is.atomic, NA)
  out[simple] <- flat_text(v[simple])
  other <- which(n > 0L & !simple)
  if (length(other)) out[other] <- vapply(v[other], function(x) as.character(x[[1L]]), "")
  out
}

# Elements joined per work, a missing one as an empty place: NA for a work
# that has none.
join_places_of <- function(value, work, n) {
  value[is.na(value)] <- ""
  join_elements(value, work, n)
}

# The distinct non-missing elements of each work joined: NA for a work
# that has none at all, "" for one whose elements are all missing.
join_distinct <- function(value, work, n) {
  any_ <- tabulate(work, nbins = n) > 0L
  ok <- !is.na(value)
  value <- value[ok]
  work <- work[ok]
  # an item and a value as one number: the item's place times the count
  # of values, plus the value's first place
  m <- length(value)
  keep <- if (as.double(m) * (n + 1) < 2^52) !duplicated((work - 1) * as.double(m) + match(value, value))
          else !duplicated(data.table::data.table(work, value))
  out <- join_elements(value[keep], work[keep], n)
  out[any_ & is.na(out)] <- ""
  out
}

# One row per OpenAlex work (a list of parsed works).
openalex_works <- function(works) {
  n <- length(works)
  w <- members(works, c("id", "doi", "title", "display_name", "publication_year",
                        "cited_by_count", "type", "primary_location", "host_venue",
                        "authorships", "primary_topic"))
  # a value taken from `alt` where the first is null
  or_else <- function(v, alt) {
    none <- which(vapply(v, is.null, NA))
    if (length(none)) v[none] <- alt[none]
    v
  }
  title <- or_else(w$title, w$display_name)
  source <- members(members(w$primary_location, "source")[[1L]], "display_name")[[1L]]
  source <- or_else(source, members(w$host_venue, "display_name")[[1L]])
  field <- members(members(w$primary_topic, "field")[[1L]], "display_name")[[1L]]
  # the authorships of all works, then their institutions and countries
  a_work <- rep.int(seq_len(n), lengths(w$authorships))
  auth <- members(unlist(w$authorships, recursive = FALSE, use.names = FALSE),
                  c("author", "institutions", "countries"))
  n_auth <- length(a_work)
  author <- members(auth$author, c("display_name", "id", "orcid"))
  i_auth <- rep.int(seq_len(n_auth), lengths(auth$institutions))
  inst <- members(unlist(auth$institutions, recursive = FALSE, use.names = FALSE),
                  c("display_name", "country_code"))
  countries <- auth$countries
  listed <- unlist(countries, recursive = FALSE, use.names = FALSE)
  flat <- unlist(listed, use.names = FALSE)
  if (!length(listed)) {
    listed <- character(0)
  } else if (is.character(flat) && length(flat) == length(listed) && all(lengths(listed) == 1L)) {
    listed <- flat
  } else {
    countries <- lapply(countries, unlist, use.names = FALSE)
    listed <- flat_text(countries)
  }
  c_auth <- rep.int(seq_len(n_auth), lengths(countries))
  # per author: the countries listed, then those of the institutions
  code <- c(listed, first_text(inst$country_code))
  code_auth <- c(c_auth, i_auth)
  code_order <- order(code_auth, rep(1:2, c(length(c_auth), length(i_auth))), method = "radix")
  au <- join_places_of(first_text(author$display_name), a_work, n)
  au[au == ""] <- NA_character_
  data.frame(
    AU = au,
    AU_ID = short_id(join_places_of(first_text(author$id), a_work, n)),
    OI = short_id(join_places_of(first_text(author$orcid), a_work, n)),
    TI = first_text(title),
    SO = first_text(source),
    PY = first_text(w$publication_year),
    TC = first_text(w$cited_by_count),
    DT = first_text(w$type),
    DI = short_id(first_text(w$doi)),
    AU_UN = join_distinct(first_text(inst$display_name), a_work[i_auth], n),
    AU_CO = join_distinct(code[code_order], a_work[code_auth[code_order]], n),
    SC = first_text(field),
    UT = short_id(first_text(w$id)),
    stringsAsFactors = FALSE)
}

# An OpenAlex works table in R: the authors, their ids, institutions and
# countries from the data frames of its list-column `author`.
read_openalex_table <- function(x, call = parent.frame()) {
  if (!is.data.frame(x))
    stop_arg("path must be the paths of files or folders, or an OpenAlex works table ",
             "(a data frame with a list-column author)", call = call)
  n <- nrow(x)
  col <- function(...) {
    for (t in c(...)) if (t %in% names(x)) return(as.character(x[[t]]))
    rep(NA_character_, n)
  }
  authors <- if ("author" %in% names(x)) x$author else vector("list", n)
  authors[!vapply(authors, is.data.frame, NA)] <- list(NULL)
  # the column `field` of every work's authors, one element per author
  from_author <- function(field, distinct = FALSE) {
    v <- lapply(authors, .subset2, field)
    work <- rep.int(seq_len(n), lengths(v))
    if (distinct) join_distinct(flat_text(v), work, n) else join_places_of(flat_text(v), work, n)
  }
  data.frame(AU = from_author("au_display_name"), AU_ID = short_id(from_author("au_id")),
             OI = short_id(from_author("au_orcid")), TI = col("title", "display_name"),
             SO = col("so", "source_display_name"), PY = col("publication_year"),
             TC = col("cited_by_count"), DT = col("type"), DI = short_id(col("doi")),
             AU_UN = from_author("institution_display_name", TRUE),
             AU_CO = from_author("institution_country_code", TRUE),
             UT = short_id(col("id")), stringsAsFactors = FALSE)
}
