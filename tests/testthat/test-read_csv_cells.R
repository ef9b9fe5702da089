# The cells of CSV exports: quotes as the file means them, whatever the mix
# of empty quoted fields and doubled quotes; and the keys by which an item
# read twice is kept once.

lens_header <- paste("Lens ID,Title,Publication Year,Publication Type,Source Title,Author/s,DOI,",
                     "Citing Works Count,Fields of Study", sep = "")
write_csv <- function(lines, name = "lens.csv") {
  f <- file.path(withr::local_tempdir(.local_envir = parent.frame()), name)
  writeLines(lines, f, useBytes = TRUE)
  f
}

test_that("doubled quotes are one quote, also beside empty quoted fields", {
  # each title as the file writes it (RFC 4180: a quote in a quoted field is
  # written twice) and as it is meant; every row also has an empty quoted DOI
  titles <- list(
    c('"A ""quoted"" title"', 'A "quoted" title'),
    c('""""', '"'),
    c('""""""', '""'),
    c('"ends with """', 'ends with "'),
    c('"a,"",b"', 'a,",b'),        # looks like an empty field between commas
    c('"a,"""', 'a,"'),
    c('"""a"', '"a'),
    c('plain', 'plain'))
  rows <- vapply(seq_along(titles), function(i)
    sprintf('000-%d,%s,2001,book,J,Ann Doe,"",1,a', i, titles[[i]][1]), "")
  want <- vapply(titles, `[`, "", 2L)
  # all rows at once, each alone (a file with one doubled quote among its
  # empty fields), and with the empty fields not quoted
  for (lines in c(list(rows), as.list(rows), list(sub(',"",1,a$', ",,1,a", rows)))) {
    M <- suppressMessages(read_works(write_csv(c(lens_header, lines)), format = "lens_csv"))
    got <- M$TI
    expect_identical(got, want[match(M$UT, sprintf("000-%d", seq_along(titles)))],
                     info = paste(lines, collapse = "\n"))
    expect_true(all(is.na(M$DI)))
  }
  # the reference reader of R agrees on the whole file
  f <- write_csv(c(lens_header, rows))
  ref <- utils::read.csv(f, colClasses = "character", check.names = FALSE)
  expect_identical(ref$Title, want)
  # every field quoted: the first line is still the header, though no
  # column holds numbers
  f <- write_csv(c('"Lens ID","Title","DOI"', '"000-1","a ""b""",""', '"000-2","""",""'))
  M <- suppressMessages(read_works(f, format = "lens_csv"))
  expect_identical(names(M), c("UT", "TI", "DI"))
  expect_identical(M$TI, c('a "b"', '"'))
})

test_that("an item read twice is kept once, by its id, else by its DOI", {
  # id; DOI; whether the row is left out as a duplicate
  cases <- list(
    list("000-1", "10.1/A", FALSE),
    list("000-1", "10.1/other", TRUE),     # same id
    list(" 000-1", "", TRUE),              # same id once trimmed
    list("000-2", "10.1/a", FALSE),        # the DOI of an item with an id is no key
    list("", "10.1/a", FALSE),             # no id: the DOI is the key
    list("", " 10.1/A ", TRUE),            # the same DOI without case, trimmed
    list("", "", FALSE),                   # neither: never a duplicate
    list("", "", FALSE),
    list("000-3", "10.1/B", FALSE),
    list("", "10.1/b", FALSE))
  lines <- vapply(seq_along(cases), function(i)
    sprintf('"%s",T%d,2001,book,J,Ann Doe,"%s",1,a', cases[[i]][[1]], i, cases[[i]][[2]]), "")
  f <- write_csv(c(lens_header, lines))
  msg <- capture_messages(M <- read_works(f, format = "lens_csv"))
  expect_match(msg, "3 duplicate records left out", fixed = TRUE, all = FALSE)
  expect_identical(M$TI, paste0("T", which(!vapply(cases, `[[`, TRUE, 3L))))
})
