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
#' OpenAlex's abstracts (given as the places of each word) and referenced
#' works, author ids of Dimensions and Lens, and LaTeX commands in BibTeX
#' other than protective braces and `\&`.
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
#'
#' @section Speed and memory:
#' Exports of \eqn{10^5}{10^5} works take a few seconds each when their
#' records are short (20 to 90 MB), and about 6 to 20 s as full records with
#' abstracts and cited references (250 MB to 1.1 GB: 28 to 57 MB/s on a
#' machine that read the short ones at 11 to 19 MB/s).
#' About a fifth of that time is R's garbage collection while the heap grows
#' to hold the millions of new strings. A session that reads large exports
#' can start R with the environment variable `R_GC_MEM_GROW=3` (see
#' [base::Memory]), which grows the heap faster: a Web of Science plain-text
#' export of 41.5 MB read 1.10 times faster (collection 0.35 s against
#' 0.62 s), Scopus RIS and CSV 1.09 and 1.10 times, with a peak of 527 MB
#' against 408 MB for the plain text (medians of 5 fresh processes).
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
  # the columns that readers read as numbers from their text
  numbers <- unique(unlist(lapply(pieces, attr, "number_columns"), use.names = FALSE))
  for (i in seq_along(pieces))
    if (!is.null(attr(pieces[[i]], "number_columns"))) attr(pieces[[i]], "number_columns") <- NULL
  # one piece (one file) as it is: binding would copy every column
  one <- length(pieces) == 1L && is.data.frame(pieces[[1L]]) &&
    !data.table::is.data.table(pieces[[1L]])
  d <- if (one) pieces[[1L]]
       else data.table::setDF(data.table::rbindlist(pieces, use.names = TRUE, fill = TRUE))
  # the columns, and the rows of columns, that the reader of a single file
  # found in normal form; rows are known by their places, so not once
  # duplicates are left out
  normal <- attr(d, "normal_columns")
  except <- attr(d, "normal_except")
  attr(d, "normal_columns") <- attr(d, "normal_except") <- NULL
  n_read <- nrow(d)
  d <- drop_duplicate_works(d)
  if (nrow(d) < n_read) except <- NULL
  d <- normalise_works(d, ";", notes, normal = normal, except = except, numbers = numbers)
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
                  wos_plain = read_wos_plain(dec),
                  wos_tab = read_csv_export(dec, "\t", wos_tab_fields, call = call),
                  wos_bib = read_bibtex(dec, "wos"),
                  scopus_bib = read_bibtex(dec, "scopus"),
                  scopus_ris = read_ris(dec),
                  scopus_csv = read_csv_export(dec, ",", scopus_csv_fields, call = call),
                  dimensions_csv = read_csv_export(dec, ",", dimensions_fields, call = call),
                  lens_csv = read_csv_export(dec, ",", lens_fields, call = call),
                  openalex_json = read_openalex_json(dec),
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
# may read the file itself, and `bytes` holds them).  An environment: `head` holds at least the
# first 20,000 characters (enough to tell the format), `text` the whole
# text, made from the bytes only when it is asked for.
decode_export <- function(file, call = parent.frame()) {
  size <- file.size(file)
  dec <- new.env(parent = emptyenv())
  dec$file <- file
  dec$note <- ""
  dec$plain <- TRUE
  # the byte-order mark is skipped while reading, not cut from a copy
  b <- as.integer(readBin(file, "raw", 3L))
  utf16 <- length(b) >= 2L && ((b[1] == 0xFF && b[2] == 0xFE) || (b[1] == 0xFE && b[2] == 0xFF))
  skip <- if (utf16) 2L else if (length(b) >= 3L && all(b == c(0xEF, 0xBB, 0xBF))) 3L else 0L
  con <- file(file, "rb")
  if (skip) readBin(con, "raw", skip)
  bytes <- readBin(con, "raw", size - skip)
  close(con)
  if (utf16) {
    enc <- if (b[1] == 0xFF) "UTF-16LE" else "UTF-16BE"
    txt <- iconv(list(bytes), enc, "UTF-8")
    if (is.na(txt)) stop_arg("path: \"", basename(file), "\" is no valid ", enc, " text",
                             call = call)
    dec$text <- dec$head <- txt
    dec$note <- paste0(" (", enc, ")")
    dec$plain <- FALSE
    return(dec)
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
  dec$bytes <- bytes
  delayedAssign("text", raw_utf8(bytes), assign.env = dec)
  # the first lines, up to a line end (which no character of UTF-8 holds)
  head <- NULL
  if (length(bytes) > 131072L) {
    ends <- which(bytes[seq_len(131072L)] == as.raw(10L))
    if (length(ends)) head <- raw_utf8(bytes[seq_len(ends[length(ends)])])
    if (!is.null(head) && nchar(head) < 20000L) head <- NULL
  }
  if (is.null(head)) dec$head <- dec$text else dec$head <- head
  dec
}

# Bytes known to be valid UTF-8 as a string marked so.
raw_utf8 <- function(bytes) {
  x <- rawToChar(bytes)
  Encoding(x) <- "UTF-8"
  x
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

# Items that occur in several pieces kept once: by UT, else by DOI.
drop_duplicate_works <- function(d) {
  if (!nrow(d)) return(d)
  n <- nrow(d)
  ut <- if ("UT" %in% names(d)) trim_where_needed(as.character(d$UT)) else rep(NA_character_, n)
  # the key of an item is its id, else its DOI; ids and DOIs never meet
  by_id <- !is.na(ut) & nzchar(ut)
  dup <- rep(FALSE, n)
  dup[by_id] <- duplicated(ut[by_id])
  # only the DOIs of the items without an id are keys
  rest <- which(!by_id)
  if (length(rest) && "DI" %in% names(d)) {
    doi <- tolower(trim_where_needed(as.character(d$DI[rest])))
    has <- !is.na(doi) & nzchar(doi)
    dup[rest[has]] <- duplicated(doi[has])
  }
  if (any(dup)) {
    message(sprintf("%d duplicate record%s left out (the same id, or DOI, in several pieces)",
                    sum(dup), if (sum(dup) == 1L) "" else "s"))
    d <- d[!dup, , drop = FALSE]
  }
  d
}
