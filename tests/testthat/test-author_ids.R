# Author identifiers matched to the authors of each item, and the places of
# the author fields kept when a name or an id is missing.

ids_fixture <- function(...) test_path("fixtures", "ids", ...)
read_quiet <- function(...) suppressMessages(read_works(...))
places <- function(x) strsplit(x, "; ", fixed = TRUE)

test_that("Web of Science researcher ids are matched to their authors in every layout", {
  # the same three records in plain text, tab-delimited text and BibTeX
  # (fixtures/ids): record 1 gives an ORCID iD to the second author and a
  # ResearcherID to the first (RI "Smith, John" for AF "Smith, John A.",
  # wrapped onto a continuation line), none to the third; record 2 holds
  # two people of one surname and initial; record 3 starts with a
  # placeholder and writes the names in other cases and punctuation
  expected <- c("A-1234-2010; 0000-0002-1825-0097",
                "0000-0000-0001-0017; C-3456-2012",
                "; 0000-0000-0004-0041; A-1234-2010")
  for (f in c("wos_ids.txt", "wos_ids_tab.txt", "wos_ids.bib")) {
    M <- read_quiet(ids_fixture(f))
    expect_identical(M$AU_ID[1:3], expected, info = f)
    # an author without a name keeps its place in AU too
    expect_identical(places(M$AU[3])[[1]][1], "", info = f)
    tab <- impact(M, by = "AU_ID", indices = c("items", "h"))
    # ids keep the two Kamir D apart and join the two spellings of Smith
    expect_identical(tab$name[match(c("0000-0000-0001-0017", "C-3456-2012"), tab$AU_ID)],
                     c("Kamir, Daxwyn", "Kamir, Dator"), info = f)
    expect_identical(tab$items[tab$AU_ID == "A-1234-2010"], 2, info = f)
  }
  # the data-frame form matches them too (a tab-delimited export read by
  # read.delim())
  W <- utils::read.delim(ids_fixture("wos_ids_tab.txt"), quote = "", encoding = "UTF-8")
  expect_identical(suppressMessages(impact(W, by = "AU_ID", indices = c("items", "h"))),
                   impact(read_quiet(ids_fixture("wos_ids_tab.txt")), by = "AU_ID",
                          indices = c("items", "h")))
  expect_error(impact(W[c("AU", "TC")], by = "AU_ID"), "matching \"RI\" or \"OI\"")
  # names as units merge the two people where only initials are written
  by_name <- impact(read_quiet(ids_fixture("wos_ids.txt")), indices = "items")
  expect_identical(sum(by_name$AU == "Kamir, D"), 1L)
})

test_that("ORCID iDs come first, and several ids or names of one person are resolved", {
  M <- read_quiet(ids_fixture("wos_ids.txt"))
  # record 4: Lee has both ids (the ORCID iD is taken, with its check
  # character in capitals); Quodax, Wynfel has two ResearcherIDs (the first
  # is taken; the other is not given to Quodax, Wanda)
  expect_identical(M$AU_ID[4], "0000-0000-0003-003X; E-1111-2014")
  # record 5: Lee's ResearcherID alone names the ORCID iD it stood beside;
  # two authors "Wang, Wei" with two ids cannot be told apart: none
  expect_identical(M$AU_ID[5], "0000-0000-0003-003X")
  tab <- impact(M, by = "AU_ID", indices = "items")
  expect_identical(tab$items[tab$AU_ID == "0000-0000-0003-003X"], 2)
  expect_false(any(c("F-2222-2015", "G-3333-2016", "H-4444-2017", "D-4567-2013") %in% tab$AU_ID))
})

test_that("names are compared without case, accents or punctuation, and initials agree", {
  # one author and one ResearcherID entry per case: matched or not
  cases <- read.csv(text = "
af,ri,matched
Müller; Jürgen,Muller; Jurgen,TRUE
O'Brien; Sean,OBRIEN; S.,TRUE
García-López; Ana María,Garcia Lopez; A. M.,TRUE
Smith; JA,Smith; John Andrew,TRUE
Smith; J. A.,Smith; John,TRUE
Smith; John,Smith; Jane,FALSE
Smith; John A.,Smith; Jane A.,FALSE
Lee; Kim,Li; Kim,FALSE
Kamir; D,Kamir; Dator,TRUE", stringsAsFactors = FALSE, encoding = "UTF-8", strip.white = TRUE)
  d <- data.frame(AF = sub(";", ",", cases$af), RI = paste0(sub(";", ",", cases$ri), "/A-1000-2010"))
  # the entries given to nobody are counted in a message
  expect_message(got <- ZARVO:::wos_author_ids(d)$AU_ID,
                 "3 of 9 entries of RI and OI matched no author", fixed = TRUE)
  expect_identical(!is.na(got), cases$matched)
  # the entries of a field may stand on lines of their own (BibTeX)
  d <- data.frame(AF = "Roe, Bea; Poe, Ed", RI = "Poe, Ed/B-2000-2011 Roe, Bea/C-3000-2012")
  expect_identical(ZARVO:::wos_author_ids(d)$AU_ID, "C-3000-2012; B-2000-2011")
  # without RI and OI, or with an AU_ID already, the table stays as it is
  d <- data.frame(AU = "Roe, B", TC = 1)
  expect_identical(ZARVO:::wos_author_ids(d), d)
})

test_that("AU, AF and AU_ID keep their places whatever placeholders are removed", {
  # the first author has no name but an id; the second a name but no id
  # in "Author full names" (read.csv() of a Scopus export, and read_works()):
  # once both 57001 and 57002 were named by the wrong author.  The missing
  # id is the one at its place in "Author(s) ID"
  f <- ids_fixture("scopus_placeholders.csv")
  S <- utils::read.csv(f, check.names = FALSE, encoding = "UTF-8")
  M <- read_quiet(f)
  expect_identical(M$AU, c("; Doe A.", "Smith J.; Doe A."))
  expect_identical(M$AU_ID, c("57001; 57002", "57003; 57002"))
  for (tab in list(suppressMessages(impact(S, by = "AU_ID", indices = "items")),
                   impact(M, by = "AU_ID", indices = "items"))) {
    expect_identical(tab$AU_ID, c("57001", "57002", "57003"))
    expect_identical(tab$name, c(NA, "Doe, Alice", "Smith, John"))
    expect_identical(tab$items, c(1, 2, 1))
  }
  # without "Author(s) ID" the author keeps an empty place
  S2 <- S[setdiff(names(S), "Author(s) ID")]
  expect_identical(ZARVO:::scopus_author_ids(S2)$AU_ID, c("57001; 57002", "; 57002"))
  # an OpenAlex author without an ORCID iD leaves an empty place in OI
  oa <- read_quiet(ids_fixture("openalex_orcid.jsonl"))
  expect_identical(oa$OI, "; 0000-0002-1825-0097")
  expect_identical(places(oa$AU_ID)[[1]], c("A1", "A2"))
})

test_that("the places of aligned fields survive the cleaning of random tables", {
  # random author lists with placeholders and blanks at random places in
  # each of AU, AF and AU_ID: after the cleaning, the k-th element of each
  # field is its k-th element before, or empty where it was a placeholder
  set.seed(23)
  n <- 300
  k <- sample(1:6, n, TRUE)
  spoil <- function(prefix) vapply(seq_len(n), function(i) {
    v <- paste0(prefix, i, "_", seq_len(k[i]))
    bad <- runif(k[i]) < 0.25
    v[bad] <- sample(c("[Anonymous]", "[No author name available]", "", " NA "), sum(bad), TRUE)
    paste(v, collapse = ";")
  }, "")
  d <- data.frame(AU = spoil("a"), AF = spoil("f"), AU_ID = spoil("i"))
  got <- ZARVO:::normalise_works(d, ";")
  for (col in names(d)) {
    before <- lapply(strsplit(d[[col]], ";", fixed = TRUE), function(v) {
      v <- trimws(v)
      v[!grepl("^[afi][0-9]", v)] <- ""
      # places after the last element are not written
      v[seq_len(max(c(0, which(nzchar(v)))))]
    })
    after <- lapply(got[[col]], function(x) if (is.na(x)) character(0)
                    else strsplit(x, "; ", fixed = TRUE)[[1]])
    expect_identical(after, before, info = col)
  }
})

test_that("an id is named by its most frequent name, the fullest of equally frequent ones", {
  mf <- ZARVO:::most_frequent_name
  expect_identical(mf(c("1", "1", "1", "2", "2"),
                      c("Lote, W.", "Lote, W.", "Lote, Wynvos", "Lote, W.", "Lote, Wynvos")),
                   c("1" = "Lote, W.", "2" = "Lote, Wynvos"))
  # equally long: the first in sort order
  expect_identical(mf(c("9", "9"), c("Roe, B", "Poe, B")), c("9" = "Poe, B"))
})
