# What the app's table tells a reader: labels and definitions for every
# column of impact(), the reason of each empty cell, and the note on the
# record plot when the l_p ellipse and the l_inf rectangle coincide.

test_that("every column of impact() has a label and a definition", {
  cols <- c(unlist(impact_families, use.names = FALSE), app_normalised_columns)
  lab <- app_labels(cols)
  expect_false(any(lab$label == cols & !cols %in% c("maxprod")), label = "raw names left")
  expect_true(all(nzchar(lab$definition)))
  expect_false(anyDuplicated(lab$label) > 0)
  # a column the app does not know keeps its name, without a definition
  expect_identical(app_labels(c("Authors", "h"), p = 3)$label, c("Authors", "h-index"))
  expect_identical(app_labels(c("rp", "lp_a"), p = 3)$label, c("r_3", "l_3: items"))
  expect_identical(app_labels("rp", p = Inf)$label, "r_Inf")
})

test_that("each column with empty cells gets its reason", {
  tab <- data.frame(AU = c("A", "B"), h = c(0, 2), hirsch_a = c(NA, 1.5),
                    hm = c(NA, NA), m_quotient = c(NA, 0.5), items = c(1, 2),
                    mncs = c(1.2, NA))
  cases <- list(
    list(counting = "fractional", undated = 0L, col = "hm", says = "no fractional form"),
    list(counting = "full", undated = 0L, col = "hirsch_a", says = "h = 0"),
    list(counting = "full", undated = 3L, col = "m_quotient", says = "without a year"),
    list(counting = "full", undated = 0L, col = "hm", says = "lacks what it needs"),
    list(counting = "full", undated = 0L, col = "mncs", says = "without scored items")
  )
  for (cs in cases) {
    why <- app_na_reasons(tab, cs$counting, cs$undated)
    expect_setequal(names(why), c("hirsch_a", "hm", "m_quotient", "mncs"))
    expect_match(why[[cs$col]], cs$says, fixed = TRUE, label = paste(cs$col, cs$counting))
  }
  expect_identical(app_na_reasons(tab[2, c("AU", "h", "items")]), stats::setNames(character(), character()))
  # the detail table shows the reason where the value is missing
  rows <- app_row_table(tab[1, ], app_na_reasons(tab, "fractional"))
  expect_identical(rows$value[rows$index == "hm-index"], "\u2013")
  expect_match(rows$meaning[rows$index == "hm-index"], "no fractional form", fixed = TRUE)
  expect_identical(rows$value[rows$index == "Items"], "1")
  expect_identical(app_row_table(data.frame(e = 12.34567))$value, "12.35")
})

test_that("the record note appears exactly when the l_p ellipse meets the l_inf rectangle", {
  cases <- list(
    # one item far above the rest: both figures stand on it alone
    list(x = c(142, 14, 12, 9, 5, 5, 5, 4, 1, 1), p = 2, note = TRUE),
    list(x = c(1000, 3, 2, 1), p = 1.5, note = TRUE),
    # an even record: the ellipse reaches further along the items
    list(x = c(10, 9, 8, 7, 6, 5), p = 2, note = FALSE),
    list(x = c(0, 0, 0), p = 2, note = FALSE),
    list(x = numeric(), p = 2, note = FALSE),
    list(x = c(142, 1), p = Inf, note = FALSE)
  )
  for (cs in cases) {
    note <- app_record_note(cs$x, cs$p)
    expect_identical(!is.null(note), cs$note, label = paste(cs$x[1:2], collapse = ","))
    if (cs$note) {
      li <- lp_index(cs$x, Inf)
      expect_match(note, sprintf("rectangle (%g by %g)", li[["a"]], li[["b"]]), fixed = TRUE)
    }
  }
})

test_that("the pictures are saved as PNG files", {
  f <- tempfile(fileext = ".png")
  app_png(f, function() plot_record(c(5, 3, 1)))
  expect_identical(readBin(f, "raw", 8L), as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)))
})
