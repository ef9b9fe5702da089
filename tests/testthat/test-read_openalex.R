# OpenAlex works whose members are missing, null, empty or in another
# order: each column is built for all works at once, so every place must
# still land in its own work and author.

oa_lines <- c(
  # members in another order than the other works; a null title (the
  # display name is used) and a null primary location (the host venue);
  # an authorship without author; an institution without name; countries
  # listed beside the institutions' (one null)
  paste0('{"authorships":[',
         '{"author":{"id":"https://openalex.org/A1","display_name":"Ann Roe","orcid":null},',
         '"institutions":[{"display_name":"Univ X","country_code":"GB"},',
         '{"display_name":null,"country_code":"FR"}],"countries":["US"]},',
         '{"author":null,"institutions":[{"display_name":"Univ X","country_code":"GB"}],',
         '"countries":[null,"GB"]},',
         '{"author":{"id":"https://openalex.org/A3","display_name":"Cy L\u00e9e",',
         '"orcid":"https://orcid.org/0000-0002-1825-0097"},"institutions":[],"countries":[]}],',
         '"id":"https://openalex.org/W1","title":null,"display_name":"Shown title",',
         '"primary_location":null,"host_venue":{"display_name":"Old Venue"},',
         '"publication_year":2020,"cited_by_count":3,"type":"article","doi":null}'),
  # no authorships at all
  paste0('{"id":"https://openalex.org/W2","doi":"https://doi.org/10.1/Y","title":"Second",',
         '"publication_year":2021,"cited_by_count":0,"type":"review",',
         '"primary_location":{"source":{"display_name":"J One"}},"authorships":[]}'),
  "",
  # most members missing; an author without id; an institution of nulls
  paste0('{"id":"https://openalex.org/W3","title":"Third","authorships":[{"author":',
         '{"display_name":"Bo"},"institutions":[{"display_name":null,"country_code":null}]}]}'))

test_that("OpenAlex works with missing, null and reordered members keep every value in place", {
  f <- tempfile(fileext = ".jsonl")
  writeLines(oa_lines, f, useBytes = TRUE)
  M <- suppressMessages(read_works(f))
  # derived by hand from the lines above
  expect_identical(M$UT, c("W1", "W2", "W3"))
  expect_identical(M$TI, c("Shown title", "Second", "Third"))
  expect_identical(M$SO, c("Old Venue", "J One", NA))
  expect_identical(M$PY, c(2020, 2021, NA))
  expect_identical(M$TC, c(3, 0, NA))
  expect_identical(M$DT, c("article", "review", NA))
  expect_identical(M$DI, c(NA, "10.1/Y", NA))
  # an empty place for the authorship without author keeps Cy Lee third
  expect_identical(M$AU, c("Ann Roe; ; Cy L\u00e9e", NA, "Bo"))
  expect_identical(M$AU_ID, c("A1; ; A3", NA, NA))
  expect_identical(M$OI, c("; ; 0000-0002-1825-0097", NA, NA))
  # distinct names; per author its listed countries, then its institutions'
  expect_identical(M$AU_UN, c("Univ X", NA, NA))
  expect_identical(M$AU_CO, c("US; GB; FR", NA, NA))
  # the works read a block of lines at a time give the same table, however
  # the blocks fall
  txt <- paste(oa_lines, collapse = "\n")
  whole <- read_openalex_json(txt)
  for (b in 1:2) expect_identical(read_openalex_json(txt, block = b), whole)
  # read from the bytes of a file (CR LF line ends here), without making
  # the text, they are the same
  g <- tempfile(fileext = ".jsonl")
  writeBin(charToRaw(paste0(paste(oa_lines[nzchar(oa_lines)], collapse = "\r\n"), "\r\n")), g)
  dec <- decode_export(g)
  expect_s3_class(openalex_json_lines(dec$bytes, 2L), "data.frame")
  expect_identical(read_openalex_json(dec, block = 2L), whole)
  # the same works as one array, and as the results of an API page
  array <- paste0("[", paste(oa_lines[nzchar(oa_lines)], collapse = ",\n"), "]")
  expect_identical(read_openalex_json(array), whole)
  page <- paste0('{"meta":{"count":3},"results":', array, "}")
  expect_identical(read_openalex_json(page), whole)
})

test_that("JSON values of an unexpected type are read as text, as R writes them", {
  # numbers beside text in one member, an array where a scalar belongs
  # (its first element), an object (its first member)
  works <- jsonlite::parse_json(paste0(
    '[{"id":"W1","type":7,"title":["First","Second"],"publication_year":2019},',
    '{"id":"W2","type":"article","title":{"text":"Inner"},"publication_year":2.5},',
    '{"id":"W3","type":true,"title":[],"publication_year":100000}]'))
  M <- openalex_works(works)
  expect_identical(M$DT, c("7", "article", "TRUE"))
  expect_identical(M$TI, c("First", "Inner", NA))
  expect_identical(M$PY, c("2019", "2.5", "100000"))
})

test_that("abstracts as inverted indexes are dropped before parsing, and nothing else is", {
  work <- function(title, index) paste0(
    '{"id":"https://openalex.org/W1","title":', title, ',"publication_year":2020,',
    '"cited_by_count":3,"abstract_inverted_index":', index, '}')
  plain <- '"A title"'
  # a title that holds the member's name and an index, escaped as in any string
  tricky <- '"See \\"abstract_inverted_index\\":{\\"a\\":[0]} here"'
  cases <- list(
    list(title = plain, index = '{"We":[0],"study":[1,5]}', dropped = TRUE),
    # keys with escaped quotes, braces, colons, commas and \u escapes
    list(title = plain, index = '{"a\\"b":[0],"}{":[1],"x:y,z":[2],"L\\u00e9e":[3]}', dropped = TRUE),
    # white space everywhere, as a pretty-printed API page has it
    list(title = tricky, index = '{\n  "We" : [ 0 ,\n 2 ],\n  "study": [1]\n}', dropped = TRUE),
    list(title = plain, index = '{}', dropped = TRUE),
    # anything but string keys and arrays of integers is left to the parser
    list(title = plain, index = '{"We":[0.5]}', dropped = FALSE),
    list(title = tricky, index = '{"We":{"at":[0]}}', dropped = FALSE),
    list(title = plain, index = 'null', dropped = FALSE))
  for (cs in cases) {
    txt <- paste0("[", work(cs$title, cs$index), ",", work(plain, cs$index), "]")
    expect_identical(drop_inverted_index(txt) != txt, cs$dropped, info = cs$index)
    expect_identical(read_openalex_json(txt), read_openalex_json(
      paste0("[", work(cs$title, "null"), ",", work(plain, "null"), "]")), info = cs$index)
  }
  expect_identical(read_openalex_json(paste0("[", work(tricky, "null"), "]"))$TI,
                   'See "abstract_inverted_index":{"a":[0]} here')
  # an invalid document is left as it is, for the parser to report
  bad <- paste0("[", work(plain, '{"We":[0],}'), "]")
  expect_identical(drop_inverted_index(bad), bad)
  bad2 <- paste0("[", work(plain, '{"We":[0]}'), ",]")
  expect_identical(drop_inverted_index(bad2), bad2)
})
