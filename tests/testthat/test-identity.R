# Units by identifier: one row per id, with the name given most often for it.

test_that("by = \"AU_ID\" gives one row per id, with its most frequent name", {
  # one person under two spellings (id 1), two people of one name (ids 3, 4)
  M <- data.frame(AU = c("SMITH J;DOE A", "SMITH J", "SMYTH J", "LEE K", "LEE K"),
                  AU_ID = c("1;2", "1", "1", "3", "4"),
                  TC = c(5, 3, 1, 7, 2))
  tab <- impact(M, by = "AU_ID", indices = c("items", "h"))
  expect_identical(tab, data.frame(AU_ID = c("1", "2", "3", "4"),
                                   name = c("SMITH J", "DOE A", "LEE K", "LEE K"),
                                   items = c(3, 1, 1, 1), h = c(2, 1, 1, 1)))
  # names as units merge the two LEE K and split SMITH J
  expect_identical(impact(M, indices = "items")$items, c(1, 2, 2, 1))
  # ties of names go to the first in sort order
  expect_identical(ZARVO:::most_frequent_name(c("9", "9", "8"), c("B", "A", "C")),
                   c("8" = "C", "9" = "A"))
})

test_that("a Scopus table gives its ids from \"Author full names\"", {
  S <- data.frame(Authors = c("Smith J.; Doe A.", "Smith J.", "Smith J."),
                  `Author full names` = c("Smith, John (57001); Doe, Alice (57002)",
                                          "Smith, John (57001)", "Smith, Jane (57003)"),
                  `Cited by` = c(4, 2, 8), check.names = FALSE)
  tab <- impact(S, by = "AU_ID", indices = c("items", "citations"))
  expect_identical(tab$AU_ID, c("57001", "57002", "57003"))
  expect_identical(tab$name, c("Smith, John", "Doe, Alice", "Smith, Jane"))
  expect_identical(tab$citations, c(6, 4, 8))
  items <- unit_items(S, by = "AU_ID", unit = "57001")
  expect_identical(items$`Cited by`, c(4, 2))
  expect_error(impact(S[c(1, 3)], by = "AU_ID"), "needs a column of author identifiers")
})

test_that("unit_items() gives the rows behind a unit's numbers", {
  M <- data.frame(AU = c("SMITH J;DOE A", "DOE A", "SMITH J", "SMITH J", " SMITH J"),
                  TC = c(10, 4, 0, 7, 7), PY = 2019:2023)
  it <- unit_items(M, unit = "SMITH J")
  # 10, 7, 7, 0: h = 3; ties keep the order of the table
  expect_identical(it$TC, c(10, 7, 7, 0))
  expect_identical(it$PY, c(2019L, 2022L, 2023L, 2021L))
  expect_identical(it$rank, 1:4)
  expect_identical(it$h_core, c(TRUE, TRUE, TRUE, FALSE))
  # the same numbers as impact()
  row <- impact(M, indices = c("items", "h"))
  expect_identical(row$h[row$AU == "SMITH J"], as.double(sum(it$h_core)))
  expect_identical(nrow(unit_items(M, unit = "NOBODY")), 0L)
  expect_identical(nrow(unit_items(M, by = "PY", unit = 2020)), 1L)
  expect_error(unit_items(M), "unit must be a single unit of the column \"AU\"")
  expect_error(unit_items(M$TC, unit = "A"), "M must be a data frame")
})
