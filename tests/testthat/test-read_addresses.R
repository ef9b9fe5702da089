# The columns of institutions and countries of the addresses.

test_that("the institution and country columns are what joining each field alone gives", {
  set.seed(11)
  for (case in 1:60) {
    n <- sample(1:30, 1)
    item <- sort(sample(n, sample(0:80, 1), TRUE))
    levels <- c("UNIV A", "\u00c9COLE B", "LAB C", "X", "", "UNIV A; LAB C")
    code <- sample(length(levels), length(item), TRUE)
    # values that repeat (a field of few values, or of one), values that do
    # not, and a value that is two of the others joined
    values <- list(AU_UN = levels, AU_CO = rev(levels), SAME = rep("X", length(levels)),
                   OWN = paste0("V", seq_along(levels)))
    # an unsorted order and a missing value take the general path
    if (case %% 5 == 0 && length(item) > 1) item <- rev(item)
    if (case %% 7 == 0) values$AU_CO[2] <- NA
    # items of many elements (here more than `wide`) are joined apart
    wide <- c(16L, 1L, 2L, 3L)[case %% 4 + 1L]
    got <- ZARVO:::join_codes(values, code, item, n, wide = wide)
    want <- lapply(values, function(v) ZARVO:::join_elements(v[code], item, n))
    expect_identical(got, want, info = paste("case", case))
  }
})

test_that("items with the same sequence of values share their joined value", {
  # four items of two elements, three of them the same pair; one of three
  # elements whose first two are that pair; one of one
  values <- list(AU_CO = c("USA", "CHINA", "JAPAN"))
  code <- c(1L, 2L, 1L, 2L, 2L, 1L, 1L, 2L, 1L, 2L, 3L, 3L)
  item <- c(1L, 1L, 2L, 2L, 3L, 3L, 5L, 5L, 6L, 6L, 6L, 7L)
  expect_identical(ZARVO:::join_codes(values, code, item, 7L),
                   list(AU_CO = c("USA; CHINA", "USA; CHINA", "CHINA; USA", NA, "USA; CHINA",
                                  "USA; CHINA; JAPAN", "JAPAN")))
})

test_that("cells cut one by one give the elements and notes of the joined cut", {
  # white space of every kind around and inside elements, empty elements,
  # placeholders in several cases, Latin-1 and accented text, missing cells
  set.seed(5)
  bits <- c("Univ X", " Univ X", "Univ X ", "Univ  X", "Univ\tX", "Univ\u00a0X", "\u00c9cole Y",
            iconv("\u00c9cole Y", "UTF-8", "latin1"), "NOTREPORTED", "NotReported", "n/a",
            "[Anonymous]", "", " ", "Lab Z, Paris, France", "Lab Z,  Paris,France ")
  for (n in c(1L, 7L, 400L)) {
    cells <- vapply(seq_len(n), function(i)
      paste(sample(bits, sample(0:4, 1), TRUE), collapse = sample(c(";", "; ", " ;  "), 1)), "")
    cells[sample(n, n %/% 7)] <- NA
    for (name in c("C1", "AU")) {
      n1 <- ZARVO:::new_notes()
      n2 <- ZARVO:::new_notes()
      expect_identical(ZARVO:::split_field(cells, ";", name, n1, alone = TRUE),
                       ZARVO:::split_field(cells, ";", name, n2), info = paste(n, name))
      expect_identical(as.list(n1), as.list(n2), info = paste(n, name))
    }
  }
})

test_that("a column proven in normal form is cut as the general cut cuts it", {
  # elements in normal form (repeated, accented, with commas and full
  # stops), cells of none to five of them, missing cells
  set.seed(23)
  bits <- c("Univ X, Paris, France", "Lab Z", "\u00c9cole Y, Lyon, France", "A. B. Inst, Rome",
            "Univ X, Paris, France.", "Z", "\u6771\u4eac\u5927\u5b66, Tokyo, Japan")
  expect_true(ZARVO:::normal_elements(bits))
  for (n in c(1L, 9L, 500L)) {
    cells <- vapply(seq_len(n), function(i) paste(sample(bits, sample(1:5, 1), TRUE),
                                                  collapse = "; "), "")
    cells[sample(n, n %/% 6)] <- NA
    want <- ZARVO:::split_field(cells, ";", "C1", value = FALSE, alone = TRUE)
    expect_identical(ZARVO:::normal_field_elements(cells),
                     want[c("item", "code", "levels", "n")], info = n)
    d <- data.frame(C1 = cells)
    expect_identical(ZARVO:::address_fields(d, proven = TRUE), ZARVO:::address_fields(d),
                     info = n)
  }
})
