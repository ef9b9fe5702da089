# The column layouts of the CSV and tab-delimited exports, read with fread().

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
  # every layout has a header; fread would take it for data when no column
  # holds numbers.  Two threads at most: the fields are all read as text,
  # and R's strings are made on one thread whatever the number; more
  # threads parse ahead of it to no gain, and in a fresh session the read
  # then spent more in garbage collection (18 MB of Lens CSV: 1.1 s against
  # 1.25-1.3 s with seven threads).
  args <- list(sep = sep, header = TRUE, colClasses = "character", na.strings = "", fill = TRUE,
               check.names = FALSE, strip.white = FALSE, encoding = "UTF-8",
               skip = skip, showProgress = FALSE, data.table = FALSE,
               quote = if (sep == "\t") "" else "\"",
               nThread = min(2L, data.table::getDTthreads()))
  d <- if (dec$plain) do.call(data.table::fread, c(list(file = dec$file), args))
       else do.call(data.table::fread, c(list(text = dec$text), args))
  # the empty column after a trailing separator
  drop <- names(d) == ""
  auto <- which(grepl("^V[0-9]+$", names(d)))
  drop[auto] <- vapply(d[auto], function(v) all(is.na(v)), TRUE)
  if (any(drop)) d <- d[!drop]
  names(d) <- sub("^\ufeff", "", names(d))
  # a quote in a quoted field is written twice; fread keeps both.
  if (sep != "\t" && doubled_quotes(d, if (dec$plain) dec$bytes, dec)) {
    for (j in seq_along(d)) {
      q <- which(stringi::stri_detect_fixed(d[[j]], "\"\""))
      if (length(q)) d[[j]][q] <- stringi::stri_replace_all_fixed(d[[j]][q], "\"\"", "\"")
    }
  }
  # the file's bytes are not needed any more.  They have outlived the
  # collections made while fread() built the table, so only a full one
  # frees them; the steps below would first run the cheaper ones in vain.
  # For a large file one full collection now, while the table is about all
  # that lives, costs less: in a fresh session, a fifth of a second less for
  # 10^5 Scopus works (79 MB), a little less for 34 MB of Dimensions, more
  # for 18 MB of Lens.
  if (dec$plain) {
    big <- length(dec$bytes) >= 2^25
    rm(list = c("bytes", "text"), envir = dec)
    if (big) gc(verbose = FALSE)
  }
  if (identical(fields, scopus_csv_fields)) d <- scopus_csv_works(d, call = call)
  have <- fields[fields %in% names(d)]
  out <- d[have]
  names(out) <- names(have)
  rest <- d[setdiff(names(d), c(have, names(out)))]
  out <- cbind(out, rest)
  # the columns proved in normal form keep their names (none is renamed)
  normal <- intersect(attr(d, "normal_columns"), names(rest))
  if (length(normal)) out <- mark_normal(out, normal)
  if (identical(fields, wos_tab_fields)) out <- address_fields(wos_addresses(out))
  else if ("C1" %in% names(out)) out <- address_fields(out)
  out
}

# Whether a cell of d may hold a doubled quote, from the pairs of quotes in
# the file (`bytes`, else the text of `dec`), counted from the left without
# overlap.  A cell holds no two quotes in a row that the file does not, and
# each such cell lies inside its own field, between separators: it takes at
# least one pair of the count.  An empty quoted field ("", which fread
# reads as an empty string, where an empty field without quotes is NA) takes
# exactly one.  So when the pairs are as many as the empty strings, no
# cell holds a doubled quote, and exports that quote their empty fields
# need no pass over their cells.
doubled_quotes <- function(d, bytes, dec) {
  pairs <- if (is.null(bytes)) stringi::stri_count_fixed(dec$text, "\"\"")
           else if (!length(grepRaw("\"\"", bytes, fixed = TRUE))) 0L
           else length(grepRaw("\"\"", bytes, fixed = TRUE, all = TRUE))
  if (!pairs) return(FALSE)
  empty <- 0
  for (v in d) if (is.character(v)) empty <- empty + (length(v) - sum(nzchar(v)))
  pairs != empty
}

# Scopus CSV: the ids and full names of the authors.  AF, AU_ID and the
# column of full names are marked as in normal form where the reading of
# the full names proves it (see full_name_ids()); the cleaned full names
# then take the place of the column.
scopus_csv_works <- function(d, call = parent.frame()) {
  if (!any(c("Author full names", "Author(s) ID") %in% names(d))) return(d)
  cols <- d[intersect(names(d), c("Author full names", "Author(s) ID"))]
  if (!("Author full names" %in% names(cols))) {
    ids <- scopus_author_ids(cols, ";", call = call)
    d$AF <- ids$AF
    d$AU_ID <- ids$AU_ID
    return(d)
  }
  got <- full_name_ids(cols, match("Author full names", names(cols)),
                       match("Author(s) ID", names(cols)), ";")
  d$AF <- got$AF
  d$AU_ID <- got$AU_ID
  normal <- c("AF", "AU_ID")[got$normal[c("AF", "AU_ID")]]
  if (got$normal[["full"]]) {
    d[["Author full names"]] <- got$cleaned
    normal <- c(normal, "Author full names")
  }
  if (length(normal)) d <- mark_normal(d, normal)
  d
}
