# impact() on lazy database tables, against the in-memory impact() on the
# same data, in SQLite and in a PostgreSQL server of the test's own.

works <- function() {
  d <- data.frame(author = citations$author, cites = citations$citations,
                  year = citations$year)
  d$cites[c(3, 100)] <- NA         # two records with a missing count
  d$year[c(50, 51)] <- NA          # one with a missing year
  d$year[200] <- 2030              # an item after now
  rbind(d, data.frame(author = "Z999", cites = c(0, 0), year = 2020)) # uncited
}

expect_database_agrees <- function(con) {
  d <- works()
  DBI::dbWriteTable(con, "works", d, overwrite = TRUE)
  tb <- dplyr::tbl(con, "works")
  ind <- c("items", "citations", "cites_per_paper", "h", "g", "e", "hg", "a", "r", "h2",
           "i10", "w", "hirsch_a", "m_quotient", "citation_years", "cites_per_year",
           "acc1", "acc2", "acc5", "acc10", "acc20")
  for (na.rm in c(FALSE, TRUE)) {
    # the item after now gets the same message in both forms
    said <- function(expr) {
      out <- character()
      value <- withCallingHandlers(expr, message = function(m) {
        out <<- c(out, conditionMessage(m))
        invokeRestart("muffleMessage")
      })
      list(value = value, messages = out)
    }
    q <- said(impact(tb, by = "author", citations = "cites", years = "year", now = 2025,
                     na.rm = na.rm))
    want <- said(impact(d$cites, by = list(author = d$author), years = d$year,
                        now = 2025, na.rm = na.rm, indices = ind))
    expect_identical(q$messages, "1 item published after now = 2025 is counted with age 1\n")
    expect_identical(q$messages, want$messages)
    q <- q$value
    want <- want$value
    expect_s3_class(q, "tbl_lazy")
    got <- as.data.frame(dplyr::collect(q))
    expect_equal(got, want, tolerance = 1e-12, label = paste("na.rm =", na.rm))
  }
  one <- dplyr::collect(impact(tb, citations = "cites", indices = c("h", "g"), na.rm = TRUE))
  expect_equal(as.data.frame(one), impact(d$cites, indices = c("h", "g"), na.rm = TRUE))
  expect_error(impact(tb, by = "author", citations = "cites", indices = "rp"),
               "need the native routines and cannot be computed in the database", fixed = TRUE)
  expect_error(impact(tb, by = "Author", citations = "cites"),
               'by names the column "Author", which the table does not have; close: "author"',
               fixed = TRUE)
  expect_error(impact(tb, by = "author"), "citations must name a column", fixed = TRUE)
}

test_that("impact() on an SQLite table agrees with the in-memory table", {
  skip_if_not_installed("dbplyr")
  skip_if_not_installed("RSQLite")
  con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
  on.exit(DBI::dbDisconnect(con))
  expect_database_agrees(con)
})

test_that("impact() on a PostgreSQL table agrees with the in-memory table", {
  skip_if_not_installed("dbplyr")
  con <- local_postgres()
  # dbplyr notes once that the RPostgreSQL driver predates its current
  # backend interface; the translation is dbplyr's PostgreSQL one all the same
  withCallingHandlers(expect_database_agrees(con), warning = function(w) {
    if (grepl("old dbplyr interface", conditionMessage(w), fixed = TRUE))
      invokeRestart("muffleWarning")
  })
})
