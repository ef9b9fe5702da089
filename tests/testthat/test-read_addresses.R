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
