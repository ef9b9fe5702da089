# OpenAlex: works as JSON (an API response or JSON lines) and openalexR tables.

# OpenAlex works: a page of the API (its "results"), an array of works or
# JSON lines.
read_openalex_json <- function(txt) {
  trimmed <- sub("^\\s+", "", txt)
  works <- if (startsWith(trimmed, "[")) jsonlite::parse_json(txt)
  else {
    lines <- text_lines(txt)
    lines <- lines[nzchar(trimws(lines))]
    one <- length(lines) == 1L || !startsWith(lines[2L], "{")
    if (one) {
      page <- jsonlite::parse_json(txt)
      if (!is.null(page$results)) page$results else list(page)
    } else {
      jsonlite::parse_json(paste0("[", paste(lines, collapse = ","), "]"))
    }
  }
  openalex_works(works)
}

# Short ids and DOIs: the part after the OpenAlex or DOI address.
short_id <- function(x) gsub("https?://(openalex\\.org|orcid\\.org|doi\\.org)/", "", x)

# One row per OpenAlex work (a list of parsed works).
openalex_works <- function(works) {
  s <- function(x) if (is.null(x) || !length(x)) NA_character_ else as.character(x[[1L]])
  pick <- function(f) vapply(works, function(w) s(f(w)), "")
  joined <- function(v) if (length(v)) paste(unique(v[!is.na(v)]), collapse = "; ") else NA_character_
  auth <- lapply(works, function(w) w$authorships %||% list())
  per_author <- function(f) vapply(auth, function(a) {
    v <- vapply(a, function(x) s(f(x)), "")
    if (length(v)) paste(ifelse(is.na(v), "", v), collapse = "; ") else NA_character_
  }, "")
  d <- data.frame(
    AU = per_author(function(a) a$author$display_name),
    AU_ID = short_id(per_author(function(a) a$author$id)),
    OI = short_id(per_author(function(a) a$author$orcid)),
    TI = pick(function(w) w$title %||% w$display_name),
    SO = pick(function(w) w$primary_location$source$display_name %||% w$host_venue$display_name),
    PY = pick(function(w) w$publication_year),
    TC = pick(function(w) w$cited_by_count),
    DT = pick(function(w) w$type),
    DI = short_id(pick(function(w) w$doi)),
    AU_UN = vapply(auth, function(a) joined(unlist(lapply(a, function(x)
      vapply(x$institutions %||% list(), function(i) s(i$display_name), "")))), ""),
    AU_CO = vapply(auth, function(a) joined(unlist(lapply(a, function(x)
      c(unlist(x$countries), vapply(x$institutions %||% list(), function(i) s(i$country_code), ""))))), ""),
    SC = pick(function(w) w$primary_topic$field$display_name),
    UT = short_id(pick(function(w) w$id)),
    stringsAsFactors = FALSE)
  d$AU[d$AU == ""] <- NA_character_
  d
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
  from_author <- function(field, unique_ = FALSE) vapply(authors, function(a) {
    if (!is.data.frame(a) || !(field %in% names(a)) || !nrow(a)) return(NA_character_)
    v <- as.character(a[[field]])
    if (unique_) v <- unique(v[!is.na(v)])
    paste(ifelse(is.na(v), "", v), collapse = "; ")
  }, "")
  data.frame(AU = from_author("au_display_name"), AU_ID = short_id(from_author("au_id")),
             OI = short_id(from_author("au_orcid")), TI = col("title", "display_name"),
             SO = col("so", "source_display_name"), PY = col("publication_year"),
             TC = col("cited_by_count"), DT = col("type"), DI = short_id(col("doi")),
             AU_UN = from_author("institution_display_name", TRUE),
             AU_CO = from_author("institution_country_code", TRUE),
             UT = short_id(col("id")), stringsAsFactors = FALSE)
}
