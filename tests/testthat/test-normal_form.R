# The proofs that a column is already in normal form: wherever they say so,
# cleaning the column must change nothing and note nothing.

# cells and elements with each fault that cleaning mends, and clean ones
normal_pool <- c("A", "Smith, J.", "B C", "\u00c9cole X", "na", "NA", "Nana", "n/a", "N/A X",
                 "[x]", "a[b", " A", "A ", "A  B", "A\tB", "A\u00a0B", "A\nB", "", "A;B",
                 "Not Reported", "ANONYMOUS", "Anonymous X", "UNIV \u00c9", "A\u2003B")

test_that("a column said to be in normal form comes out of cleaning as it is", {
  set.seed(5)
  said <- 0
  for (case in 1:400) {
    # cells of one to four elements from a small pool, joined by the usual
    # separator or by a faulty one; some missing
    pool <- sample(normal_pool, sample(2:6, 1))
    if (case %% 3 == 0) pool <- pool[!grepl("^$|^ | $|  |[[;\t\n\u00a0\u2003]", pool) &
                                     !tolower(pool) %in% ZARVO:::placeholders]
    if (!length(pool)) next
    v <- vapply(seq_len(sample(1:8, 1)), function(i)
      paste(sample(pool, sample(1:4, 1), TRUE),
            collapse = sample(c("; ", "; ", "; ", ";", " ; ", "; ; "), 1)), "")
    v[sample(length(v), sample(0:2, 1), TRUE)] <- NA
    if (ZARVO:::normal_cells(v)) {
      said <- said + 1
      for (aligned in c(FALSE, TRUE)) {
        notes <- ZARVO:::new_notes()
        expect_identical(ZARVO:::rejoin_field(v, ";", "AU", notes, aligned), v, info = toString(v))
        expect_identical(ls(notes), character(0))
      }
    }
    # the elements of the pool: every join of them is clean when they are
    if (ZARVO:::normal_elements(pool)) {
      w <- vapply(1:5, function(i) paste(sample(pool, sample(1:4, 1), TRUE), collapse = "; "), "")
      expect_true(ZARVO:::normal_cells(w), info = toString(w))
      expect_identical(ZARVO:::rejoin_field(w, ";", "C1"), w, info = toString(w))
    }
  }
  # the cases above are not all of one kind
  expect_gt(said, 50)
  expect_lt(said, 350)
})

test_that("each fault of a cell or an element is seen", {
  bad <- c(" A", "A ", "A  B", "A\tB", "A\u00a0B", "A\nB", "A\rB", "A\u2003B", "[x]", "A;B",
           "A ;B", ";A", "A;", "na", "N/A", "A; NA", "Not Reported; B", "A; ; B", "")
  for (x in bad) expect_false(ZARVO:::normal_cells(c("A; B", x)), info = x)
  for (x in setdiff(bad, c("A ;B", "A; NA", "Not Reported; B", "A; ; B")))
    expect_false(ZARVO:::normal_elements(c("A", x)), info = x)
  expect_false(ZARVO:::normal_elements(c("A", NA)))
  # Latin-1 text is converted by cleaning, so it is not in normal form
  lat <- iconv("\u00c9cole", "UTF-8", "latin1")
  expect_false(ZARVO:::normal_cells(lat))
  expect_false(ZARVO:::normal_elements(lat))
  # the joints of the cells are not taken for white space
  expect_false(grepl(ZARVO:::wide_space, "\n", perl = TRUE, useBytes = TRUE))
  good <- c("A; B", "\u00c9cole X; Nana", "Anonymous X", NA, "NAN; X NA")
  expect_true(ZARVO:::normal_cells(good))
  expect_true(ZARVO:::normal_elements(c("A", "\u00c9cole X", "Nana", "NAN")))
})

test_that("read_works() gives the same table whether or not the reader proved columns clean", {
  f <- testthat::test_path("fixtures", "exports", "scopus.csv")
  dec <- ZARVO:::decode_export(f)
  works <- ZARVO:::read_csv_export(dec, ",", ZARVO:::scopus_csv_fields)
  normal <- attr(works, "normal_columns")
  expect_true(all(c("AU_UN", "AU_CO") %in% normal))
  attr(works, "normal_columns") <- NULL
  n1 <- ZARVO:::new_notes()
  n2 <- ZARVO:::new_notes()
  expect_identical(ZARVO:::normalise_works(works, ";", n1, normal = normal),
                   ZARVO:::normalise_works(works, ";", n2))
  expect_identical(as.list(n1), as.list(n2))
  # the attribute does not reach the user
  expect_null(attr(suppressMessages(read_works(f)), "normal_columns"))
})
