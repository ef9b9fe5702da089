# read_works() on hand-written exports of each format (tests/testthat/
# fixtures/exports): their exact headers, multi-line fields, quotes, byte
# order marks, CRLF line ends, UTF-8, UTF-16 and Latin-1 text.

fixture <- function(...) test_path("fixtures", "exports", ...)
read_quiet <- function(...) suppressMessages(read_works(...))

test_that("each format gives the columns impact() knows, with the same first record", {
  # the first record of each file is one paper (the same DOI where the
  # format has it), written by two authors in 2019 and cited 12 times
  cases <- list(
    list("wos.txt", "wos_plain", "Smith, J; Dup\u00f3nt, A", "WOS:000000000000001", "JOURNAL OF TESTS"),
    list("scopus.csv", "scopus_csv", "Smith J.; Dup\u00f3nt A.", "2-s2.0-85000000001", "Journal of Tests"),
    list("scopus.bib", "scopus_bib", "Smith, J.; Dup\u00f3nt, A.", "2-s2.0-85000000001", "Journal of Tests"),
    list("scopus.ris", "scopus_ris", "Smith, J.; Dup\u00f3nt, A.", "2-s2.0-85000000001", "Journal of Tests"),
    list("openalex.json", "openalex_json", "John Smith; Ana\u00efs Dup\u00f3nt", "W101", "Journal of Tests"),
    list("openalex.jsonl", "openalex_json", "John Smith; Ana\u00efs Dup\u00f3nt", "W101", "Journal of Tests"),
    list("dimensions.csv", "dimensions_csv", "Smith, John; Dup\u00f3nt, Ana\u00efs", "pub.1000000001",
         "Journal of Tests"),
    list("lens.csv", "lens_csv", "John Smith; Ana\u00efs Dup\u00f3nt", "000-000-000-000-001", "Journal of Tests")
  )
  for (cs in cases) {
    f <- fixture(cs[[1]])
    expect_message(M <- read_works(f), paste0(basename(f), ": "), fixed = TRUE)
    # the format given gives the same table
    expect_identical(read_quiet(f, format = cs[[2]]), M, info = cs[[1]])
    expect_identical(M$AU[1], cs[[3]], info = cs[[1]])
    expect_identical(M$UT[1], cs[[4]], info = cs[[1]])
    expect_identical(M$SO[1], cs[[5]], info = cs[[1]])
    expect_identical(M$PY[1], 2019, info = cs[[1]])
    expect_identical(M$TC[1], 12, info = cs[[1]])
    expect_identical(tolower(M$DI[1]), "10.1000/abc.1", info = cs[[1]])
    # one row per author
    tab <- impact(M, indices = c("items", "citations"))
    expect_identical(nrow(tab), length(unique(unlist(strsplit(M$AU[!is.na(M$AU)], "; ")))),
                     info = cs[[1]])
  }
})

test_that("the quirks of each export are read as the export means them", {
  wos <- read_quiet(fixture("wos.txt"))
  # continuation lines: a title on two lines, keywords wrapped
  expect_identical(wos$TI[1], "A study of the long titles of papers")
  expect_identical(wos$DE[1], "citation; h-index; ranking")
  expect_identical(wos$AF[1], "Smith, John; Dup\u00f3nt, Ana\u00efs")
  # addresses without their authors; institutions and countries
  expect_identical(wos$C1[1], paste0("Univ Oxford, Dept Stat, Oxford OX1 3TG, England; ",
                                     "CNRS, Inst Math, F-75005 Paris, France"))
  expect_identical(wos$AU_UN[1], "UNIV OXFORD; INST MATH")
  expect_identical(wos$AU_CO[1], "ENGLAND; FRANCE")
  # placeholders are missing; a source with ";" is one source
  expect_true(is.na(wos$AU[2]) && is.na(wos$AU_UN[2]))
  expect_identical(wos$SO[2], "DUODECIM; LAAKETIETEELLINEN AIKAKAUSKIRJA")

  tab <- read_quiet(fixture("wos_tab.txt"))   # UTF-16LE, trailing tab
  expect_identical(tab$TI[1], "Ranking \"quoted\" authors")
  expect_identical(tab$AU_CO[1], "ENGLAND; USA")
  expect_false(any(names(tab) == "" | grepl("^V[0-9]+$", names(tab))))

  bib <- read_quiet(fixture("wos.bib"))
  expect_identical(bib$AU[1], "Smith, J; M\u00fcller, K.")
  expect_identical(bib$TI[1], "A BibTeX title with & and Braces")
  expect_identical(bib$WC[1], "Statistics & Probability")
  expect_identical(bib$TC, c(21, 0))

  expect_message(sc <- read_works(fixture("scopus.csv")),
                       "empty citation counts taken as 0 (the layout writes 0 as empty): 2 in TC",
                       fixed = TRUE)
  expect_identical(sc$TI[1], "A study, with \"quotes\"")
  expect_identical(sc$AB[1], "First line of the abstract. Second line.")
  expect_identical(sc$TC, c(12, 0, 0))
  expect_identical(sc$AU_ID[1:2], c("57000000001; 57000000002", "57000000001"))
  expect_identical(sc$AF[1], "Smith, John; Dup\u00f3nt, Ana\u00efs")
  expect_true(is.na(sc$AU[3]))
  # 40-odd columns: the ones without a tag keep their names
  expect_true(all(c("Page start", "Funding Details", "Open Access") %in% names(sc)))
  ris <- read_quiet(fixture("scopus.ris"))
  expect_identical(ris$AB[1], "An abstract on two lines.")
  expect_identical(ris$DE[1], "citation; h-index")
  expect_identical(ris$TC, c(12, 0))
  oa <- read_quiet(fixture("openalex.json"))
  expect_identical(oa$AU_ID, c("A1; A2", "A1", "A3"))
  expect_identical(oa$AU_CO[1], "GB; FR")
  expect_identical(oa$OI[1], "0000-0001-0000-0001")
  dim <- read_quiet(fixture("dimensions.csv"))
  expect_identical(dim$AU_CO[1], "United Kingdom; France")
})

test_that("pieces are read together and an item in several of them is kept once", {
  # scopus_part2.csv is Latin-1 and repeats the second record of scopus.csv
  expect_message(M <- read_works(fixture(c("scopus.csv", "scopus_part2.csv"))),
                 "1 duplicate record left out", fixed = TRUE)
  expect_identical(nrow(M), 4L)
  expect_identical(M$AU[4], "M\u00fcller K.")
  expect_true(all(validUTF8(M$AF[!is.na(M$AF)])))
  expect_message(read_works(fixture("scopus_part2.csv")), "not UTF-8: read as Latin-1", fixed = TRUE)
  # a folder: every export in it
  all <- read_quiet(fixture())
  expect_identical(anyDuplicated(all$UT), 0L)
  expect_identical(nrow(all), 17L)
  # ids and the names beside them; types
  tab <- impact(M, by = "AU_ID", indices = c("items", "h"))
  expect_identical(tab$AU_ID, c("57000000001", "57000000002", "57000000003"))
  expect_identical(tab$name[3], "M\u00fcller, Karl")
  expect_message(M2 <- read_works(fixture("scopus.csv"), types = "ARTICLE"),
                 "2 items of other document types left out", fixed = TRUE)
  expect_identical(M2$DT, "Article")
})

test_that("a file that is no export says so", {
  f <- tempfile(fileext = ".csv")
  writeLines(c("a,b", "1,2"), f)
  expect_error(read_works(f), "cannot tell the format of")
  expect_error(read_works(tempfile()), "which does not exist")
  expect_error(read_works(c(f, NA)), "path must be the paths of files or folders")
  expect_error(read_works(f, format = "endnote"), "format must be one of")
  d <- tempfile()
  dir.create(d)
  expect_error(read_works(d), "path names no export")
})

test_that("an OpenAlex works table in R becomes the same columns", {
  works <- data.frame(id = c("https://openalex.org/W1", "https://openalex.org/W2"),
                      display_name = c("One", "Two"), so = c("J", NA),
                      publication_year = c(2020L, 2021L), cited_by_count = c(3L, 0L),
                      type = "article", doi = c("https://doi.org/10.1/x", NA))
  works$author <- list(
    data.frame(au_id = c("https://openalex.org/A1", "https://openalex.org/A2"),
               au_display_name = c("Ann One", "Bo Two"), au_orcid = NA,
               institution_display_name = c("Univ X", "Univ X"),
               institution_country_code = c("GB", "GB")),
    data.frame(au_id = "https://openalex.org/A1", au_display_name = "A. One", au_orcid = NA,
               institution_display_name = NA, institution_country_code = NA))
  M <- read_quiet(works)
  expect_identical(M$AU, c("Ann One; Bo Two", "A. One"))
  expect_identical(M$AU_UN, c("Univ X", NA))
  expect_identical(M$UT, c("W1", "W2"))
  tab <- impact(M, by = "AU_ID", indices = c("items", "citations"))
  # one name each: the fuller one names the id
  expect_identical(tab$name, c("Ann One", "Bo Two"))
  expect_identical(tab$items, c(2, 1))
  f <- tempfile(fileext = ".rds")
  saveRDS(works, f)
  expect_identical(read_quiet(f), M)
})

test_that("the quirks of plain text give the same table as a tidy file", {
  # the fixture rewritten with CR LF line ends, tabs, blank lines, trailing
  # spaces, a continuation indented by two spaces and more than three
  tidy <- readLines(fixture("wos.txt"), encoding = "UTF-8")
  quirky <- tidy
  quirky[quirky == "   Dup\u00f3nt, A"] <- "  Dup\u00f3nt, A "
  quirky[quirky == "   long titles of papers"] <- "      long\ttitles of papers"
  quirky <- sub("^(TI Editorial)$", "\\1  ", quirky)
  quirky <- append(quirky, c("", "   "), after = which(quirky == "SO JOURNAL OF TESTS"))
  f <- tempfile(fileext = ".txt")
  writeBin(charToRaw(enc2utf8(paste0(paste(quirky, collapse = "\r\n"), "\r\n"))), f)
  expect_identical(read_quiet(f), read_quiet(fixture("wos.txt")))
  # lines before the first record and text after ER belong to no record
  g <- tempfile(fileext = ".txt")
  writeLines(c("FN Clarivate Analytics Web of Science", "VR 1.0", "PT J", "AU Lee, K",
               "   Kim, M", "TI One", "PY 2001", "ER", "", "PT B", "AU Park, S", "TI Two", "ER",
               "EF"), g, useBytes = TRUE)
  M <- read_quiet(g)
  expect_identical(M$AU, c("Lee, K; Kim, M", "Park, S"))
  expect_identical(M$TI, c("One", "Two"))
  expect_identical(M$PT, c("J", "B"))
  expect_identical(M$PY, c(2001, NA))
})

test_that("elements are joined per item as a plain-R join of the same elements", {
  set.seed(23)
  ref_join <- function(value, item, n) {
    out <- rep(NA_character_, n)
    ok <- !is.na(value)
    for (i in unique(item[ok])) out[i] <- paste(value[ok & item == i], collapse = "; ")
    out
  }
  for (case in 1:30) {
    n <- sample(0:40, 1)
    item <- sort(sample(seq_len(max(n, 1)), sample(0:120, 1), TRUE))
    if (!n) item <- integer(0)
    value <- sample(c("a", "b c", "\u00e9l\u00e8ve", "", NA, "x\u001fy", "\u001e", "\u001d",
                      "\u001c"), length(item), TRUE,
                    prob = c(5, 5, 2, 1, 1, case %% 2, case %% 3 == 0, case %% 3 == 0,
                             case %% 3 == 0))
    # unsorted items keep the order of their elements
    if (case %% 5 == 0) {
      o <- sample(length(item))
      item <- item[o]
      value <- value[o]
    }
    expect_identical(ZARVO:::join_elements(value, item, n), ref_join(value, item, n),
                     info = paste("case", case))
  }
  # separators per element, the same within a run
  expect_identical(ZARVO:::join_runs(c("a", "b", "c", "\u001f\u001e\u001d\u001c", "d"),
                                     c(FALSE, TRUE, FALSE, FALSE, TRUE),
                                     c("; ", "; ", " ", " ", " ")),
                   c("a; b", "c \u001f\u001e\u001d\u001c d"))
})

test_that("multi-valued cells are rewritten as splitting and joining them does", {
  v <- c("A; B", "A;B", "A ; B", "; A", "A;", "A; NA; B", "na", "NA", "[Anonymous]",
         "A; n/a", "Nana; B", "A; Not Reported", NA, "", "A;;B", "A; ; B", "x;  y",
         " A; B ", "A\tB; C", "A\u00a0; B", "\u00c9mile; Z\u00f6e", "A; [No author name available]",
         "B; na", "Na; B", "A; Nana", "A;\u00a0NA", "A NA; B", "N/A ;B", "A; Anonymous X")
  for (aligned in c(FALSE, TRUE)) for (name in c("AU", "DE")) {
    n1 <- ZARVO:::new_notes()
    n2 <- ZARVO:::new_notes()
    el <- ZARVO:::split_field(v, ";", name, n2)
    ref <- if (aligned) ZARVO:::join_places(el$value, el$item, el$pos, length(v))
           else ZARVO:::join_elements(el$value, el$item, length(v))
    expect_identical(ZARVO:::rejoin_field(v, ";", name, n1, aligned), ref,
                     info = paste(name, aligned))
    expect_identical(as.list(n1), as.list(n2), info = paste(name, aligned))
  }
  # other separators: split and joined as they are
  w <- c("a,b", "a, b", "a and b", "a")
  for (sep in c(",", " and ")) {
    el <- ZARVO:::split_field(w, sep, "AU")
    expect_identical(ZARVO:::rejoin_field(w, sep, "AU"),
                     ZARVO:::join_elements(el$value, el$item, 4L, sep), info = sep)
  }
})

test_that("the institution of an address is its first part that names one", {
  ref_inst <- function(addr) {
    vapply(addr, function(a) {
      parts <- trimws(strsplit(a, ",", fixed = TRUE)[[1]], whitespace = "[\\h\\v]")
      hit <- grep(ZARVO:::institution_words, parts, ignore.case = TRUE, perl = TRUE)
      toupper(parts[if (length(hit)) hit[1] else 1])
    }, "", USE.NAMES = FALSE)
  }
  addr <- c("Dept Stat, Univ Oxford, Oxford, England", "CNRS, Inst Math, Paris, France",
            "Acme Inc, Springfield, USA", "Incline Rd, Acme Ltd, Leeds, England",
            "Nowhere, Somewhere", "Kyoto, Japan", "Clinic Road, , Hospital of X, Ghana",
            "Dept \u00c9cole, Lab \u00c9nergie, Lyon, France", ", Univ Y, Z")
  # the last item repeats addresses of others (each distinct one is parsed once)
  d <- data.frame(C1 = c(paste(addr[1:3], collapse = "; "), addr[4], paste(addr[5:9], collapse = "; "),
                         paste(addr[c(6, 1, 6)], collapse = "; ")))
  out <- ZARVO:::address_fields(d)
  expect_identical(out$AU_UN, c(paste(ref_inst(addr[1:3]), collapse = "; "), ref_inst(addr[4]),
                                paste(ref_inst(addr[5:9]), collapse = "; "),
                                paste(ref_inst(addr[c(6, 1, 6)]), collapse = "; ")))
  expect_identical(out$AU_CO, c("ENGLAND; FRANCE; USA", "ENGLAND", "SOMEWHERE; JAPAN; GHANA; FRANCE; Z",
                                "JAPAN; ENGLAND; JAPAN"))
})

test_that("Web of Science addresses lose their lists of authors and their final stops", {
  # expected values written out by hand: a list "[...]" goes with the
  # white space after it; a stop goes when only white space and such lists
  # stand between it and the next ";" or the end
  cases <- list(
    c("[A, B; C, D] Univ X, Oxford, England.", "Univ X, Oxford, England"),
    c("[A] Univ X, England. [B] ; [C] Univ Y, Japan.", "Univ X, England; Univ Y, Japan"),
    c("Univ X, England [A]. ; Univ Y.[B] [C]", "Univ X, England ; Univ Y"),
    c("[A. B.] St. Mary Hosp, London, England.  ", "St. Mary Hosp, London, England"),
    c("Univ X, U.S.A.;Univ Y, Japan. . ;", "Univ X, U.S.A;Univ Y, Japan. ;"),
    c("[A] Univ X [unclosed; Inst Y.", "Univ X [unclosed; Inst Y"),
    c(NA_character_, NA_character_))
  d <- data.frame(C1 = vapply(cases, `[`, "", 1L))
  expect_identical(ZARVO:::wos_addresses(d)$C1, vapply(cases, `[`, "", 2L))
})

test_that("a long export is told by its first lines, and its text is the whole file", {
  lines <- c("Authors,Title,Year,Source title,Cited by,EID",
             sprintf("\"M\u00fcller K.; \u5f20 W.\",\"T\u00eftle %d\",2020,J,%d,2-s2.0-%d", 1:4000, 1:4000, 1:4000))
  f <- tempfile(fileext = ".csv")
  writeLines(lines, f, useBytes = TRUE)
  expect_gt(file.size(f), 131072)
  dec <- ZARVO:::decode_export(f)
  expect_true(dec$plain)
  expect_true(startsWith(dec$text, dec$head) && endsWith(dec$head, "\n"))
  expect_gte(nchar(dec$head), 20000L)
  expect_identical(dec$text, paste0(paste(lines, collapse = "\n"), "\n"))
  expect_identical(ZARVO:::guess_format(dec$head, f), "scopus_csv")
  M <- read_quiet(f)
  expect_identical(nrow(M), 4000L)
  expect_identical(M$AU[4000], "M\u00fcller K.; \u5f20 W.")
})
