# Field normalisation in the database form: the lazy table's unit columns
# against the in-memory impact(normalise =) on the same single-valued data,
# ties at the class boundaries included.

expect_normalised_database_agrees <- function(con) {
  set.seed(3)
  n <- 500
  M <- data.frame(AU = paste0("U", sample(1:40, n, TRUE)), WC = sample(c("A", "B", "C"), n, TRUE),
                  PY = sample(2018:2020, n, TRUE), TC = rpois(n, 3))
  M$TC[5] <- NA
  M$WC[7] <- NA
  M$TC[M$WC %in% "C" & M$PY == 2020] <- 0        # a set without citations
  write_table(con, "works", M)
  tb <- dplyr::tbl(con, "works")
  for (min_ref in c(1, 60)) {
    q <- impact(tb, by = "AU", citations = "TC", normalise = c("WC", "PY"),
                indices = c("items", "h"), min_reference = min_ref, na.rm = TRUE)
    expect_s3_class(q, "tbl_lazy")
    got <- as.data.frame(dplyr::collect(q))
    want <- suppressMessages(impact(M, by = "AU", normalise = c("WC", "PY"), na.rm = TRUE,
                                    indices = c("items", "h"), min_reference = min_ref))
    expect_equal(got, want, tolerance = 1e-12, label = paste("min_reference", min_ref))
  }
  # a window of years: the reference sets hold every item, the units the
  # items of the window
  q <- impact(tb, by = "AU", citations = "TC", years = "PY", normalise = c("WC", "PY"),
              indices = "items", min_reference = 1, na.rm = TRUE, since = 2019, now = 2025)
  want <- suppressMessages(impact(M, by = "AU", years = "PY", normalise = c("WC", "PY"),
                                  indices = "items", min_reference = 1, na.rm = TRUE,
                                  since = 2019, now = 2025))
  expect_equal(as.data.frame(dplyr::collect(q)), want, tolerance = 1e-12)
  # units and reference sets told apart byte for byte, as in memory, also
  # where the database compares text without case or accents (MySQL's and
  # MariaDB's default collation): four authors, sorted by their bytes, and
  # sets "A", "a" and "\u00e1"
  M3 <- data.frame(AU = c("Smith", "smith", "Sm\u00edth", "Smith", "smith", "Smith", "de Vries"),
                   WC = c("A", "a", "A", "a", "A", "\u00e1", "a"), TC = c(1, 2, 3, 4, 5, 6, 7))
  write_table(con, "names", M3)
  got <- as.data.frame(dplyr::collect(impact(dplyr::tbl(con, "names"), by = "AU",
                                             citations = "TC", normalise = "WC",
                                             indices = c("items", "h"), min_reference = 1)))
  want <- suppressMessages(impact(M3, by = "AU", normalise = "WC", indices = c("items", "h"),
                                  min_reference = 1))
  expect_identical(got$AU, want$AU)
  expect_equal(got, want, tolerance = 1e-12)
  # what the database cannot split or hold is refused, with the way out
  M2 <- M
  M2$WC[1] <- "A;B"
  write_table(con, "works2", M2)
  tb2 <- dplyr::tbl(con, "works2")
  expect_error(impact(tb2, by = "AU", citations = "TC", normalise = "WC", na.rm = TRUE),
               paste("the column \"WC\" holds several values separated by \";\", which are",
                     "split in memory only: collect the table first"), fixed = TRUE)
  expect_error(impact(tb, by = "AU", citations = "TC", normalise = "WC", reference_table = M),
               "reference_table cannot be used with a database table", fixed = TRUE)
  one <- as.data.frame(dplyr::collect(impact(tb, citations = "TC", normalise = "WC",
                                             indices = "items", na.rm = TRUE)))
  M$one <- "all"
  want <- suppressMessages(impact(M, by = "one", normalise = "WC", indices = "items",
                                  na.rm = TRUE))
  expect_equal(one, want[-1L], tolerance = 1e-12)
}

for (backend in names(database_backends)) {
  test_that(paste("impact(normalise =) on a", backend, "table agrees with the in-memory table"), {
    con <- database_backends[[backend]]()
    with_database_driver(expect_normalised_database_agrees(con))
  })
}
