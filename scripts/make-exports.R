# Writes made-up bibliographic exports, one file per format, of one drawn
# population of works: the samples in inst/extdata (40 works) and the
# exports of the benchmark (bench/read_works.R, 10^5 works).
# Usage: Rscript scripts/make-exports.R DIR [N] [SEED]
#        or source() it and call write_exports(dir, n, seed).

draw_works <- function(n, seed = 1) {
  set.seed(seed)
  syl <- c("dax", "quo", "vos", "ul", "bre", "wyn", "fel", "mir", "zan", "ros", "ni", "ka",
           "tor", "lo", "ja", "te")
  word <- function(k) vapply(seq_len(k), function(i)
    paste(sample(syl, sample(2:3, 1), TRUE), collapse = ""), "")
  cap <- function(x) paste0(toupper(substr(x, 1, 1)), substring(x, 2))
  n_auth <- max(50L, as.integer(n * 0.8))
  surname <- cap(word(n_auth))
  # a few names with accents, and one name shared by two people
  acc <- sample(n_auth, max(2L, n_auth %/% 10L))
  surname[acc] <- sub("o", "\u00f6", sub("e", "\u00e9", surname[acc]))
  surname[2] <- surname[1]
  given <- cap(word(n_auth))
  given[2] <- paste0(substr(given[1], 1, 1), substring(given[2], 2))
  authors <- data.frame(id = sprintf("57%09d", seq_len(n_auth)), surname = surname, given = given,
                        orcid = ifelse(runif(n_auth) < 0.4,
                                       sprintf("0000-000%d-%04d-%04d", sample(1:9, n_auth, TRUE),
                                               sample(9999, n_auth, TRUE), sample(9999, n_auth, TRUE)),
                                       NA), stringsAsFactors = FALSE)
  countries <- c("Arvania", "Belsor", "Codrun", "Delmare", "Estova")
  n_inst <- max(8L, n_auth %/% 20L)
  inst <- data.frame(name = paste("University of", cap(word(n_inst))),
                     city = cap(word(n_inst)), country = sample(countries, n_inst, TRUE),
                     stringsAsFactors = FALSE)
  authors$inst <- sample(n_inst, n_auth, TRUE)
  n_so <- max(6L, n %/% 50L)
  sources <- paste("Journal of", cap(word(n_so)), "Studies")
  sources[1] <- "Duodecim; Laaketieteellinen Aikakauskirja"
  k <- pmin(1L + rpois(n, 1.6), 12L)
  # some authors far more prolific than others
  who <- lapply(k, function(j) unique(ceiling(n_auth * stats::runif(j)^2)))
  who[[1]] <- c(1L, 2L)
  types <- sample(c("Article", "Review", "Conference Paper", "Book Chapter", "Editorial"),
                  n, TRUE, prob = c(70, 10, 12, 5, 3))
  year <- sample(1995:2024, n, TRUE)
  tc <- rnbinom(n, size = 0.7, mu = 2 + (2025 - year) * 1.5)
  tc[types == "Editorial"] <- 0L
  # an editorial without authors
  anonymous <- min(5L, n)
  types[anonymous] <- "Editorial"
  tc[anonymous] <- 0L
  list(n = n, who = who, authors = authors, inst = inst,
       title = paste("On the", word(n), "of", word(n)), year = year, tc = tc,
       type = types, source = sample(sources, n, TRUE, prob = c(1, rep(3, n_so - 1))),
       doi = ifelse(runif(n) < 0.9, sprintf("10.9999/zarvo.%06d", seq_len(n)), NA),
       eid = sprintf("2-s2.0-85%09d", seq_len(n)), ut = sprintf("WOS:%015d", seq_len(n)),
       abstract = ifelse(runif(n) < 0.3, paste0("We study ", word(n), ".\nResults follow."),
                         paste0("We study ", word(n), ".")),
       keywords = vapply(seq_len(n), function(i) paste(word(3), collapse = "; "), ""),
       anonymous = anonymous)
}

# The rest of a full record, drawn after the works (so that the lean exports
# stay as they are): an abstract of 150 to 300 words, a list of 15 to 60
# cited references (earlier works of the same population), and the usual
# bibliographic fields.  Exports of full records are mostly these bytes.
full_fields <- function(w, seed) {
  set.seed(seed + 1L)
  n <- w$n
  syl <- c("dax", "quo", "vos", "ul", "bre", "wyn", "fel", "mir", "zan", "ros", "ni", "ka",
           "tor", "lo", "ja", "te")
  vocab <- unique(vapply(seq_len(6000), function(i)
    paste(sample(syl, sample(2:4, 1), TRUE), collapse = ""), ""))
  nw <- sample(150:300, n, TRUE)
  words <- sample(vocab, sum(nw), TRUE)
  # sentences of about 18 words; each abstract ends with a full stop
  stop_at <- unique(c(which(stats::runif(length(words)) < 1 / 18), cumsum(nw)))
  words[stop_at] <- paste0(words[stop_at], ".")
  abstract <- vapply(split(words, rep.int(seq_len(n), nw)), paste, "", collapse = " ")
  nr <- sample(15:60, n, TRUE)
  cited <- sample(n, sum(nr), TRUE)
  first <- vapply(w$who, `[`, 0, 1L)
  a <- w$authors
  sur <- a$surname[first[cited]]
  ini <- substr(a$given[first[cited]], 1, 1)
  vol <- sample(1:60, n, TRUE)
  bp <- sample(1:900, n, TRUE)
  ep <- bp + sample(4:30, n, TRUE)
  doi <- ifelse(is.na(w$doi[cited]), "", paste0(", DOI ", w$doi[cited]))
  cr_wos <- sprintf("%s %s, %d, %s, V%d, P%d%s", toupper(sur), ini, w$year[cited],
                    trimws(toupper(substr(w$source[cited], 1, 20))), vol[cited], bp[cited], doi)
  cr_scopus <- sprintf("%s, %s., %s, (%d) %s, %d, pp. %d-%d", sur, ini, w$title[cited],
                       w$year[cited], w$source[cited], vol[cited], bp[cited], ep[cited])
  by_work <- rep.int(seq_len(n), nr)
  list(abstract = unname(abstract), nr = nr, cr_wos = unname(split(cr_wos, by_work)),
       cr_scopus = unname(vapply(split(cr_scopus, by_work), paste, "", collapse = "; ")),
       vol = vol, bp = bp, ep = ep, sn = sprintf("%04d-%04d", sample(9999, n, TRUE),
                                                 sample(9999, n, TRUE)))
}

# An abstract as OpenAlex gives it: each word with the places where it
# occurs, as JSON text (the words are letters and full stops).
inverted_index <- function(text) {
  ab <- strsplit(text, "[ \n]")[[1]]
  at <- split(seq_along(ab) - 1L, factor(ab, unique(ab)))
  structure(paste0("{", paste0("\"", names(at), "\":[", vapply(at, paste, "", collapse = ","), "]",
                               collapse = ","), "}"), class = "json")
}

# The fields of each work that the formats share.
work_parts <- function(w) {
  a <- w$authors
  i <- w$inst
  list(
    au_scopus = lapply(w$who, function(j) paste0(a$surname[j], " ", substr(a$given[j], 1, 1), ".")),
    au_wos = lapply(w$who, function(j) paste0(a$surname[j], ", ", substr(a$given[j], 1, 1))),
    af = lapply(w$who, function(j) paste0(a$surname[j], ", ", a$given[j])),
    ids = lapply(w$who, function(j) a$id[j]),
    aff = lapply(w$who, function(j) paste0(i$name[a$inst[j]], ", ", i$city[a$inst[j]], ", ",
                                           i$country[a$inst[j]])))
}

write_exports <- function(dir, n = 40, seed = 1, formats = NULL, full = FALSE) {
  dir.create(dir, showWarnings = FALSE, recursive = TRUE)
  w <- draw_works(n, seed)
  p <- work_parts(w)
  f <- if (full) full_fields(w, seed)
  if (full) w$abstract <- ifelse(grepl("\n", w$abstract), paste0(f$abstract, "\nResults follow."),
                                 f$abstract)
  # the fields of a full record, written only for full records
  opt <- function(...) if (full) paste0(...) else ""
  anon <- w$anonymous
  all <- c("wos_plain", "wos_tab", "wos_bib", "scopus_csv", "scopus_bib", "scopus_ris",
           "openalex_json", "dimensions_csv", "lens_csv")
  formats <- formats %||% all
  files <- character(0)
  semi <- function(x) vapply(x, paste, "", collapse = "; ")
  au_scopus <- semi(p$au_scopus)
  au_scopus[anon] <- "[No author name available]"
  if ("scopus_csv" %in% formats) {
    cols <- c("Authors", "Author full names", "Author(s) ID", "Title", "Year", "Source title",
              "Volume", "Issue", "Art. No.", "Page start", "Page end", "Page count", "Cited by",
              "DOI", "Link", "Affiliations", "Authors with affiliations", "Abstract",
              "Author Keywords", "Index Keywords", "Molecular Sequence Numbers", "Chemicals/CAS",
              "Tradenames", "Manufacturers", "Funding Details", "Funding Texts", "References",
              "Correspondence Address", "Editors", "Publisher", "Sponsors", "Conference name",
              "Conference date", "Conference location", "Conference code", "ISSN", "ISBN",
              "CODEN", "PubMed ID", "Language of Original Document",
              "Abbreviated Source Title", "Document Type", "Publication Stage", "Open Access",
              "Source", "EID")
    d <- as.data.frame(setNames(rep(list(rep("", n)), length(cols)), cols), check.names = FALSE)
    d$Authors <- au_scopus
    d$`Author full names` <- vapply(seq_len(n), function(k)
      paste0(p$af[[k]], " (", p$ids[[k]], ")", collapse = "; "), "")
    d$`Author(s) ID` <- semi(p$ids)
    d$`Author full names`[anon] <- ""
    d$`Author(s) ID`[anon] <- "[No author id available]"
    d$Title <- w$title
    d$Year <- w$year
    d$`Source title` <- w$source
    d$Volume <- sample(1:40, n, TRUE)
    d$`Page start` <- sample(1:900, n, TRUE)
    d$`Cited by` <- ifelse(w$tc == 0, "", w$tc)
    d$DOI <- ifelse(is.na(w$doi), "", w$doi)
    d$Link <- paste0("https://www.scopus.com/inward/record.uri?eid=", w$eid, "&partnerID=40")
    d$Affiliations <- semi(lapply(p$aff, unique))
    d$`Authors with affiliations` <- vapply(seq_len(n), function(k)
      paste0(p$af[[k]], ", ", p$aff[[k]], collapse = "; "), "")
    d$Abstract <- w$abstract
    d$`Author Keywords` <- w$keywords
    d$Publisher <- "Zarvo Press"
    d$ISSN <- sprintf("%08d", sample(1e7, n, TRUE))
    d$`Language of Original Document` <- "English"
    d$`Abbreviated Source Title` <- substr(w$source, 1, 12)
    d$`Document Type` <- w$type
    d$`Publication Stage` <- "Final"
    if (full) {
      d$Volume <- f$vol
      d$`Page start` <- f$bp
      d$`Page end` <- f$ep
      d$References <- f$cr_scopus
    }
    d$Source <- "Scopus"
    d$EID <- w$eid
    files["scopus_csv"] <- file.path(dir, "scopus_export.csv")
    data.table::fwrite(d, files[["scopus_csv"]], quote = TRUE, bom = TRUE)
  }
  if ("scopus_bib" %in% formats) {
    rec <- vapply(seq_len(n), function(k) paste0(
      "@ARTICLE{", p$au_scopus[[k]][1] |> gsub(pattern = "[^A-Za-z]", replacement = ""), w$year[k], ",\n",
      "\tauthor={", if (k %in% anon) "{[No author name available]}" else paste(p$af[[k]], collapse = " and "), "},\n",
      "\ttitle={", w$title[k], "},\n", "\tjournal={", w$source[k], "},\n",
      "\tyear={", w$year[k], "},\n",
      if (!is.na(w$doi[k])) paste0("\tdoi={", w$doi[k], "},\n"),
      "\turl={https://www.scopus.com/inward/record.uri?eid=", w$eid[k], "&partnerID=40},\n",
      "\taffiliations={", paste(unique(p$aff[[k]]), collapse = "; "), "},\n",
      opt("\tvolume={", f$vol[k], "},\n\tpages={", f$bp[k], "-", f$ep[k], "},\n\tabstract={",
          w$abstract[k], "},\n\treferences={", f$cr_scopus[k], "},\n"),
      "\tdocument_type={", w$type[k], "},\n", "\tsource={Scopus},\n",
      if (w$tc[k] > 0) paste0("\tnote={Cited by: ", w$tc[k], "}\n"), "}\n"), "")
    files["scopus_bib"] <- file.path(dir, "scopus_export.bib")
    writeLines(c("Scopus", "EXPORT DATE: 20 December 2026", "", rec), files[["scopus_bib"]],
               useBytes = TRUE)
  }
  if ("scopus_ris" %in% formats) {
    rec <- vapply(seq_len(n), function(k) paste0(
      "TY  - JOUR\r\n",
      paste0("AU  - ", if (k %in% anon) "[No author name available]" else p$au_wos[[k]], "\r\n", collapse = ""),
      "TI  - ", w$title[k], "\r\n", "PY  - ", w$year[k], "\r\n", "T2  - ", w$source[k], "\r\n",
      if (!is.na(w$doi[k])) paste0("DO  - ", w$doi[k], "\r\n"),
      "UR  - https://www.scopus.com/inward/record.uri?eid=", w$eid[k], "&partnerID=40\r\n",
      paste0("AD  - ", unique(p$aff[[k]]), "\r\n", collapse = ""),
      "AB  - ", gsub("\n", "\r\n", w$abstract[k]), "\r\n",
      opt("VL  - ", f$vol[k], "\r\nSP  - ", f$bp[k], "\r\nEP  - ", f$ep[k], "\r\nSN  - ", f$sn[k],
          "\r\n"),
      "N1  - ", if (w$tc[k] > 0) paste0("Cited By :", w$tc[k], "; "), "Export Date: 20 December 2026\r\n",
      "M3  - ", w$type[k], "\r\n", "DB  - Scopus\r\n", "ER  - \r\n\r\n"), "")
    files["scopus_ris"] <- file.path(dir, "scopus_export.ris")
    writeBin(charToRaw(enc2utf8(paste(rec, collapse = ""))), files[["scopus_ris"]])
  }
  wos_dt <- ifelse(w$type == "Conference Paper", "Proceedings Paper",
                   ifelse(w$type == "Editorial", "Editorial Material", w$type))
  au_wos <- p$au_wos
  au_wos[anon] <- list("[Anonymous]")
  c1 <- vapply(seq_len(n), function(k) {
    aff <- p$aff[[k]]
    paste0("[", vapply(unique(aff), function(x) paste(p$af[[k]][aff == x], collapse = "; "), ""),
           "] ", unique(aff), ".", collapse = "\n   ")
  }, "")
  c1[anon] <- "NOTREPORTED, Nowhere, Arvania."
  if ("wos_plain" %in% formats) {
    rec <- vapply(seq_len(n), function(k) paste0(
      "PT J\nAU ", paste(au_wos[[k]], collapse = "\n   "), "\n",
      "AF ", paste(if (k %in% anon) "[Anonymous]" else p$af[[k]], collapse = "\n   "), "\n",
      "TI ", w$title[k], "\n", "SO ", toupper(w$source[k]), "\n", "DT ", wos_dt[k], "\n",
      "DE ", w$keywords[k], "\n", opt("AB ", gsub("\n", "\n   ", w$abstract[k]), "\n"),
      "C1 ", c1[k], "\n",
      opt("CR ", paste(f$cr_wos[[k]], collapse = "\n   "), "\nNR ", f$nr[k], "\n"),
      "TC ", w$tc[k], "\n", "Z9 ", w$tc[k], "\n", opt("PU ZARVO PRESS\nSN ", f$sn[k], "\n"),
      "PY ", w$year[k], "\n", opt("VL ", f$vol[k], "\nBP ", f$bp[k], "\nEP ", f$ep[k], "\n"),
      if (!is.na(w$doi[k])) paste0("DI ", w$doi[k], "\n"),
      "UT ", w$ut[k], "\nER\n"), "")
    files["wos_plain"] <- file.path(dir, "wos_export.txt")
    writeLines(c("FN Clarivate Analytics Web of Science", "VR 1.0", paste0(rec, collapse = "\n"),
                 "EF"), files[["wos_plain"]], useBytes = TRUE)
  }
  if ("wos_tab" %in% formats) {
    d <- data.frame(PT = "J", AU = vapply(au_wos, paste, "", collapse = "; "),
                    AF = semi(p$af), TI = w$title, SO = toupper(w$source), DT = wos_dt,
                    DE = w$keywords, C1 = gsub("\n   ", "; ", c1), TC = w$tc, Z9 = w$tc,
                    PY = w$year, DI = ifelse(is.na(w$doi), "", w$doi), UT = w$ut,
                    stringsAsFactors = FALSE)
    if (full) {
      d$AB <- gsub("\n", " ", w$abstract)
      d$CR <- vapply(f$cr_wos, paste, "", collapse = "; ")
      d$NR <- f$nr
      d$SN <- f$sn
      d$VL <- f$vol
      d$BP <- f$bp
      d$EP <- f$ep
    }
    lines <- c(paste(names(d), collapse = "\t"), do.call(paste, c(d, sep = "\t")))
    files["wos_tab"] <- file.path(dir, "wos_export_tab.txt")
    txt <- paste0(paste0(lines, "\t", collapse = "\r\n"), "\r\n")
    writeBin(c(as.raw(c(0xFF, 0xFE)), iconv(txt, "UTF-8", "UTF-16LE", toRaw = TRUE)[[1]]),
             files[["wos_tab"]])
  }
  if ("wos_bib" %in% formats) {
    rec <- vapply(seq_len(n), function(k) paste0(
      "@article{ ", w$ut[k], ",\n", "Author = {", paste(au_wos[[k]], collapse = " and "), "},\n",
      "Title = {{", w$title[k], "}},\n", "Journal = {", toupper(w$source[k]), "},\n",
      "Year = {", w$year[k], "},\n", "Type = {", wos_dt[k], "},\n",
      if (!is.na(w$doi[k])) paste0("DOI = {", w$doi[k], "},\n"),
      opt("Abstract = {", w$abstract[k], "},\nCited-References = {",
          paste(f$cr_wos[[k]], collapse = "\n   "), "},\nNumber-of-Cited-References = {", f$nr[k],
          "},\n"),
      "Times-Cited = {", w$tc[k], "},\n", "Unique-ID = {", w$ut[k], "},\n}\n"), "")
    files["wos_bib"] <- file.path(dir, "wos_export.bib")
    writeLines(rec, files[["wos_bib"]], useBytes = TRUE)
  }
  if ("openalex_json" %in% formats) {
    a <- w$authors
    works <- lapply(seq_len(n), function(k) c(list(
      id = sprintf("https://openalex.org/W4%09d", k),
      doi = if (!is.na(w$doi[k])) paste0("https://doi.org/", w$doi[k]),
      title = w$title[k], display_name = w$title[k], publication_year = w$year[k],
      cited_by_count = w$tc[k], type = tolower(sub(" Paper| Chapter", "", w$type[k])),
      primary_location = list(source = list(display_name = w$source[k])),
      authorships = lapply(w$who[[k]], function(j) list(
        author = list(id = sprintf("https://openalex.org/A%s", a$id[j]),
                      display_name = paste(a$given[j], a$surname[j]),
                      orcid = if (!is.na(a$orcid[j])) paste0("https://orcid.org/", a$orcid[j])),
        institutions = list(list(display_name = w$inst$name[a$inst[j]],
                                 country_code = toupper(substr(w$inst$country[a$inst[j]], 1, 2)))))),
      primary_topic = list(field = list(display_name = "Social Sciences"))),
      if (full) list(
        referenced_works = I(sprintf("https://openalex.org/W4%09d", sample(n, f$nr[k], TRUE))),
        abstract_inverted_index = inverted_index(w$abstract[k]))))
    files["openalex_json"] <- file.path(dir, "openalex_works.jsonl")
    writeLines(vapply(works, jsonlite::toJSON, "", auto_unbox = TRUE, null = "null",
                      json_verbatim = TRUE),
               files[["openalex_json"]], useBytes = TRUE)
  }
  if ("dimensions_csv" %in% formats) {
    d <- data.frame(Rank = seq_len(n), `Publication ID` = sprintf("pub.1%09d", seq_len(n)),
                    DOI = ifelse(is.na(w$doi), "", w$doi), Title = w$title,
                    `Source title` = w$source, PubYear = w$year,
                    `Publication Type` = ifelse(w$type == "Conference Paper", "Proceeding",
                                                ifelse(w$type == "Book Chapter", "Chapter", "Article")),
                    Authors = semi(p$af),
                    `Research Organizations - standardized` = semi(lapply(p$aff, function(x) unique(sub(",.*", "", x)))),
                    `Country of Research organization` = semi(lapply(p$aff, function(x) unique(sub(".*, ", "", x)))),
                    `Times cited` = w$tc, `Dimensions URL` = paste0("https://app.dimensions.ai/details/publication/pub.1", seq_len(n)),
                    `Fields of Research (ANZSRC 2020)` = "44 Human Society; 4408 Political Science",
                    check.names = FALSE)
    if (full) d$Abstract <- w$abstract
    fd <- file.path(dir, "dimensions_export.csv")
    writeLines("\"About the data: Exported on Dec 20, 2026. Criteria: made-up works of the ZARVO package.\"", fd)
    data.table::fwrite(d, fd, quote = TRUE, append = TRUE, col.names = TRUE)
    files["dimensions_csv"] <- fd
  }
  if ("lens_csv" %in% formats) {
    d <- data.frame(`Lens ID` = sprintf("%03d-%03d-%03d-%03d-%03d", 0, 0, seq_len(n) %/% 1000,
                                        seq_len(n) %% 1000, 7),
                    Title = w$title, `Publication Year` = w$year,
                    `Publication Type` = ifelse(w$type == "Book Chapter", "book chapter", "journal article"),
                    `Source Title` = w$source,
                    `Author/s` = vapply(w$who, function(j) paste(w$authors$given[j], w$authors$surname[j], collapse = "; "), ""),
                    DOI = ifelse(is.na(w$doi), "", w$doi), `Citing Works Count` = w$tc,
                    `Fields of Study` = w$keywords, check.names = FALSE)
    if (full) d$Abstract <- w$abstract
    files["lens_csv"] <- file.path(dir, "lens_export.csv")
    data.table::fwrite(d, files[["lens_csv"]])
  }
  invisible(files)
}

`%||%` <- function(a, b) if (is.null(a)) b else a

if (sys.nframe() == 0L) {
  args <- commandArgs(TRUE)
  dir <- if (length(args)) args[1] else "inst/extdata"
  n <- if (length(args) > 1) as.numeric(args[2]) else 40
  seed <- if (length(args) > 2) as.numeric(args[3]) else 23
  print(write_exports(dir, n, seed))
}
