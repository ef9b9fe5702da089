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
