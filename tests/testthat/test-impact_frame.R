# impact() on bibliographic tables: the rules of splitting and counting on
# small frames, and agreement with the numeric form on a hand-split table.

frame <- function() {
  data.frame(
    AU = c("SMITH J;DOE A", " DOE A ; ROE B ;", "SMITH J", "ROE B;ROE B", "", NA, "POE C"),
    TC = c(10, 4, 0, 7, 3, 5, 0),
    PY = c(2020, 2021, 2022, 2019, 2020, 2018, 2021),
    SO = c("J1", "J2", "J1", "J1", "J2", "J2", "J3"),
    AU_CO = c("USA;UK", "UK", "USA", "FRANCE", "UK", "USA", "UK")
  )
}

# n items of 1 to 4 authors drawn from `authors` names, with the counts
# drawn by counts(n) and years from 2000 to 2020
random_works <- function(n, authors, counts) {
  pool <- sprintf("AUTH%02d", seq_len(authors))
  data.frame(AU = vapply(seq_len(n), function(i)
               paste(sample(pool, sample(1:4, 1)), collapse = ";"), ""),
             TC = counts(n), PY = sample(2000:2020, n, TRUE))
}

test_that("unit fields are split, trimmed, emptied and deduplicated", {
  M <- frame()
  # DOE A: items 1, 2 (trimmed); ROE B: items 2, 4 (repeated once); SMITH J:
  # 1, 3; POE C: item 7, uncited, stays; items 5 and 6 name no author
  expect_message(tab <- impact(M, indices = c("items", "citations", "h", "g"), now = 2024),
                 "2 items without AU left out", fixed = TRUE)
  want <- data.frame(AU = c("DOE A", "POE C", "ROE B", "SMITH J"),
                     items = c(2, 1, 2, 2), citations = c(14, 0, 11, 10),
                     h = c(2, 0, 2, 1), g = c(2, 0, 2, 2))
  expect_identical(tab, want)
  # single-valued units, and two unit fields: one row per combination
  expect_identical(impact(M, by = "SO", indices = c("items", "citations"), now = 2024),
                   data.frame(SO = c("J1", "J2", "J3"), items = c(3, 3, 1),
                              citations = c(17, 12, 0)))
  tab <- impact(M, by = c("AU_CO", "PY"), indices = c("items", "citations"), now = 2024)
  # UK 2020: items 1 and 5; UK 2021: items 2 and 7
  expect_identical(tab$AU_CO, c("FRANCE", "UK", "UK", "USA", "USA", "USA"))
  expect_identical(tab$PY, c(2019, 2020, 2021, 2018, 2020, 2022))
  expect_identical(tab$citations, c(7, 13, 4, 5, 10, 0))
  # the time window
  expect_message(tab <- impact(M, since = 2020, until = 2021, indices = "items", now = 2024),
                 "1 item")
  expect_identical(tab, data.frame(AU = c("DOE A", "POE C", "ROE B", "SMITH J"),
                                   items = c(2, 1, 1, 1)))
})

test_that("missing counts follow na.rm; author counts come from the author field", {
  M <- frame()[c(1:4, 7), ]
  M$TC[2] <- NA
  tab <- impact(M, indices = c("items", "h", "hi"), now = 2024)
  expect_identical(is.na(tab$h), c(TRUE, FALSE, TRUE, FALSE)) # DOE A and ROE B miss one
  tab <- impact(M, indices = c("items", "h", "hi", "authors_per_paper"), now = 2024, na.rm = TRUE)
  expect_identical(tab$items, c(1, 1, 1, 2))
  # SMITH J: items of 2 and 1 authors; POE C: 1; ROE B: ROE B;ROE B is one author
  expect_identical(tab$authors_per_paper, c(2, 1, 1, 1.5))
  counts <- impact(M, authors = FALSE, indices = "items", now = 2024, na.rm = TRUE)
  expect_named(counts, c("AU", "items"))
  expect_error(impact(M, indices = "hi", authors = FALSE, now = 2024), "need authors", fixed = TRUE)
})

test_that("fractional counting shares each item among its units", {
  set.seed(41)
  n <- 200
  M <- random_works(n, 12, function(n) rpois(n, 6))
  frac <- impact(M, counting = "fractional", now = 2024)
  full <- impact(M, now = 2024)
  # the shares add up to the items and their citations
  expect_equal(sum(frac$items), n)
  expect_equal(sum(frac$citations), sum(M$TC))
  expect_identical(frac$AU, full$AU)
  expect_true(all(frac$h <= full$h))
  expect_true(all(is.na(frac$hi)) && all(is.na(frac$hm)))
  # each index is the index of the shared counts
  k <- lengths(strsplit(M$AU, ";"))
  long <- data.frame(item = rep(seq_len(n), k), AU = unlist(strsplit(M$AU, ";")))
  share <- M$TC[long$item] / k[long$item]
  for (u in c("AUTH01", "AUTH07")) {
    s <- share[long$AU == u]
    row <- frac[frac$AU == u, ]
    expect_identical(row$h, h_index(s))
    expect_identical(row$g, g_index(s))
    expect_equal(row$e, e_index(s))
    expect_equal(row$items, sum(1 / k[long$item[long$AU == u]]))
  }
  expect_error(impact(c(1, 2), counting = "fractional"), "needs a bibliographic table",
               fixed = TRUE)
})

test_that("the data-frame form equals the numeric form on the hand-split table", {
  set.seed(42)
  pool <- c("ANDERS K", "BERG L", "CHAN W", "DIAZ M", "EKBERG S", "FU Q")
  n <- 150
  authors <- lapply(seq_len(n), function(i) sample(pool, sample(1:3, 1)))
  M <- data.frame(AU = vapply(authors, paste, "", collapse = "; "),
                  TC = floor(rpareto_ii(n, 1.3, 5)), PY = sample(1995:2024, n, TRUE),
                  SO = sample(c("J ONE", "J TWO"), n, TRUE))
  k <- lengths(authors)
  long <- data.frame(AU = unlist(authors), TC = rep(M$TC, k), PY = rep(M$PY, k),
                     SO = rep(M$SO, k), nau = rep(k, k))
  for (by in list("AU", c("AU", "SO"))) {
    got <- impact(M, by = by, now = 2025)
    want <- impact(long$TC, by = long[by], years = long$PY, authors = long$nau, now = 2025)
    expect_identical(got, want, label = paste(by, collapse = "+"))
  }
  # a tibble in, a tibble out
  skip_if_not_installed("tibble")
  expect_s3_class(impact(tibble::as_tibble(M), now = 2025), "tbl_df")
})

test_that("every grouping field sorts and is labelled as its text, in every combination", {
  # units that the C-locale order sorts apart from a collating one (cases,
  # accents, spaces), a single-valued text field with the same quirks and a
  # missing value, and a numeric one
  set.seed(24)
  pool <- c("b", "B", "a b", "ab", "\u00c9mile", "Zoe", "zoe", "\u00e9mile", "A", "Z\u00fc")
  n <- 400
  authors <- lapply(seq_len(n), function(i) unique(sample(pool, sample(1:4, 1), TRUE)))
  space <- c("", "", " ", "\u00a0", "\r\n")
  cell <- vapply(authors, function(a)
    paste0(sample(space, length(a), TRUE), a, sample(space, length(a), TRUE), collapse = ";"), "")
  M <- data.frame(AU = cell, TC = floor(rpareto_ii(n, 1.3, 5)), PY = sample(2001:2010, n, TRUE),
                  SO = sample(c("J b", "J B", "\u00c9 J", "J a", NA), n, TRUE),
                  DT = sample(c("Article", "Review", "Letter"), n, TRUE))
  k <- lengths(authors)
  long <- data.frame(AU = unlist(authors), TC = rep(M$TC, k), PY = rep(M$PY, k),
                     SO = rep(M$SO, k), DT = rep(M$DT, k), nau = rep(k, k),
                     item = rep(seq_len(n), k))
  cases <- list(list(by = "AU"), list(by = c("AU", "SO")), list(by = c("SO", "AU")),
                list(by = c("PY", "AU")), list(by = "SO"),
                list(by = c("AU", "SO"), since = 2003, until = 2008, types = c("Article", "review")))
  for (cs in cases) {
    info <- paste(cs$by, collapse = "+")
    # one row per item and unit: per author where the authors group
    L <- if ("AU" %in% cs$by) long else data.frame(M[-1L], nau = k, item = seq_len(n))
    keep <- !is.na(L$SO) | !("SO" %in% cs$by)
    keep <- keep & L$PY >= (cs$since %||% 0) & L$PY <= (cs$until %||% Inf)
    if (!is.null(cs$types)) keep <- keep & L$DT %in% c("Article", "Review")
    L <- L[keep, ]
    got <- suppressMessages(impact(M, by = cs$by, since = cs$since, until = cs$until,
                                   types = cs$types, now = 2025))
    want <- impact(L$TC, by = L[cs$by], years = L$PY, authors = L$nau, now = 2025)
    expect_identical(got, want, info = info)
    # each item shared among its units: the same records, with the shares
    frac <- suppressMessages(impact(M, by = cs$by, since = cs$since, until = cs$until,
                                    types = cs$types, counting = "fractional",
                                    indices = c("items", "citations")))
    share <- 1 / ave(L$TC, L$item, FUN = length)
    expect_identical(frac[cs$by], want[cs$by], info = info)
    expect_equal(frac$items, impact(share, by = L[cs$by], indices = "citations")$citations,
                 info = info)
    expect_equal(frac$citations, impact(L$TC * share, by = L[cs$by], indices = "citations")$citations,
                 info = info)
  }
})

test_that("the columns of Scopus and openalexR tables are recognised", {
  scopus <- data.frame(Authors = c("Smith J.; Doe A.", "Doe A."), `Cited by` = c(3, 5),
                       Year = c(2020, 2021), check.names = FALSE)
  expect_identical(impact(scopus, indices = c("items", "citations"), now = 2024),
                   data.frame(Authors = c("Doe A.", "Smith J."), items = c(2, 1),
                              citations = c(8, 3)))
  names(scopus)[2] <- "Cited.by" # as read.csv() names it
  expect_identical(impact(scopus, indices = "citations", now = 2024)$citations, c(8, 3))
  works <- data.frame(cited_by_count = c(3, 5), publication_year = c(2020, 2021))
  works$author <- list(data.frame(au_id = 1:2, au_display_name = c("Ann Lee", "Bo Kim")),
                       data.frame(au_id = 2L, au_display_name = "Bo Kim"))
  expect_identical(impact(works, indices = c("items", "citations"), now = 2024),
                   data.frame(author = c("Ann Lee", "Bo Kim"), items = c(1, 2),
                              citations = c(3, 8)))
  expect_error(impact(scopus, by = "Author", now = 2024),
               'by names the column "Author", which the table does not have; close: "Authors"',
               fixed = TRUE)
  expect_error(impact(data.frame(AU = "A"), now = 2024),
               "citations must name the column of citation counts", fixed = TRUE)
})

test_that("the Publish or Perish columns give the hand-derived values", {
  # five items: citations 30, 12, 8, 5, 2; years 2015, 2018, 2020, 2022,
  # 2024; authors 3, 1, 2, 4, 1; now = 2024: ages 10, 7, 5, 3, 1
  x <- c(30, 12, 8, 5, 2)
  years <- c(2015, 2018, 2020, 2022, 2024)
  authors <- c(3, 1, 2, 4, 1)
  tab <- impact(x, years = years, authors = authors, now = 2024)
  want <- c(cites_per_paper = 57 / 5, hirsch_a = 57 / 16, citation_years = 10,
            cites_per_year = 5.7,
            acc1 = 5, acc2 = 2, acc5 = 0, acc10 = 0, acc20 = 0, # 3, 1.71, 1.6, 1.67, 2 per year
            cites_per_author = 10 + 12 + 4 + 1.25 + 2, papers_per_author = 1/3 + 1 + 1/2 + 1/4 + 1,
            authors_per_paper = 11 / 5,
            hm = 1/3 + 1 + 1/2 + 1/4, # effective ranks 1/3, 4/3, 11/6, 25/12, 37/12
            hi_annual = 3 / 10)
  expect_equal(unlist(tab[names(want)]), want)
  expect_equal(hm_index(x, authors), 25 / 12)
  expect_equal(hm_index(rev(x), rev(authors)), 25 / 12)
  expect_identical(impact(numeric(0), years = numeric(0))$cites_per_year, 0)
  expect_identical(impact(c(0, 0))$hirsch_a, NA_real_)
})

test_that("fractional counting divides by the units of the field, not by the authors", {
  # item 1 (6 citations, 3 authors) has two affiliations, item 2 (4, one
  # author) one, item 3 (2, two authors) one: U1 = 6/2 + 4, U2 = 6/2 + 2,
  # and items 1/2 + 1 for each. Shares by the authors would give U1 = 6/3 + 4.
  M <- data.frame(AU = c("A;B;C", "A", "A;B"), C1 = c("U1;U2", "U1", "U2"), TC = c(6, 4, 2))
  tab <- impact(M, by = "C1", counting = "fractional", indices = c("items", "citations", "h"))
  expect_identical(tab, data.frame(C1 = c("U1", "U2"), items = c(1.5, 1.5), citations = c(7, 5),
                                   h = c(2, 2)))
  # by the authors the two rules agree: A = 6/3 + 4 + 2/2
  tab <- impact(M, counting = "fractional", indices = "citations")
  expect_identical(tab$citations, c(7, 3, 2))
})

test_that("the errors of the data-frame form name the argument, the column and the row", {
  M <- data.frame(AU = c("A;B", "A", "B"), TC = c(3, 2, 1))
  mat <- M
  mat$TC <- cbind(M$TC, 99)
  noname <- M
  names(noname)[1] <- ""
  cases <- list(
    list(M, list(by = c("AU", "AU")), 'by names the column "AU" twice'),
    list(mat, list(), 'citations names the column "TC", which holds a matrix of 2 columns'),
    list(transform(M, TC = c(3, Inf, -1)), list(),
         'citations must not contain infinite values: row 2 of column "TC" is Inf'),
    list(transform(M, TC = c(3, 2, -1)), list(),
         'citations must not contain negative citation counts: row 3 of column "TC" is -1'),
    list(noname, list(by = ""), 'by names a column without a name ("")')
  )
  for (cs in cases) {
    err <- tryCatch(do.call(impact, c(list(cs[[1]]), cs[[2]], indices = "h")),
                    error = function(e) e)
    expect_s3_class(err, "zarvo_error")
    expect_match(conditionMessage(err), cs[[3]], fixed = TRUE)
    expect_identical(conditionCall(err), quote(impact()))
  }
})

test_that("an empty level of a factor of units is no unit", {
  M <- data.frame(SO = c("J1", "", "J2", "J1"), TC = c(3, 2, 1, 5))
  expect_message(want <- impact(M, by = "SO", indices = c("items", "h")),
                         "1 item without SO left out", fixed = TRUE)
  M$SO <- factor(M$SO, levels = c("", "J1", "J2", "J9"))
  expect_message(got <- impact(M, by = "SO", indices = c("items", "h")),
                        "1 item without SO left out", fixed = TRUE)
  expect_identical(as.character(got$SO), want$SO)
  expect_identical(got[c("items", "h")], want[c("items", "h")])
})

test_that("columns asked for alone equal the same columns of the whole table", {
  # ties of counts within records, items of 1 to 4 authors: the columns of
  # the counts alone do not depend on how ties are ordered, the others are
  # computed with the numbers of authors as in the whole table
  set.seed(43)
  M <- random_works(300, 15, function(n) sample(0:6, n, TRUE))
  full <- impact(M, now = 2024)
  for (ind in list(c("h", "g"), "step", c("items", "e", "hirsch_a", "rp"), c("h", "hi", "hm"),
                   c("g", "m_quotient", "aw_pa"))) {
    got <- impact(M, indices = ind, now = 2024)
    expect_identical(got, full[names(got)], label = paste(ind, collapse = "+"))
  }
})

test_that("the columns of counts alone say what the whole table says of late items", {
  # they do not read the years, yet count the rows of the items with a count
  # published after now, as the columns of years do; the checks before it
  # stop in the same order
  set.seed(44)
  M <- random_works(200, 12, function(n) sample(c(0:6, NA), n, TRUE))
  M$PY[c(3, 9)] <- NA
  M$SO <- sample(c("J1", "J2"), nrow(M), TRUE)
  says <- function(...) {
    out <- character()
    val <- withCallingHandlers(impact(M, ...), message = function(m) {
      out <<- c(out, conditionMessage(m))
      invokeRestart("muffleMessage")
    })
    list(val = val, messages = out)
  }
  for (args in list(list(now = 2015), list(now = 2015, counting = "fractional"),
                    list(now = 2010, by = c("AU", "SO")), list(now = 2030),
                    list(now = 2012, na.rm = TRUE), list(now = 2015, since = 2005))) {
    label <- paste(names(args), args, collapse = ", ")
    alone <- do.call(says, c(args, list(indices = c("h", "g"))))
    with_years <- do.call(says, c(args, list(indices = c("h", "g", "m_quotient"))))
    expect_identical(alone$messages, with_years$messages, label = label)
    expect_identical(alone$val, with_years$val[names(alone$val)], label = label)
  }
  expect_error(impact(M, indices = c("h", "g"), now = "2020"),
               "now must be a single finite year", class = "zarvo_error")
  expect_error(impact(M, indices = c("h", "g"), now = 2010, p = 0), "^p must be")
  expect_error(impact(M, indices = "h", parallel = NA), "^parallel must be TRUE or FALSE")
})
