# Scopus CSV: the whole-text searches over the author names, and the
# columns of institutions and countries.

test_that("searches over the joined strings give what a search of each string gives", {
  x <- c("Smith, John (57001); Dup\u00f3nt, Ana\u00efs (57002)", "Lee, K. (9)", "A (b) c (5)",
         "", "\u00e9", "X (1); Y (2); Z (3)")
  pats <- list(c(ZARVO:::named_id_tail, ""), c(ZARVO:::named_id_whole, "\\1"))
  for (p in pats) {
    want <- gsub(p[1], p[2], x, perl = TRUE)
    # in one piece, and cut into pieces of a few strings
    for (chunk in c(2^30, 20, 1)) {
      got <- ZARVO:::gsub_lines(p[1], p[2], x, chunk = chunk)
      expect_identical(got, want, info = paste(p[1], chunk))
      expect_identical(Encoding(got), Encoding(want))
    }
  }
  expect_identical(ZARVO:::gsub_lines("a", "b", character(0)), character(0))
  # a cell that holds a line end is not in the usual form (it is read
  # element by element)
  expect_identical(ZARVO:::named_ids_in_form(c("A (1)", "A\n(1)", "A (1); B\n(2)")),
                   c(TRUE, FALSE, FALSE))
})

test_that("the institution and country columns are what joining each field alone gives", {
  set.seed(11)
  for (case in 1:20) {
    n <- sample(1:30, 1)
    item <- sort(sample(n, sample(0:80, 1), TRUE))
    levels <- c("UNIV A", "\u00c9COLE B", "LAB C", "X")
    code <- sample(length(levels), length(item), TRUE)
    values <- list(AU_UN = levels, AU_CO = rev(levels))
    # an unsorted order and a missing value take the general path
    if (case %% 5 == 0 && length(item) > 1) item <- rev(item)
    if (case %% 7 == 0) values$AU_CO[2] <- NA
    got <- ZARVO:::join_codes(values, code, item, n)
    want <- lapply(values, function(v) ZARVO:::join_elements(v[code], item, n))
    expect_identical(got, want, info = paste("case", case))
  }
})
