#' Read bibliographic exports into one table of works
#'
#' Reads the files that bibliographic databases export (Web of Science,
#' Scopus, OpenAlex, Dimensions, Lens) into one data frame with one row per
#' item and the column names that [impact()] knows, so that
#' `impact(read_works(files))` gives one row per author and
#' `impact(read_works(files), by = "SO")` one row per source.
#'
#' `path` may name several files and folders (exports come in pieces of a
#' few hundred to a few thousand records): every file of a folder with the
#' ending of an export (`.txt`, `.csv`, `.tsv`, `.tab`, `.bib`, `.ris`,
#' `.json`, `.jsonl`, `.ndjson`, `.rds`) is read, and an item that occurs in
#' several pieces is kept once, by the export's own identifier (`UT`: the
#' Web of Science accession number, the Scopus EID, the OpenAlex, Lens or
#' Dimensions id) or, where there is none, by its DOI (without case). The
#' format of each file is found from its content (a message says which) or
#' given by `format`. The text is read as UTF-8 (a byte-order mark is
#' dropped; UTF-16 is converted) or, when it is no valid UTF-8, as Latin-1
#' (Windows-1252), with a message.
#'
#' All text then goes through the cleaning that `impact()` applies to a data
#' frame: white space (line ends, tabs, no-break spaces) as single spaces and
#' none at the ends of values or elements, the placeholders of the exports
#' ("Anonymous" or "No author name available" in square brackets,
#' `"NOTREPORTED"`, ...) as missing values,
#' counts and years as numbers, and an empty Scopus citation count as 0.
#' A message says what was changed and how often. Multi-valued fields
#' (authors, affiliations, countries, categories, keywords) hold their
#' elements separated by `"; "`; single-valued fields (titles, sources) are
#' never split.
#'
#' @section Formats and their columns:
#' Every format gives the columns it has of `AU` (authors), `TI` (title),
#' `SO` (source), `PY` (year), `TC` (citations), `DT` (document type), `DI`
#' (DOI) and `UT` (the export's id); the others as listed. Affiliations give
#' `AU_UN` (the institution of each address: its part that names a
#' university, institute, hospital, college, centre, school, academy,
#' laboratory or company, else its first part) and `AU_CO` (its last part,
#' the country), both in capitals.
#' \describe{
#' \item{`"wos_plain"`, `"wos_tab"`}{Web of Science plain text (`FN`, `PT`,
#'   ..., `ER` lines) and tab-delimited: every tag is a column of that name
#'   (`AU`, `AF`, `TI`, `SO`, `PY`, `TC`, `Z9`, `DT`, `DI`, `UT`, `WC`, `SC`,
#'   `DE`, `ID`, `RI`, `OI`, `CR`, `AB`, ...); `C1` holds the addresses
#'   without their bracketed lists of authors, from which come `AU_UN` and
#'   `AU_CO`; `RI` and `OI` (ResearcherIDs and ORCID iDs) give `AU_ID` (see
#'   Author identifiers).}
#' \item{`"wos_bib"`}{Web of Science BibTeX: `author` (`AU`), `title`,
#'   `journal`, `year`, `Times-Cited` (`TC`), `Type` (`DT`), `doi`,
#'   `Unique-ID` (`UT`), `Affiliation` (`C1`), `Web-of-Science-Categories`
#'   (`WC`), `Research-Areas` (`SC`), `Keywords` (`DE`), `Keywords-Plus`
#'   (`ID`), `ORCID-Numbers` (`OI`), `ResearcherID-Numbers` (`RI`); `OI` and
#'   `RI` give `AU_ID`, matched to the names of `author`.}
#' \item{`"scopus_csv"`}{Scopus CSV: `Authors` (`AU`), `Author full names`
#'   (`AF` the names, `AU_ID` the ids in parentheses), `Author(s) ID`
#'   (`AU_ID` where there are no full names), `Title`, `Source title`,
#'   `Year`, `Cited by` (`TC`, empty as 0), `Document Type`, `DOI`,
#'   `Affiliations` (`C1`, `AU_UN`, `AU_CO`), `Author Keywords` (`DE`),
#'   `Index Keywords` (`ID`), `Abstract` (`AB`), `Publisher` (`PU`), `ISSN`
#'   (`SN`), `Language of Original Document` (`LA`), `EID` (`UT`).}
#' \item{`"scopus_bib"`}{Scopus BibTeX: `author`, `title`, `journal`, `year`,
#'   `note` (`TC` from its "Cited by: n", else 0), `document_type`, `doi`,
#'   `affiliations` (`C1`, `AU_UN`, `AU_CO`), `author_keywords` (`DE`),
#'   `keywords` (`ID`), `url` (`UT` from its `eid=`).}
#' \item{`"scopus_ris"`}{Scopus RIS: `AU`, `TI`, `T2` (`SO`), `PY`, `N1`
#'   (`TC` from its "Cited By: n", else 0), `M3` (`DT`), `DO` (`DI`), `AD`
#'   (`C1`, `AU_UN`, `AU_CO`), `KW` (`DE`), `AB`, `UR` (`UT` from its
#'   `eid=`).}
#' \item{`"openalex_json"`}{OpenAlex works as an API response (the
#'   `results` of a page), an array of works or JSON lines: `id` (`UT`),
#'   `doi`, `title`, `publication_year`, `cited_by_count`, `type`,
#'   `primary_location.source.display_name` (`SO`), and of the
#'   `authorships`: `author.display_name` (`AU`), `author.id` (`AU_ID`),
#'   `author.orcid` (`OI`), the institutions' `display_name` (`AU_UN`) and
#'   `country_code` (`AU_CO`); `primary_topic.field.display_name` (`SC`).}
#' \item{`"openalex_table"`}{an OpenAlex works table in R (a data frame, or
#'   an `.rds` file of one) with a list-column `author` of data frames
#'   (`au_id`, `au_display_name`, `au_orcid`, `institution_display_name`,
#'   `institution_country_code`) and the columns `id`, `display_name` or
#'   `title`, `so`, `publication_year`, `cited_by_count`, `type`, `doi`.}
#' \item{`"dimensions_csv"`}{Dimensions CSV (with or without its note line
#'   above the header): `Publication ID` (`UT`), `DOI`, `Title`,
#'   `Source title`, `PubYear`, `Times cited` (`TC`), `Publication Type`
#'   (`DT`), `Authors`, `Research Organizations - standardized` (`AU_UN`),
#'   `Country of Research organization` (`AU_CO`), `Fields of Research
#'   (ANZSRC 2020)` (`SC`). No `AU_ID`: the layout read here has no
#'   identifier per author.}
#' \item{`"lens_csv"`}{Lens CSV: `Lens ID` (`UT`), `Title`, `Source Title`,
#'   `Publication Year`, `Citing Works Count` (`TC`), `Publication Type`
#'   (`DT`), `Author/s` (`AU`), `DOI`, `Fields of Study` (`SC`), `Keywords`
#'   (`DE`). No `AU_ID`: the layout read here has no identifier per
#'   author.}
#' }
#' The other columns of the CSV formats follow with their own names. Not
#' read: the cited references as a table of their own (`CR` stays text),
#' author ids of Dimensions and Lens, and LaTeX commands in BibTeX other
#' than protective braces and `\&`.
#'
#' @section Author identifiers:
#' The author fields `AU`, `AF`, `AU_ID` (and, for OpenAlex, `OI`) hold one
#' element per author, in the same order: their k-th elements name the k-th
#' author of the item. An author without a name (a placeholder such as
#' "Anonymous" in square brackets) or without an id keeps an empty place
#' (`"; Doe A."`, `"57001; ; 57003"`), so that the elements of the other
#' fields stay beside the right person; trailing empty places are not
#' written. `impact(M, by = "AU_ID")` counts every author with an id, named
#' by the name the export gives most often for that id.
#'
#' Web of Science lists the ids apart from the authors, as `"Surname,
#' Given/id"` entries (`RI`: ResearcherIDs such as `A-1234-2010`; `OI`: ORCID
#' iDs such as `0000-0002-1825-0097`). Each entry is matched to an author of
#' the same item (`AF`, else `AU`) by name, compared without case, accents
#' and punctuation: first by surname and given names, then by surname and
#' initials, then by surname and first initial (with given names that agree:
#' `John` with `J`, not with `Jane`). Only pairs that are unambiguous in the
#' item are taken: two authors of one name with two ids get none, and an
#' author's second ResearcherID is not given to another author. `AU_ID` is
#' the author's ORCID iD where it has one, since that id is the same in every
#' database; else the ResearcherID, replaced by the ORCID iD it stands beside
#' for the same person in another item of the table. An author whose name no
#' entry matches has an empty place.
#' @param path the paths of files or folders; or a data frame, an OpenAlex
#'   works table.
#' @param format `NULL` (found from the content of each file) or one of
#'   `"wos_plain"`, `"wos_tab"`, `"wos_bib"`, `"scopus_csv"`,
#'   `"scopus_bib"`, `"scopus_ris"`, `"openalex_json"`, `"openalex_table"`,
#'   `"dimensions_csv"`, `"lens_csv"`, for every file.
#' @param types `NULL` (all items) or the document types to keep, as the
#'   export writes them, matched without case (see [impact()]).
#' @return A data frame, one row per item.
#' @family impact tables
#' @examples
#' f <- system.file("extdata", "scopus_export.csv", package = "ZARVO")
#' M <- read_works(f)
#' head(M[, c("AU", "PY", "SO", "TC", "DT")])
#' head(impact(M, indices = c("items", "citations", "h")))
#' head(impact(M, by = "AU_ID", indices = c("items", "h")))
#' @export
read_works <- function(path, format = NULL, types = NULL) {
  if (!is.null(format)) format <- check_choice(format, names(work_formats), "format")
  notes <- new_notes()
  if (is.data.frame(path)) {
    pieces <- list(read_openalex_table(path))
    formats <- "openalex_table"
  } else {
    if (!is.character(path) || !length(path) || anyNA(path))
      stop_arg("path must be the paths of files or folders of exports (a character vector)")
    files <- export_files(path)
    pieces <- vector("list", length(files))
    formats <- character(length(files))
    for (i in seq_along(files)) {
      r <- read_export(files[i], format, notes)
      pieces[[i]] <- r$works
      formats[i] <- r$format
    }
  }
  d <- data.table::setDF(data.table::rbindlist(pieces, use.names = TRUE, fill = TRUE))
  n_read <- nrow(d)
  d <- drop_duplicate_works(d)
  d <- normalise_works(d, ";", notes)
  keep <- keep_types(d, types, notes)
  if (!all(keep)) d <- d[keep, , drop = FALSE]
  row.names(d) <- NULL
  fmt <- table(factor(work_formats[formats], unique(work_formats[formats])))
  message(sprintf("read %d file%s (%s): %d records, %d item%s", length(formats),
                  if (length(formats) == 1L) "" else "s",
                  paste0(names(fmt), ifelse(fmt > 1L, paste0(" x", fmt), ""), collapse = ", "),
                  n_read, nrow(d), if (nrow(d) == 1L) "" else "s"))
  say_notes(notes)
  d
}

# The formats read_works() knows, with their names in messages.
work_formats <- c(wos_plain = "Web of Science plain text",
                  wos_tab = "Web of Science tab-delimited",
                  wos_bib = "Web of Science BibTeX", scopus_csv = "Scopus CSV",
                  scopus_bib = "Scopus BibTeX", scopus_ris = "Scopus RIS",
                  openalex_json = "OpenAlex JSON", openalex_table = "OpenAlex works table",
                  dimensions_csv = "Dimensions CSV", lens_csv = "Lens CSV")

export_endings <- "\\.(txt|csv|tsv|tab|bib|ris|json|jsonl|ndjson|rds)$"

# The files named by `path`: files as they are, folders by their exports.
export_files <- function(path, call = parent.frame()) {
  files <- unlist(lapply(path, function(p) {
    if (dir.exists(p))
      return(sort(list.files(p, pattern = export_endings, full.names = TRUE,
                             ignore.case = TRUE)))
    if (!file.exists(p))
      stop_arg("path names \"", p, "\", which does not exist", call = call)
    p
  }), use.names = FALSE)
  if (!length(files))
    stop_arg("path names no export: the folders hold no file ending in .txt, .csv, .tsv, ",
             ".bib, .ris, .json, .jsonl or .rds", call = call)
  files
}

# One file: its text decoded, its format found, its records parsed.
read_export <- function(file, format = NULL, notes = NULL, call = parent.frame()) {
  if (grepl("\\.rds$", file, ignore.case = TRUE)) {
    return(list(works = read_openalex_table(readRDS(file), call = call), format = "openalex_table"))
  }
  dec <- decode_export(file, call = call)
  fmt <- format %||% guess_format(dec$head, file, call = call)
  if (is.null(format))
    message(sprintf("%s: %s%s", basename(file), work_formats[[fmt]], dec$note))
  else if (nzchar(dec$note))
    message(sprintf("%s:%s", basename(file), dec$note))
  works <- switch(fmt,
                  wos_plain = read_wos_plain(dec$text),
                  wos_tab = read_csv_export(dec, "\t", wos_tab_fields, call = call),
                  wos_bib = read_bibtex(dec$text, "wos"),
                  scopus_bib = read_bibtex(dec$text, "scopus"),
                  scopus_ris = read_ris(dec$text),
                  scopus_csv = read_csv_export(dec, ",", scopus_csv_fields, call = call),
                  dimensions_csv = read_csv_export(dec, ",", dimensions_fields, call = call),
                  lens_csv = read_csv_export(dec, ",", lens_fields, call = call),
                  openalex_json = read_openalex_json(dec$text),
                  openalex_table = stop_arg("format \"openalex_table\" is for data frames ",
                                            "and .rds files of them", call = call))
  if (startsWith(fmt, "wos")) works <- wos_author_ids(works)
  # Scopus leaves the count of an uncited item empty
  if (startsWith(fmt, "scopus") && "TC" %in% names(works))
    works$TC <- clean_number(works$TC, "TC", "citations", notes, blank_zero = TRUE, call = call)
  list(works = works, format = fmt)
}

# The text of a file as one UTF-8 string: a byte-order mark dropped, UTF-16
# converted, text that is not valid UTF-8 read as Windows-1252 (Latin-1).
# `plain` says the bytes were UTF-8 as they are (so that readers of files
# may read the file itself).  An environment: `head` holds at least the
# first 20,000 characters (enough to tell the format), `text` the whole
# text, made from the bytes only when it is asked for.
decode_export <- function(file, call = parent.frame()) {
  size <- file.size(file)
  bytes <- readBin(file, "raw", size)
  dec <- new.env(parent = emptyenv())
  dec$file <- file
  dec$note <- ""
  dec$plain <- TRUE
  b <- as.integer(bytes[seq_len(min(3L, length(bytes)))])
  if (length(b) >= 2L && ((b[1] == 0xFF && b[2] == 0xFE) || (b[1] == 0xFE && b[2] == 0xFF))) {
    enc <- if (b[1] == 0xFF) "UTF-16LE" else "UTF-16BE"
    txt <- iconv(list(bytes[-(1:2)]), enc, "UTF-8")
    if (is.na(txt)) stop_arg("path: \"", basename(file), "\" is no valid ", enc, " text",
                             call = call)
    dec$text <- dec$head <- txt
    dec$note <- paste0(" (", enc, ")")
    dec$plain <- FALSE
    return(dec)
  }
  if (length(b) >= 3L && all(b == c(0xEF, 0xBB, 0xBF))) {
    bytes <- bytes[-(1:3)]
  }
  if (length(grepRaw(as.raw(0L), bytes, fixed = TRUE)))
    stop_arg("path: \"", basename(file), "\" holds NUL bytes: it is no text export", call = call)
  if (!stringi::stri_enc_isutf8(bytes)) {
    txt <- rawToChar(bytes)
    conv <- iconv(txt, "CP1252", "UTF-8")
    txt <- if (is.na(conv)) iconv(txt, "latin1", "UTF-8") else conv
    Encoding(txt) <- "UTF-8"
    dec$text <- dec$head <- txt
    dec$note <- " (not UTF-8: read as Latin-1)"
    dec$plain <- FALSE
    return(dec)
  }
  utf8 <- function(x) {
    x <- rawToChar(x)
    Encoding(x) <- "UTF-8"
    x
  }
  delayedAssign("text", utf8(bytes), assign.env = dec)
  # the first lines, up to a line end (which no character of UTF-8 holds)
  head <- NULL
  if (length(bytes) > 131072L) {
    ends <- which(bytes[seq_len(131072L)] == as.raw(10L))
    if (length(ends)) head <- utf8(bytes[seq_len(ends[length(ends)])])
    if (!is.null(head) && nchar(head) < 20000L) head <- NULL
  }
  if (is.null(head)) dec$head <- dec$text else dec$head <- head
  dec
}

# The format of an export from its first lines.
guess_format <- function(txt, file, call = parent.frame()) {
  head <- substr(txt, 1L, 20000L)
  lines <- strsplit(head, "\r?\n")[[1L]]
  lines <- lines[nzchar(trimws(lines))]
  first <- if (length(lines)) lines[1L] else ""
  trimmed <- sub("^\\s+", "", head)
  if (grepl("^(FN |VR |PT [A-Z])", first)) return("wos_plain")
  if (grepl("^PT\t", first)) return("wos_tab")
  if (any(grepl("^TY  - ", lines[seq_len(min(5L, length(lines)))]))) return("scopus_ris")
  if (any(grepl("^\\s*@[A-Za-z]+\\s*\\{", lines[seq_len(min(20L, length(lines)))])))
    return(if (grepl("Unique-ID\\s*=\\s*\\{WOS:|Web-of-Science", head, ignore.case = TRUE))
             "wos_bib" else "scopus_bib")
  if (startsWith(trimmed, "{") || startsWith(trimmed, "[")) return("openalex_json")
  if (grepl("^\"?About the data", first) ||
      grepl("Publication ID", first, fixed = TRUE) && grepl("PubYear", head, fixed = TRUE))
    return("dimensions_csv")
  if (grepl("Lens ID", first, fixed = TRUE)) return("lens_csv")
  if (grepl("\"?EID\"?", first) || grepl("Author(s) ID", first, fixed = TRUE) ||
      grepl("Source title", first, fixed = TRUE) && grepl("Cited by", first, fixed = TRUE))
    return("scopus_csv")
  stop_arg("format: cannot tell the format of \"", basename(file), "\" from its content; ",
           "give format = one of ", quoted(names(work_formats)), call = call)
}

# Tags of the works table, by column of each CSV layout.
scopus_csv_fields <- c(AU = "Authors", TI = "Title", SO = "Source title", PY = "Year",
                       TC = "Cited by", DT = "Document Type", DI = "DOI", C1 = "Affiliations",
                       DE = "Author Keywords", ID = "Index Keywords", AB = "Abstract",
                       PU = "Publisher", SN = "ISSN", LA = "Language of Original Document",
                       UT = "EID")
dimensions_fields <- c(UT = "Publication ID", DI = "DOI", TI = "Title", SO = "Source title",
                       PY = "PubYear", TC = "Times cited", DT = "Publication Type",
                       AU = "Authors", AU_UN = "Research Organizations - standardized",
                       AU_CO = "Country of Research organization",
                       SC = "Fields of Research (ANZSRC 2020)", AB = "Abstract")
lens_fields <- c(UT = "Lens ID", TI = "Title", SO = "Source Title", PY = "Publication Year",
                 TC = "Citing Works Count", DT = "Publication Type", AU = "Author/s",
                 DI = "DOI", SC = "Fields of Study", DE = "Keywords", AB = "Abstract")
wos_tab_fields <- character(0)

# A CSV or tab-delimited export: every field as text, the known columns
# renamed to their tags, the others kept with their names.
read_csv_export <- function(dec, sep, fields, call = parent.frame()) {
  lines <- strsplit(substr(dec$head, 1L, 4000L), "\r?\n")[[1L]]
  skip <- if (length(lines) && grepl("^\"?About the data", lines[1L])) 1L else 0L
  args <- list(sep = sep, colClasses = "character", na.strings = "", fill = TRUE,
               check.names = FALSE, strip.white = FALSE, encoding = "UTF-8",
               skip = skip, showProgress = FALSE, data.table = FALSE,
               quote = if (sep == "\t") "" else "\"")
  d <- if (dec$plain) do.call(data.table::fread, c(list(file = dec$file), args))
       else do.call(data.table::fread, c(list(text = dec$text), args))
  # the empty column after a trailing separator
  d <- d[!(names(d) == "" | grepl("^V[0-9]+$", names(d)) & vapply(d, function(v) all(is.na(v)), TRUE))]
  names(d) <- sub("^\ufeff", "", names(d))
  if (sep != "\t") {
    # a quote in a quoted field is written twice; fread keeps both
    for (j in seq_along(d)) {
      q <- which(stringi::stri_detect_fixed(d[[j]], "\"\""))
      if (length(q)) d[[j]][q] <- stringi::stri_replace_all_fixed(d[[j]][q], "\"\"", "\"")
    }
  }
  if (identical(fields, scopus_csv_fields)) d <- scopus_csv_works(d, call = call)
  have <- fields[fields %in% names(d)]
  out <- d[have]
  names(out) <- names(have)
  rest <- d[setdiff(names(d), c(have, names(out)))]
  out <- cbind(out, rest)
  if (identical(fields, wos_tab_fields)) out <- address_fields(wos_addresses(out))
  else if ("C1" %in% names(out)) out <- address_fields(out)
  out
}

# Scopus CSV: the ids and full names of the authors.
scopus_csv_works <- function(d, call = parent.frame()) {
  if (!any(c("Author full names", "Author(s) ID") %in% names(d))) return(d)
  ids <- scopus_author_ids(d[intersect(names(d), c("Author full names", "Author(s) ID"))],
                           ";", call = call)
  d$AF <- ids$AF
  d$AU_ID <- ids$AU_ID
  d
}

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
  el <- split_field(d$C1, ";", "C1")
  parts <- stringi::stri_split_fixed(el$value, ",")
  len <- lengths(parts)
  raw <- unlist(parts, use.names = FALSE)
  last <- cumsum(len)
  first <- last - len + 1L
  # the first part that names an institution, else the first part: the
  # part that holds the first match in the whole address, found from where
  # the parts begin in the addresses laid end to end
  at <- first
  hit <- stringi::stri_locate_first_regex(el$value, institution_words,
                                          case_insensitive = TRUE)[, 1L]
  found <- which(!is.na(hit))
  if (length(found)) {
    base <- cumsum(stringi::stri_length(el$value) + 1L) - stringi::stri_length(el$value) - 1L
    begins <- cumsum(stringi::stri_length(raw) + 1L) - stringi::stri_length(raw)
    at[found] <- findInterval(base[found] + hit[found], begins)
  }
  inst <- stringi::stri_trim_both(raw[at])
  part <- stringi::stri_trim_both(raw[last])
  country <- sub("\\.$", "", part)
  # "CA 94305 USA", "Peoples R China": US addresses end in a state and zip code
  country[grepl("\\bUSA$", country)] <- "USA"
  n <- nrow(d)
  if (!("AU_UN" %in% names(d))) d$AU_UN <- join_elements(toupper(inst), el$item, n)
  if (!("AU_CO" %in% names(d))) d$AU_CO <- join_elements(toupper(country), el$item, n)
  d
}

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

# Items that occur in several pieces kept once: by UT, else by DOI.
drop_duplicate_works <- function(d) {
  if (!nrow(d)) return(d)
  n <- nrow(d)
  ut <- if ("UT" %in% names(d)) trim_where_needed(as.character(d$UT)) else rep(NA_character_, n)
  doi <- if ("DI" %in% names(d)) tolower(trim_where_needed(as.character(d$DI))) else rep(NA_character_, n)
  # the key of an item is its id, else its DOI; ids and DOIs never meet
  by_id <- !is.na(ut) & nzchar(ut)
  by_doi <- !by_id & !is.na(doi) & nzchar(doi)
  dup <- rep(FALSE, n)
  dup[by_id] <- duplicated(ut[by_id])
  dup[by_doi] <- duplicated(doi[by_doi])
  if (any(dup)) {
    message(sprintf("%d duplicate record%s left out (the same id, or DOI, in several pieces)",
                    sum(dup), if (sum(dup) == 1L) "" else "s"))
    d <- d[!dup, , drop = FALSE]
  }
  d
}
