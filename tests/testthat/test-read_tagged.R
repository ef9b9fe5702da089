# The tagged-line readers: Web of Science plain text of the usual form is
# read on its bytes; any other text by the general line reader.  The two
# are independent readings of one format, so on every text that the byte
# reader takes they must give the same table.

wos_multi <- c("AU", "AF", "BA", "BF", "CA", "C1", "C3", "CR", "EM", "RP")

# one record with the quirks a byte reader can get wrong: spaces at the
# ends of values and after the tag, continuations indented by two, three
# and four spaces, an empty continuation inside a value, a tag repeated in
# a record, tags without a value, non-ASCII text and a no-break space
# inside a value
quirky_record <- function(ut, name = "Smith") {
  c("PT J", paste0("AU ", name, ", J "), "   Doe, Jane", "    Four, Spaces", "  Two, Spaces",
    "AF  Smith, John", "   ", "   Doe, Jane  ", "TI A title", "   over two lines  ",
    "TI and a second TI line", "SO J\u00a0OF THINGS", "DI", "PY ", "ZZ \u00fcn\u00efc\u00f6d\u00e9 \u00e9",
    "C1 [Smith, J] Univ A, City, Country.", "   [Doe, J] Univ B, Town, Land.", "TC 3",
    paste0("UT WOS:", ut), "ER")
}

as_text <- function(lines, eol = "\n") enc2utf8(paste0(paste(lines, collapse = eol), eol))
# lines ending in "\r\n" and "\n" in turn
mixed_ends <- function(lines) enc2utf8(paste0(lines, rep_len(c("\r\n", "\n"), length(lines)),
                                               collapse = ""))

# The line reader's table with the count and year columns that the byte
# reader read as numbers from their bytes (attribute "number_columns") read
# by as.numeric(), as the cleaning reads their text, and the byte reader's
# note of the columns (and rows) it found in normal form, which
# test-normal_form.R checks.
with_numbers <- function(slow, fast) {
  cols <- attr(fast, "number_columns")
  for (k in cols) slow[[k]] <- suppressWarnings(as.numeric(slow[[k]]))
  if (length(cols)) attr(slow, "number_columns") <- cols
  attr(slow, "normal_columns") <- attr(fast, "normal_columns")
  attr(slow, "normal_except") <- attr(fast, "normal_except")
  slow
}

test_that("the byte reader gives the general reader's table on texts of the usual form", {
  fixture_lines <- readLines(test_path("fixtures", "exports", "wos.txt"), encoding = "UTF-8")
  body <- c("FN Clarivate Analytics Web of Science", "VR 1.0", "XX before any record",
            quirky_record(1), "", "", quirky_record(2, "M\u00fcller"), "EF")
  cases <- list(
    lf = as_text(body),
    crlf = as_text(body, "\r\n"),
    no_final_line_end = sub("\n$", "", as_text(body)),
    crlf_no_final_line_end = sub("\r\n$", "", as_text(body, "\r\n")),
    mixed_line_ends = mixed_ends(body),
    fixture = as_text(fixture_lines),
    fixture_crlf = as_text(fixture_lines, "\r\n"),
    no_record = as_text(c("FN Clarivate Analytics Web of Science", "VR 1.0", "EF")),
    # the lines of one tag apart in a record: their cell is gathered from
    # both places
    apart = as_text(c("PT J", "TI first", "AU Smith, J", "TI second", "   cont", "AU Doe, A", "ER")),
    # a tag without a value on the last line, with no line end after it
    tag_at_end = sub("\n$", "", as_text(c("PT J", "TI t", "DE")))
  )
  for (nm in names(cases)) {
    txt <- cases[[nm]]
    fast <- ZARVO:::wos_plain_bytes(charToRaw(txt), wos_multi)
    expect_false(is.null(fast), info = nm)
    expect_identical(fast, with_numbers(ZARVO:::wos_plain_lines(txt, wos_multi), fast), info = nm)
  }
  apart <- ZARVO:::wos_plain_bytes(charToRaw(cases$apart), wos_multi)
  expect_identical(unlist(apart[c("TI", "AU")]), c(TI = "first second cont", AU = "Smith, J; Doe, A"))
})

test_that("texts of any other form are left to the general reader", {
  body <- c("FN Clarivate Analytics Web of Science", "VR 1.0", quirky_record(1), "EF")
  edit <- function(from, to) as_text(sub(from, to, body, fixed = TRUE))
  cases <- list(
    tab = edit("A title", "A\ttitle"),
    lone_cr = edit("A title", "A\rtitle"),
    form_feed = edit("A title", "A\ftitle"),
    line_separator = edit("A title", "A\u2028title"),
    mark = edit("A title", "A\u001ftitle"),
    # values that trimming would reach into a second line, or that end in
    # a no-break space or begin with an ideographic space
    blank_last_line = edit("   Doe, Jane  ", "   Doe, Jane\n   "),
    empty_first_line = edit("AF  Smith, John", "AF  \n   Smith, John"),
    nbsp_end = edit("TI and a second TI line", "TI and a second TI line\u00a0"),
    wide_start = edit("TI and a second", "TI \u3000and a second"),
    # lines that are no tag and no continuation
    one_letter = edit("TC 3", "TC 3\nX"),
    long_tag = edit("TC 3", "TC 3\nABC def"),
    indented_start = paste0("   ", as_text(body))
  )
  for (nm in names(cases))
    expect_null(ZARVO:::wos_plain_bytes(charToRaw(cases[[nm]]), wos_multi), info = nm)
  # and read_works() reads them as before
  f <- tempfile(fileext = ".txt")
  writeBin(charToRaw(cases$nbsp_end), f)
  M <- suppressMessages(read_works(f))
  expect_identical(M$TI, "A title over two lines and a second TI line")
})

test_that("cells gathered in the order of the file are the cells joined by cell", {
  # pieces of text of two records, a tag line and its continuations; the
  # text is gathered in parts of whole cells (small parts here), the C1
  # cells apart and edited; join_pieces(), which orders the pieces by cell
  # first, is the reference
  lines <- c("AU Ann", "   Bob", "TI Title one", "C1 [A] U1, X.", "   [B] U2, Y.", "DE", "AU Cy",
             "TI Two", "   lines", "C1 U3, Z.", "DE k\u00e9y")
  rec <- rep(1:2, c(6L, 5L))
  tag <- c("AU", "AU", "TI", "C1", "C1", "DE", "AU", "TI", "TI", "C1", "DE")
  bytes <- charToRaw(enc2utf8(paste0(lines, "\n", collapse = "")))
  begin <- cumsum(c(1L, nchar(lines, "bytes") + 1L))[seq_along(lines)]
  from <- begin + 3L
  to <- begin + nchar(lines, "bytes") - 1L
  tags <- unique(tag)
  cell <- (match(tag, tags) - 1L) * 2L + rec
  glue <- ifelse(tag %in% c("AU", "C1"), 2L, 3L)
  ref <- ZARVO:::join_pieces(bytes, from, to, cell, glue)
  c1 <- which(attr(ref, "cell") %in% 5:6)
  ref[c1] <- ZARVO:::drop_address_lists(ref[c1])
  want <- rep(NA_character_, 10L)
  want[attr(ref, "cell")] <- ref
  expect_identical(want[c(1:4, 5, 7)], c("Ann; Bob", "Cy", "Title one", "Two lines", "U1, X; U2, Y", ""))
  for (chunk in c(1, 10, 2^22)) {
    got <- ZARVO:::cells_in_file_order(bytes, from, to, cell, glue, 10L, tag == "C1",
                                       ZARVO:::drop_address_lists, chunk = chunk)
    expect_identical(got, want, info = chunk)
    # gathered column by column: the same cells, and the texts of each
    # column (in parts of whole cells) its cells framed by 0x1f
    by <- ZARVO:::cells_by_column(bytes, from, to, cell, glue, 2L, 5L, match("C1", tags),
                                  ZARVO:::drop_address_lists, chunk = chunk)
    expect_identical(unlist(by$cols), want, info = chunk)
    # (the fifth column has no cells)
    expect_identical(vapply(by$text, is.null, TRUE), rep(c(FALSE, TRUE), c(4L, 1L)))
    for (j in 1:4) {
      v <- by$cols[[j]]
      part <- by$text[[j]]
      expect_identical(unlist(part$at), which(!is.na(v)), info = c(chunk, j))
      expect_identical(part$text, vapply(part$at, function(a)
        paste0("\037", paste0(v[a], collapse = "\037"), "\037"), ""), info = c(chunk, j))
      # the rows to clean are found alike in parts and whole
      whole <- paste0("\037", paste0(v[!is.na(v)], collapse = "\037"), "\037")
      expect_identical(ZARVO:::normal_rows(v, tags[j], part$text, at = part$at),
                       ZARVO:::normal_rows(v, tags[j], whole), info = c(chunk, j))
    }
  }
  # pieces of one cell apart: not gathered
  expect_null(ZARVO:::cells_by_column(bytes, from, to, c(cell[-1L], cell[1L]), glue, 2L, 5L))
})

test_that("the byte sequences that send a text to the general reader are found", {
  # each sequence at the start, inside and at the end of a text, ASCII or
  # not; grepRaw() over the whole text is the reference
  seqs <- c("0b", "0c", "09", "1f", "c285", "e280a8", "e280a9")
  hex <- function(p) as.raw(strtoi(substring(p, seq(1L, nchar(p), 2L), seq(2L, nchar(p), 2L)), 16L))
  for (base in c("PT J\nTI plain text\n", "PT J\nTI M\u00fcller \u2026\n")) {
    b <- charToRaw(enc2utf8(base))
    expect_false(ZARVO:::holds_bytes(b, seqs), info = base)
    for (p in seqs) for (at in c(0L, 4L, length(b))) {
      x <- append(b, hex(p), at)
      info <- paste(p, at, base)
      expect_true(ZARVO:::holds_bytes(x, seqs), info = info)
      expect_identical(ZARVO:::holds_bytes(x, setdiff(seqs, p)),
                       any(vapply(setdiff(seqs, p), function(q) length(grepRaw(hex(q), x)) > 0L,
                                  TRUE)), info = info)
    }
  }
  # a text all ASCII holds no sequence of several bytes, which are not looked for
  expect_false(ZARVO:::holds_bytes(charToRaw("abc"), "c285", ascii = TRUE))
  expect_false(ZARVO:::holds_bytes(raw(0), seqs))
})

test_that("counts and years of digits are read as numbers from their bytes, else left as text", {
  rec <- function(tc, py = "PY 2019") c("PT J", "AU Smith, J", tc, py, "ER")
  cases <- list(
    digits = c(rec("TC 7"), rec("TC 0012", "PY"), rec("TC 999999999", "PY 1999  ")),
    # a piece that is not 1 to 9 digits, or a count over two lines: every
    # column of them stays text for the cleaning
    long = c(rec("TC 7"), rec("TC 1234567890")),
    sign = c(rec("TC 7"), rec("TC -3")),
    point = c(rec("TC 7"), rec("TC 3.5")),
    two_lines = c(rec("TC 7"), rec(c("TC 3", "   4"))),
    twice = c(rec("TC 7"), c("PT J", "TC 3", "TC 4", "ER")))
  for (nm in names(cases)) {
    txt <- as_text(cases[[nm]])
    fast <- ZARVO:::wos_plain_bytes(charToRaw(txt), wos_multi)
    expect_identical(fast, with_numbers(ZARVO:::wos_plain_lines(txt, wos_multi), fast), info = nm)
    expect_identical(is.numeric(fast$TC), nm == "digits", info = nm)
  }
  fast <- ZARVO:::wos_plain_bytes(charToRaw(as_text(cases$digits)), wos_multi)
  expect_identical(fast$TC, c(7, 12, 999999999))
  expect_identical(fast$PY, c(2019, NA, 1999))
  expect_identical(attr(fast, "number_columns"), c("TC", "PY"))
  # read_works() says so as for numbers read from text, and the attribute
  # does not reach the user
  said <- function(files) {
    msgs <- character(0)
    M <- withCallingHandlers(read_works(files), message = function(m) {
      msgs <<- c(msgs, conditionMessage(m))
      invokeRestart("muffleMessage")
    })
    list(M = M, notes = grep("^numbers", unlist(strsplit(msgs, "\n")), value = TRUE))
  }
  f <- tempfile(fileext = ".txt")
  writeLines(cases$digits, f)
  one <- said(f)
  expect_identical(one$notes, "numbers stored as text read as numbers: TC, PY")
  expect_identical(one$M$TC, c(7, 12, 999999999))
  expect_null(attr(one$M, "number_columns"))
  # with a second file read by the general reader (a tab in a title), the
  # note and the numbers are those of the text read by the cleaning
  g <- tempfile(fileext = ".txt")
  writeLines(c("PT J", "AU Doe, A", "TI A\ttitle", "TC 5", "PY 2001", "UT WOS:2", "ER"), g)
  both <- said(c(f, g))
  expect_identical(both$notes, "numbers stored as text read as numbers: TC, PY")
  expect_identical(both$M$TC, c(7, 12, 999999999, 5))
})

test_that("addresses lose their lists of authors in the text of all cells as in each cell", {
  # the byte reader cleans C1 on the joined text of its cells (each after
  # the byte 0x1f); wos_addresses(), cleaning each value, is the reference
  set.seed(5)
  bits <- c("[", "]", ".", ". ", ";", "; ", " ", "  ", "A", "Univ X", ",", "\u00e9", "[A; B] ", "St.")
  v <- c(vapply(1:400, function(i) paste(sample(bits, sample(0:9, 1L), TRUE), collapse = ""), ""),
         "[A, B; C, D] Univ X, Oxford, England.", "Univ X, England [A]. ; Univ Y.[B] [C]", "")
  joined <- ZARVO:::drop_address_lists(paste0("\u001f", v, collapse = ""))
  got <- stringi::stri_split_fixed(joined, "\u001f")[[1L]][-1L]
  expect_identical(got, ZARVO:::wos_addresses(data.frame(C1 = v))$C1)
})

ris_multi <- c("AU", "A1", "A2", "A3", "AD", "KW")

# an RIS record with the same kind of quirks: spaces at the ends and after
# the dash, a continuation with and without indent, lines of spaces, an
# empty value, a tag without the space after its dash, text between the
# records, a second author tag
ris_record <- function(eid) {
  c("TY  - JOUR", "AU  - Smith, J. ", "AU  -   M\u00fcller, K.", "A1  - Alt, A.", "TI  - A title",
    "  over two lines   ", "continued without indent", "T2  - Journal of Things",
    "PY  - 2019///", "DO  - ", "AD  - Univ A, City, Country", "AD  - Univ B, Town, Land",
    "KW  - x; y", "N1  - Cited By :5; Export Date: 1 Jan 2020", "M3  - Article",
    paste0("UR  - https://www.scopus.com/inward/record.uri?eid=2-s2.0-", eid, "&partnerID=40"),
    "XX  -", "    ", "AB  - An abstract with a no-break\u00a0space.", "DB  - Scopus", "ER  - ",
    "stray line after ER")
}

test_that("RIS read on its bytes gives the line reader's cells", {
  body <- c("A line before the first record", "", ris_record(1), "", ris_record(2))
  fixture_lines <- readLines(test_path("fixtures", "exports", "scopus.ris"), encoding = "UTF-8")
  # an author tag apart from the others, and an author continued on a line
  # of its own
  apart <- c("TY  - JOUR", "AU  - Smith, J.", "Doe, A.", "TI  - x", "AU  - Late, B.", "ER  - ")
  cases <- list(lf = as_text(body), crlf = as_text(body, "\r\n"),
                fixture = as_text(fixture_lines, "\r\n"), no_record = as_text("nothing"),
                apart = as_text(apart), apart_crlf = as_text(apart, "\r\n"),
                mixed_line_ends = mixed_ends(body),
                crlf_no_final_line_end = sub("\r\n$", "", as_text(body, "\r\n")))
  expect_identical(ZARVO:::ris_bytes(charToRaw(cases$apart), ris_multi, "AU")$cols,
                   list(AU = "Smith, J.; Doe, A.; Late, B."))
  for (nm in names(cases)) {
    txt <- cases[[nm]]
    fast <- ZARVO:::ris_bytes(charToRaw(txt), ris_multi, ZARVO:::ris_tags)
    expect_false(is.null(fast), info = nm)
    slow <- ZARVO:::ris_lines(txt, ris_multi)
    slow$cols <- slow$cols[intersect(ZARVO:::ris_tags, names(slow$cols))]
    expect_identical(fast, slow, info = nm)
  }
  edit <- function(from, to) as_text(sub(from, to, ris_record(1), fixed = TRUE))
  others <- list(tab = edit("A title", "A\ttitle"), lone_cr = edit("A title", "A\rtitle"),
                 nbsp_end = edit("A title", "A title\u00a0"))
  for (nm in names(others))
    expect_null(ZARVO:::ris_bytes(charToRaw(others[[nm]]), ris_multi, ZARVO:::ris_tags), info = nm)
})

# a BibTeX entry of Web of Science with the forms the byte reader must tell
# apart: fields wrapped over lines, blanks and tabs around "=", a comma
# after the braces, lines that are no field ("name: x = y", "@misc" without
# a brace), a quoted value and the entry's closing brace on a line of its
# own
bib_entry <- function(key) {
  c(paste0("@article{ WOS:", key, ","), "Author = {Smith, J and M\\\"{u}ller, K. and",
    "   Doe, J},", "Title = {{A BibTeX title with \\& and", "   {Braces}}},",
    "  Journal\t=\t{JOURNAL OF TESTS}  ,", "Year = {2017},",
    "Affiliation = {Smith, J (Corresponding Author), Univ Oxford, Oxford, England.",
    "   Muller, K., Tech Univ Munich, Munich, Germany.},", "Times-Cited = {21},",
    "Web-of-Science-Categories = {Statistics \\& Probability},",
    paste0("Unique-ID = {WOS:", key, "},"), "Weird line without equals", "not-a-field: x = y",
    "@misc is not an entry", "ORCID-Numbers = {Smith, John/0000-0002-1825-0097},",
    "Abstract = \"quoted {value}\"", "   }", "}")
}

test_that("BibTeX read on its bytes gives the line reader's cells", {
  body <- c("% a comment", "", bib_entry(5), "", "  @ARTICLE {Key2,", "author=\"Doe, A\",",
            "title={T}}", bib_entry(7))
  scopus <- readLines(test_path("fixtures", "exports", "scopus.bib"), encoding = "UTF-8")
  cases <- list(lf = as_text(body), crlf = as_text(body, "\r\n"), scopus = as_text(scopus),
                no_entry = as_text("% nothing"))
  for (nm in names(cases)) {
    txt <- cases[[nm]]
    fast <- ZARVO:::bib_bytes(charToRaw(txt), ZARVO:::bib_tags)
    expect_false(is.null(fast), info = nm)
    slow <- ZARVO:::bib_lines(txt)
    slow$cols <- slow$cols[intersect(ZARVO:::bib_tags, names(slow$cols))]
    expect_identical(fast, slow, info = nm)
  }
  edit <- function(from, to) as_text(sub(from, to, bib_entry(5), fixed = TRUE))
  others <- list(nbsp_before_eq = edit("Year =", "Year\u00a0="),
                 nbsp_after_eq = edit("Year = ", "Year =\u00a0"),
                 nbsp_end = edit("Year = {2017},", "Year = {2017},\u00a0"),
                 nbsp_before_brace = edit("@article{", "@article\u00a0{"),
                 lone_cr = edit("Year = {2017}", "Year = {20\r17}"))
  for (nm in names(others))
    expect_null(ZARVO:::bib_bytes(charToRaw(others[[nm]]), ZARVO:::bib_tags), info = nm)
})

test_that("BibTeX values lose their delimiters, braces and escapes", {
  cases <- list(
    c("{{A title}},", "A title"),
    c("  {x} ,", "x "),
    c("\"quoted {value}\"", "quoted value"),
    c("{Statistics \\& Probability}", "Statistics & Probability"),
    c("{50\\% more}},", "50% more"),
    c("{M\\\"{u}ller and Garc\\'{i}a}", "M\u00fcller and Garc\u00eda"),
    c(",", "")
  )
  got <- ZARVO:::bib_value(c(vapply(cases, `[`, "", 1L), NA))
  expect_identical(got, c(vapply(cases, `[`, "", 2L), NA))
})

test_that("the Scopus EID is what follows the first non-empty eid= of a URL", {
  # the definition, as a regular expression, is the reference
  urls <- c("https://www.scopus.com/inward/record.uri?eid=2-s2.0-1&partnerID=40",
            "a?eid=&b&eid=2-s2.0-9", "eid=", "no id", NA, "eid=x", "&eid=abc&", "eid=&",
            "p?eid=\u00e91&q", "")
  expect_identical(ZARVO:::eid_of(urls), stringi::stri_match_first_regex(urls, "eid=([^&]+)")[, 2L])
  expect_identical(ZARVO:::eid_of(urls[1:2]), c("2-s2.0-1", "2-s2.0-9"))
})

test_that("a byte reader's text, free of control characters, is proved as any text", {
  # cells with each fault the proof looks for but control characters, in
  # single- and multi-valued columns
  cases <- list(c("A; B", "C"), c("A;  B", "C"), c(" A", "B"), c("A ", "B"), c("A", ""),
                c("[Anonymous]", "B"), c("A; anonymous", "B"), c("A ;B", "C"),
                c("\u00e9t\u00e9", "B"), c("A\u00a0B", "C"), c("A", NA, "B"))
  for (v in cases) for (name in c("AU", "TI")) {
    text <- paste0("\037", paste(v[!is.na(v)], collapse = "\037"), "\037")
    expect_identical(ZARVO:::normal_rows(v, name, text, plain = TRUE),
                     ZARVO:::normal_rows(v, name, text), info = paste(name, v))
  }
})

test_that("counts and EIDs found in gathered texts are those of the notes and URLs", {
  set.seed(3)
  notes <- c("Cited By :31; Export Date: 20 December 2026", "Cited by: 5", "Cited By: x; Cited by: 7",
             "Export Date: 1 May", "", "Cited by : 007 times", "Cit\u00e9 Cited By :2\u00e9",
             "cited by: 3", "Cited By :")
  urls <- c("https://www.scopus.com/inward/record.uri?eid=2-s2.0-1&partnerID=40",
            "a?eid=&b&eid=2-s2.0-9", "eid=", "no id", "eid=x", "&eid=abc&", "eid=&",
            "p?eid=\u00e91&q", "", "xeid=y&eid=z")
  cases <- list(N1 = list(notes, ZARVO:::cited_by_note), UR = list(urls, ZARVO:::eid_of))
  for (tag in names(cases)) {
    v <- cases[[tag]][[1L]]
    # records without a cell among those with one, and the cells cut in
    # two texts as a long column is
    n <- length(v) + 3L
    rows <- sort(sample(n, length(v)))
    parts <- split(seq_along(v), seq_along(v) > 4L)
    text <- vapply(parts, function(i) paste0("\037", paste(v[i], collapse = "\037"), "\037"), "")
    want <- rep(NA_character_, n)
    want[rows] <- cases[[tag]][[2L]](v)
    got <- ZARVO:::text_matches(unname(text), unname(lapply(parts, function(i) rows[i])), n,
                                ZARVO:::ris_matched[[tag]])
    expect_identical(got, want, info = tag)
  }
})

test_that("the byte readers agree with the line readers on randomly damaged texts", {
  # random edits of the quirky texts above (white space of every kind,
  # separators, tags, blank lines, CR LF): on every text that a byte reader
  # takes, its cells are the line reader's
  set.seed(23)
  bits <- c(" ", "  ", "   ", "\u00e9", "\u00a0", ";", ",", "=", "{", "}", "@", "-", "\t", "\r",
            "", "A", "ER", "PT", "TY  - ", "AU  - ", "x = ", "\u3000", "[", "]", ".")
  damage <- function(lines) {
    for (k in seq_len(sample(6L, 1L))) {
      i <- sample(length(lines), 1L)
      b <- sample(bits, 1L)
      p <- sample(nchar(lines[i]) + 1L, 1L)
      lines <- switch(sample(3L, 1L),
                      replace(lines, i, paste0(substr(lines[i], 1L, p - 1L), b, substring(lines[i], p))),
                      append(lines, b, i),
                      append(lines, sample(c("", "   ", "  x"), 1L), i))
    }
    sub("\n?$", sample(c("\n", ""), 1L), as_text(lines, sample(c("\n", "\r\n"), 1L)))
  }
  texts <- list(wos = c("FN Clarivate", "VR 1.0", quirky_record(1), quirky_record(2), "EF"),
                ris = c(ris_record(1), ris_record(2)), bib = c(bib_entry(5), bib_entry(7)))
  taken <- 0L
  for (r in 1:90) {
    kind <- names(texts)[(r - 1L) %% 3L + 1L]
    txt <- damage(texts[[kind]])
    bytes <- charToRaw(txt)
    if (kind == "wos") {
      fast <- ZARVO:::wos_plain_bytes(bytes, wos_multi)
      slow <- if (!is.null(fast)) with_numbers(ZARVO:::wos_plain_lines(txt, wos_multi), fast)
    } else {
      fast <- if (kind == "ris") ZARVO:::ris_bytes(bytes, ris_multi, ZARVO:::ris_tags)
              else ZARVO:::bib_bytes(bytes, ZARVO:::bib_tags)
      # gathered by column, as read_ris() reads: the same cells
      if (kind == "ris" && !is.null(fast)) {
        by <- ZARVO:::ris_bytes(bytes, ris_multi, ZARVO:::ris_tags, ZARVO:::ris_text_columns)
        expect_identical(by[c("cols", "n")], fast, info = encodeString(txt))
      }
      if (!is.null(fast)) {
        slow <- if (kind == "ris") ZARVO:::ris_lines(txt, ris_multi) else ZARVO:::bib_lines(txt)
        tags <- if (kind == "ris") ZARVO:::ris_tags else ZARVO:::bib_tags
        slow$cols <- slow$cols[intersect(tags, names(slow$cols))]
      }
    }
    if (is.null(fast)) next
    taken <- taken + 1L
    expect_identical(fast, slow, info = paste(kind, encodeString(txt)))
  }
  # the byte readers take a fair share of the damaged texts
  expect_gt(taken, 30L)
})
