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
  expect_setequal(normal, c("AF", "AU_ID", "Author full names", "AU_UN", "AU_CO"))
  attr(works, "normal_columns") <- NULL
  n1 <- ZARVO:::new_notes()
  n2 <- ZARVO:::new_notes()
  expect_identical(ZARVO:::normalise_works(works, ";", n1, normal = normal),
                   ZARVO:::normalise_works(works, ";", n2))
  expect_identical(as.list(n1), as.list(n2))
  # the attribute does not reach the user
  expect_null(attr(suppressMessages(read_works(f)), "normal_columns"))
})
