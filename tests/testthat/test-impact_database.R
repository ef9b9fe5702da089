# impact() on lazy database tables, against the in-memory impact() on the
# same data, in SQLite and in PostgreSQL and MariaDB servers of the test's own.

works <- function() {
  d <- data.frame(author = citations$author, cites = citations$citations,
                  year = citations$year)
  d$cites[c(3, 100)] <- NA         # two records with a missing count
  d$year[c(50, 51)] <- NA          # one with a missing year
  d$year[200] <- 2030              # an item after now
  d$author[c(300, 301)] <- NA      # a record whose key is NULL
  d <- rbind(d, data.frame(author = "Z999", cites = c(0, 0), year = 2020)) # uncited
  # an early item without a count: the career starts with the first counted one
  rbind(d, data.frame(author = "Z998", cites = c(NA, 5, 3), year = c(1990, 2020, 2021)))
}

# rows in the order of the in-memory table (bytes, NULL keys last)
collected <- function(q, by) {
  got <- as.data.frame(dplyr::collect(q))
  got <- got[do.call(order, c(unname(got[by]), na.last = TRUE, method = "radix")), ,
             drop = FALSE]
  rownames(got) <- NULL
  got
}

expect_database_agrees <- function(con) {
  d <- works()
  write_table(con, "works", d)
  tb <- dplyr::tbl(con, "works")
  ind <- c("items", "citations", "cites_per_paper", "h", "g", "e", "hg", "a", "r", "h2",
           "i10", "w", "hirsch_a", "m_quotient", "citation_years", "cites_per_year",
           "acc1", "acc2", "acc5", "acc10", "acc20")
  # the item after now gets the same message in both forms
  said <- function(expr) {
    out <- character()
    value <- withCallingHandlers(expr, message = function(m) {
      out <<- c(out, conditionMessage(m))
      invokeRestart("muffleMessage")
    })
    list(value = value, messages = out)
  }
  for (na.rm in c(FALSE, TRUE)) {
    q <- said(impact(tb, by = "author", citations = "cites", years = "year", now = 2025,
                     na.rm = na.rm))
    want <- said(impact(d$cites, by = list(author = d$author), years = d$year,
                        now = 2025, na.rm = na.rm, indices = ind))
    expect_identical(q$messages, "1 item published after now = 2025 is counted with age 1\n")
    expect_identical(q$messages, want$messages)
    q <- q$value
    want <- want$value
    expect_s3_class(q, "tbl_lazy")
    expect_equal(collected(q, "author"), want, tolerance = 1e-12, label = paste("na.rm =", na.rm))
  }
  # a few columns alone, and a time window, as in memory
  for (ind1 in list(c("h", "g"), c("e", "i10"), c("items", "cites_per_year"), "acc5")) {
    q <- impact(tb, by = "author", citations = "cites", years = "year", now = 2025,
                na.rm = TRUE, indices = ind1, since = 2010, until = 2020)
    want <- impact(d$cites, by = list(author = d$author), years = d$year, now = 2025,
                   na.rm = TRUE, indices = ind1, since = 2010, until = 2020)
    expect_equal(collected(q, "author"), want, tolerance = 1e-12, label = toString(ind1))
  }
  one <- dplyr::collect(impact(tb, citations = "cites", indices = c("h", "g"), na.rm = TRUE))
  expect_equal(as.data.frame(one), impact(d$cites, indices = c("h", "g"), na.rm = TRUE))

  # the planted fault of a career that keeps items without a count gives
  # citation_years 36 here (1990 to 2025) instead of 6 (2020 to 2025)
  z <- collected(impact(dplyr::filter(tb, author == "Z998"), by = "author",
                        citations = "cites", years = "year", now = 2025, na.rm = TRUE,
                        indices = c("items", "h", "m_quotient", "citation_years",
                                    "cites_per_year")), "author")
  expect_equal(z, data.frame(author = "Z998", items = 2, h = 2, m_quotient = 2 / 6,
                             citation_years = 6, cites_per_year = 8 / 6))

  # the key NULL matches itself in the career: m_quotient 2 / 13, not 0
  nul <- d[is.na(d$author), ]
  expect_equal(nrow(nul), 2L)
  expect_message(q <- impact(tb, by = "author", citations = "cites", years = "year",
                             now = 2025, indices = c("h", "citation_years", "m_quotient")),
                 "1 item published after now")
  q <- collected(q, "author")
  expect_equal(q[is.na(q$author), "m_quotient"],
               min(nul$cites, 2) / (2025 - min(nul$year) + 1))

  # the query's own columns cannot meet the user's: a key named like one
  # of them groups by the key
  d2 <- data.frame(zv_c = c("A", "A", "B"), .c = c("A", "A", "B"), x = c(3, 2, 9),
                   zzv_y = 2000, check.names = FALSE)
  write_table(con, "clash", d2)
  tc <- dplyr::tbl(con, "clash")
  for (key in c("zv_c", ".c")) {
    got <- collected(impact(tc, by = key, citations = "x", years = "zzv_y", now = 2001,
                            indices = c("items", "h", "m_quotient")), key)
    expect_equal(got[[key]], c("A", "B"), label = key)
    expect_equal(got$h, c(2, 1), label = key)
    expect_equal(got$m_quotient, c(1, 0.5), label = key)
  }

  # keys are told apart byte for byte, as in memory, also where the
  # database compares text without case, accents or trailing spaces (the
  # default collation of MySQL and MariaDB); a record of "Smith" with items
  # in two years keeps one career
  d3 <- data.frame(author = c("Smith", "smith", "Sm\u00edth", "Smith ", "Smith", NA, "de Vries"),
                   cites = c(5, 4, 3, 2, 1, 7, 1),
                   year = c(2000, 2001, 2002, 2003, 2010, 2004, 2005))
  write_table(con, "names", d3)
  ind3 <- c("items", "citations", "h", "g", "m_quotient", "citation_years")
  got <- collected(impact(dplyr::tbl(con, "names"), by = "author", citations = "cites",
                          years = "year", now = 2020, indices = ind3), "author")
  want <- impact(d3$cites, by = list(author = d3$author), years = d3$year, now = 2020,
                 indices = ind3)
  expect_identical(got$author, want$author)
  expect_equal(got, want)
  # and sorted as in memory, by the bytes ("de Vries" after "Smith"), not
  # by a collation that ignores case ("de Vries" first, "Smith" and "smith"
  # in no particular order); where NULL goes is the database's choice
  q <- dplyr::collect(impact(dplyr::tbl(con, "names"), by = "author", citations = "cites",
                             indices = "h"))$author
  expect_identical(q[!is.na(q)], want$author[!is.na(want$author)])

  # what the database cannot honour is refused
  refused <- list(
    list(quote(impact(tb, by = "author", citations = "cites", indices = "rp")),
         "need the native routines and cannot be computed in the database"),
    list(quote(impact(tb, by = "author", citations = "cites", p = 3)),
         "p cannot be used on a database table"),
    list(quote(impact(tb, by = "author", citations = "cites", authors = "year")),
         "authors cannot be used on a database table"),
    list(quote(impact(tb, by = "author", citations = "cites", counting = "fractional")),
         "counting = \"fractional\" cannot be used on a database table"),
    list(quote(impact(tb, by = c("author", "author"), citations = "cites")),
         "by names the column \"author\" twice"),
    list(quote(impact(tc, by = "x", citations = "x", indices = "items")), NA),
    list(quote(impact(tb, by = "Author", citations = "cites")),
         'by names the column "Author", which the table does not have; close: "author"'),
    list(quote(impact(tb, by = "author")), "citations must name a column"))
  for (r in refused) {
    if (is.na(r[[2]])) expect_no_error(eval(r[[1]])) else
      expect_error(eval(r[[1]]), r[[2]], fixed = TRUE, class = "zarvo_error",
                   label = deparse(r[[1]]))
  }
  write_table(con, "hc", data.frame(h = c("A", "B"), cites = 1))
  expect_error(impact(dplyr::tbl(con, "hc"), by = "h", citations = "cites"),
               "by names the column \"h\", which is also a column of the result", fixed = TRUE)
}

# A record of more items than the square root of the largest int: its ranks
# squared (g, h2) and h times g pass 2^31, which a product of ints cannot
# hold where a sum of ints is an int (MS SQL).  Hand-derived: 50,000 items
# cited 60,000 times each give h = g = hg = 50,000, h2 = 244 (244^2 <=
# 60,000 < 245^2), e = sqrt(50,000 * 60,000 - 50,000^2) and hirsch_a =
# 3e9 / 50,000^2 = 1.2.
expect_database_squares_exact <- function(con) {
  n <- 50000
  d <- data.frame(author = c(rep("A", n), "B"), cites = c(rep(60000, n), 3))
  write_table(con, "longest", d)
  ind <- c("h", "g", "h2", "hg", "e", "hirsch_a")
  got <- collected(impact(dplyr::tbl(con, "longest"), by = "author", citations = "cites",
                          indices = ind), "author")
  expect_equal(unlist(got[1L, ind]), c(h = n, g = n, h2 = 244, hg = n,
                                       e = sqrt(n * 60000 - n^2), hirsch_a = 1.2))
  expect_equal(got, impact(d$cites, by = list(author = d$author), indices = ind))
}

# counts that the in-memory form refuses are refused by the query, with the
# in-memory message and the record that holds one
# (infinite = FALSE: MySQL's DOUBLE holds no infinity, so that case cannot
# arise there)
expect_database_checks_counts <- function(con, text = TRUE, infinite = TRUE) {
  cases <- list(
    list(c(3, -1, 2), "citations must not contain negative citation counts: the column \"cites\" holds -1 (author = \"B\")"),
    list(c(3, Inf, 2), "citations must not contain infinite values: the column \"cites\" holds Inf (author = \"B\")"),
    list(c(-Inf, 1, 2), "citations must not contain infinite values: the column \"cites\" holds -Inf (author = \"A\")"))
  if (!infinite) cases <- cases[1L]
  for (cs in cases) {
    write_table(con, "bad", data.frame(author = c("A", "B", "B"), cites = cs[[1]]))
    expect_error(impact(dplyr::tbl(con, "bad"), by = "author", citations = "cites"),
                 cs[[2]], fixed = TRUE, class = "zarvo_error")
    expect_error(dplyr::collect(impact(dplyr::tbl(con, "bad"), citations = "cites",
                                       indices = "h")),
                 sub(" \\(author.*", "", cs[[2]]), fixed = TRUE)
  }
  write_table(con, "txt", data.frame(author = "A", cites = c("3", "abc")))
  expect_error(impact(dplyr::tbl(con, "txt"), by = "author", citations = "cites"),
               "citations must name a numeric column: the column \"cites\" holds character values",
               fixed = TRUE)
  if (text) {
    # SQLite keeps text in a column declared numeric, where a cast reads it as 0
    DBI::dbExecute(con, "CREATE TABLE mixed (author TEXT, cites REAL)")
    DBI::dbExecute(con, "INSERT INTO mixed VALUES ('A', 3), ('A', 'abc'), ('B', NULL)")
    expect_error(impact(dplyr::tbl(con, "mixed"), by = "author", citations = "cites"),
                 "citations must name a numeric column: the column \"cites\" holds \"abc\" (author = \"A\")",
                 fixed = TRUE)
  }
}

# every backend runs the same cases; SQLite alone keeps text in a numeric column
for (backend in names(database_backends)) {
  test_that(paste("impact() on a", backend, "table agrees with the in-memory table"), {
    con <- database_backends[[backend]]()
    with_database_driver({
      expect_database_agrees(con)
      expect_database_checks_counts(con, text = backend == "SQLite",
                                    infinite = backend != "MariaDB")
      expect_database_squares_exact(con)
    })
  })
}

test_that("the query renders for dbplyr's other backends, with one window and no decimals", {
  skip_if_not_installed("dbplyr")
  backends <- c("hive", "impala", "snowflake", "redshift", "mssql", "oracle", "postgres",
                "sqlite", "mysql")
  for (b in backends) {
    sim <- getExportedValue("dbplyr", paste0("simulate_", b))()
    tb <- dbplyr::lazy_frame(author = 1L, cites = 1, year = 2000, con = sim)
    all_cols <- dbplyr::sql_render(impact(tb, by = "author", citations = "cites",
                                          years = "year", now = 2025, since = 2000))
    expect_s3_class(all_cols, "sql")
    hg <- dbplyr::sql_render(impact(tb, by = "author", citations = "cites",
                                    indices = c("h", "g")))
    # the rank and the running sum share one window: the same OVER clause, or the same named window
    over <- regmatches(hg, gregexpr("OVER (\\([^)]*\\)|`win[0-9]+`)", hg))[[1]]
    expect_length(over, 2L)
    expect_length(unique(over), 1L)
    # only the asked aggregates: h, g and the count of missing counts, and
    # the rank
    expect_identical(lengths(regmatches(hg, gregexpr("(SUM|COUNT)\\(CASE", hg))), 4L, label = b)
    if (b %in% c("postgres", "redshift", "mysql"))
      expect_false(grepl("NUMERIC", hg, fixed = TRUE), label = b)
    # in MySQL a sum of integers is a decimal: the flags are counted, and
    # the rank sums doubles
    if (b == "mysql")
      expect_identical(lengths(regmatches(hg, gregexpr("COUNT\\(CASE|THEN 0E0 ELSE 1E0", hg))),
                       4L)
    # every product of two counts of items has a factor cast to the wide type
    sq <- dbplyr::sql_render(impact(tb, by = "author", citations = "cites",
                                    indices = c("g", "h2", "hg", "e", "hirsch_a")))
    bare <- gregexpr("`(zv_rk|h|g)` \\* `(zv_rk|h|g)`", sq)[[1]]
    cast <- gregexpr("CAST\\(`(zv_rk|h)` AS [^)]+\\) \\* `(zv_rk|h|g)`", sq)[[1]]
    expect_identical(c(bare = sum(bare > 0), cast = sum(cast > 0)), c(bare = 0L, cast = 5L),
                     label = b)
  }
})
