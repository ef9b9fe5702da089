# The columns of institutions and countries of the addresses.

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
