# The proof that a column built from elements is already in normal form:
# wherever it holds, cleaning the column must change nothing and note
# nothing.

# elements with each fault that cleaning mends, and clean ones
normal_pool <- c("A", "Smith, J.", "B C", "\u00c9cole X", "na", "NA", "Nana", "n/a", "N/A X",
                 "[x]", "a[b", " A", "A ", "A  B", "A\tB", "A\u00a0B", "A\nB", "", "A;B",
                 "Not Reported", "ANONYMOUS", "Anonymous X", "UNIV \u00c9", "A\u2003B")

test_that("cells joined from elements proved clean come out of cleaning as they are", {
  set.seed(5)
  said <- 0
  for (case in 1:300) {
    pool <- sample(normal_pool, sample(1:5, 1))
    if (case %% 2 == 0) pool <- pool[!grepl("^$|^ | $|  |[[;\t\n\u00a0\u2003]", pool) &
                                     !tolower(pool) %in% ZARVO:::placeholders]
    if (!length(pool) || !ZARVO:::normal_elements(pool)) next
    said <- said + 1
    v <- vapply(1:6, function(i) paste(sample(pool, sample(1:4, 1), TRUE), collapse = "; "), "")
    v[sample(6, sample(0:2, 1))] <- NA
    for (aligned in c(FALSE, TRUE)) {
      notes <- ZARVO:::new_notes()
      expect_identical(ZARVO:::rejoin_field(v, ";", "C1", notes, aligned), v, info = toString(v))
      expect_identical(ls(notes), character(0))
    }
  }
  # the cases above are not all of one kind
  expect_gt(said, 50)
  expect_lt(said, 250)
})

test_that("each fault of an element is seen", {
  bad <- c(" A", "A ", "A  B", "A\tB", "A\u00a0B", "A\nB", "A\rB", "A\u2003B", "[x]", "A;B",
           ";A", "A;", "na", "N/A", "Not Reported", "ANONYMOUS", "")
  for (x in bad) expect_false(ZARVO:::normal_elements(c("A", x)), info = x)
  expect_false(ZARVO:::normal_elements(c("A", NA)))
  # Latin-1 text is converted by cleaning, so it is not in normal form
  expect_false(ZARVO:::normal_elements(iconv("\u00c9cole", "UTF-8", "latin1")))
  expect_true(ZARVO:::normal_elements(c("A", "\u00c9cole X", "Nana", "NAN", "Anonymous X")))
  expect_true(ZARVO:::normal_elements(character(0)))
})

test_that("read_works() gives the same table whether or not the reader proved columns clean", {
  f <- testthat::test_path("fixtures", "exports", "scopus.csv")
  works <- ZARVO:::read_csv_export(ZARVO:::decode_export(f), ",", ZARVO:::scopus_csv_fields)
  normal <- attr(works, "normal_columns")
  expect_setequal(normal, c("Author full names", "AU_UN", "AU_CO"))
  attr(works, "normal_columns") <- NULL
  n1 <- ZARVO:::new_notes()
  n2 <- ZARVO:::new_notes()
  expect_identical(ZARVO:::normalise_works(works, ";", n1, normal = normal),
                   ZARVO:::normalise_works(works, ";", n2))
  expect_identical(as.list(n1), as.list(n2))
  # the attribute does not reach the user
  expect_null(attr(suppressMessages(read_works(f)), "normal_columns"))
})

test_that("the tagged readers' marks of normal form leave the cleaning's table and notes as they are", {
  # the exports of the fixtures, and one with the faults the marks must
  # leave to the cleaning: placeholders, a cell to split again, spaces to
  # mend, an empty cell
  quirks <- c("TY  - JOUR", "AU  - [Anonymous]", "AU  - Doe, A.", "TI  - Two  spaces", "T2  - NA",
              "KW  - a;b", "KW  - c", "DO  - ", "ER  - ", "TY  - JOUR", "AU  - Lee, K.",
              "TI  - Clean", "T2  - Journal", "M3  - Article", "ER  - ")
  texts <- list(ris = ZARVO:::read_ris(enc2utf8(paste0(quirks, "\n", collapse = ""))))
  for (f in c("wos.txt", "scopus.ris")) {
    path <- testthat::test_path("fixtures", "exports", f)
    dec <- ZARVO:::decode_export(path)
    texts[[f]] <- if (endsWith(f, ".txt")) ZARVO:::read_wos_plain(dec) else ZARVO:::read_ris(dec)
  }
  for (nm in names(texts)) {
    d <- texts[[nm]]
    normal <- attr(d, "normal_columns")
    except <- attr(d, "normal_except")
    if (nm != "ris") expect_true(length(normal) > 2L, info = nm)
    attr(d, "normal_except") <- attr(d, "normal_columns") <- NULL
    n1 <- ZARVO:::new_notes()
    n2 <- ZARVO:::new_notes()
    expect_identical(ZARVO:::normalise_works(d, ";", n1, normal = normal, except = except),
                     ZARVO:::normalise_works(d, ";", n2), info = nm)
    expect_identical(as.list(n1), as.list(n2), info = nm)
  }
  # the quirks: the rows with a placeholder or a cell to split are marked,
  # the column with spaces to mend is not marked at all
  d <- texts$ris
  expect_identical(attr(d, "normal_except")[c("AU", "SO", "DE")], list(AU = 1L, SO = 1L, DE = 1L))
  expect_false("TI" %in% c(attr(d, "normal_columns"), names(attr(d, "normal_except"))))
})

test_that("each element is tested alone as all of them are together", {
  bad <- c(" A", "A ", "A  B", "A\tB", "A\u00a0B", "[x]", "A;B", "na", "N/A", "")
  good <- c("A", "\u00c9cole X", "Nana", "Anonymous X")
  x <- c(good, bad, NA)
  expect_identical(ZARVO:::normal_each(x), rep(c(TRUE, FALSE), c(length(good), length(bad) + 1L)))
  for (i in seq_along(x)) expect_identical(ZARVO:::normal_elements(x[i]), ZARVO:::normal_each(x)[i])
})

test_that("only the rows the reader could not prove are cleaned, to the same table and notes", {
  # Web of Science addresses whose institutions have faults: the rows of
  # AU_UN with one are marked, and cleaning them alone gives what cleaning
  # the whole table gives
  set.seed(8)
  insts <- c("Univ A", "Univ  B", "NOTREPORTED", "Univ \u00c9", "[Univ] C", "n/a", "Inst F",
             "Univ G", "Univ H")
  partial <- 0L
  for (case in 1:20) {
    recs <- unlist(lapply(1:8, function(i) {
      c("PT J", paste0("AU X", i), paste0(c("C1 ", "   ", "   "), "[X] ", sample(insts, 3L, TRUE),
                                         ", City, Land."), paste0("UT WOS:", i), "ER")
    }))
    d <- ZARVO:::read_wos_plain(enc2utf8(paste0(recs, "\n", collapse = "")))
    except <- attr(d, "normal_except")
    normal <- attr(d, "normal_columns")
    attr(d, "normal_except") <- attr(d, "normal_columns") <- NULL
    rows <- except$AU_UN
    partial <- partial + (length(rows) > 0L && length(rows) < 8L)
    n1 <- ZARVO:::new_notes()
    n2 <- ZARVO:::new_notes()
    expect_identical(ZARVO:::normalise_works(d, ";", n1, normal = normal, except = except),
                     ZARVO:::normalise_works(d, ";", n2))
    expect_identical(as.list(n1), as.list(n2))
  }
  expect_gt(partial, 5L)
})

test_that("the rows found from a column's gathered text are all that cleaning changes", {
  # the text of a column as the tagged readers gather it: each cell after
  # 0x1f, one 0x1f at the end, missing cells left out
  gathered <- function(v) paste0("\037", paste0(v[!is.na(v)], collapse = "\037"), "\037")
  frame <- function(v, name) {
    d <- data.frame(x = v, stringsAsFactors = FALSE)
    names(d) <- name
    d
  }
  cleaned <- function(v, name, except = NULL) {
    notes <- ZARVO:::new_notes()
    normal <- if (!is.null(except) && !length(except[[1L]])) name
    if (!is.null(normal)) except <- NULL
    list(ZARVO:::normalise_works(frame(v, name), ";", notes, normal = normal, except = except),
         as.list(notes))
  }
  rows <- function(v, name) ZARVO:::normal_rows(v, name, gathered(v))
  # the rows found are cleaned alone, to the table and notes of cleaning all
  same <- function(v, name) {
    r <- rows(v, name)
    if (is.null(r)) return(NA)
    except <- stats::setNames(list(r), name)
    expect_identical(cleaned(v, name, except), cleaned(v, name), info = c(name, v))
    length(r) == 0L
  }
  base <- c("Alpha beta", "Gamma; Delta", NA, "\u00c9cole; Z")
  faults <- c(" lead", "trail ", "two  spaces", "", "nb\u00a0sp", "em\u2003sp", "[Anonymous]",
              "NA", "n/a", "A; ;B", "A;B", "A ;B", ";A", "A; Notreported")
  for (name in c("TI", "AU", "DE", "PT")) {
    expect_identical(rows(base, name), integer(0), info = name)
    expect_true(same(base, name), info = name)
    for (x in faults) same(c(base, x), name)
  }
  # white space to mend leaves the whole column to the cleaning; a
  # placeholder or a cell to split again is its row alone
  for (x in faults[1:6]) for (name in c("TI", "AU")) expect_null(rows(c(base, x), name), info = x)
  expect_identical(rows(c(base, "[Anonymous]", "A"), "TI"), 5L)
  expect_identical(rows(c(base, "A;B", "na; B", "A"), "AU"), 5:6)
  expect_identical(rows(c(base, "A;B"), "TI"), integer(0))
  # counts and years are read again whatever they hold
  expect_null(ZARVO:::normal_rows(c("1", "2"), "TC", gathered(c("1", "2"))))
  # random columns: the rows found are enough, and a column that cleaning
  # keeps is found to need none (but a column of missing values, which the
  # cleaning passes by anyway, and authors with an empty first place, which
  # it writes again as they were)
  set.seed(61)
  pool <- c("Smith, J", "Doe, A", "M\u00fcller, K", "x", faults)
  partial <- 0L
  for (case in 1:300) {
    n <- sample(1:6, 1L)
    v <- vapply(seq_len(n), function(i) paste(sample(pool, sample(1:3, 1L), TRUE), collapse = "; "), "")
    v[sample(n, 1L)] <- if (case %% 4L == 0L) NA else v[1L]
    for (name in c("AU", "TI")) {
      r <- rows(v, name)
      if (!is.null(r)) partial <- partial + (length(r) > 0L)
      same(v, name)
      whole <- cleaned(v, name)
      if (identical(whole[[1L]][[1L]], v) && !length(whole[[2L]]) && any(!is.na(v)) &&
          !(name == "AU" && any(startsWith(v, ";"), na.rm = TRUE)))
        expect_identical(r, integer(0), info = c(name, v))
    }
  }
  expect_gt(partial, 20L)
})
