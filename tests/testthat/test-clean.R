# The one normalisation of bibliographic text, seen through impact(),
# unit_items() and the cleaning functions themselves.

test_that("text is trimmed, spaced, valid UTF-8 and never dropped silently", {
  cases <- list(
    # input, cleaned
    list(" A", "A"), list("A\r\n", "A"), list("\u00a0A\u00a0", "A"),
    list("A\tB", "A B"), list("A  \n B", "A B"), list("", NA_character_),
    list("\u00e9t\u00e9", "\u00e9t\u00e9")
  )
  for (cs in cases) expect_identical(ZARVO:::clean_text(cs[[1]], "X"), cs[[2]], info = cs[[1]])
  # a Latin-1 string becomes UTF-8; an invalid byte is replaced, with a note
  # naming the column and the row
  lat <- iconv("Ren\u00e9", "UTF-8", "latin1")
  expect_identical(Encoding(lat), "latin1")
  expect_identical(ZARVO:::clean_text(lat, "AU"), "Ren\u00e9")
  notes <- ZARVO:::new_notes()
  bad <- c("ok", "caf\xe9", "ok")
  out <- ZARVO:::clean_text(bad, "AU", notes)
  expect_identical(out[2], "caf\ufffd")
  expect_true(all(validUTF8(out)))
  expect_message(ZARVO:::say_notes(notes), "1 value in AU (row 2)", fixed = TRUE)
  # the item keeps its place among the units, whatever the mark of the text
  for (mark in c("unknown", "bytes")) {
    M <- data.frame(AU = c("caf\xe9 A;B", "B"), TC = c(3, 1))
    Encoding(M$AU) <- mark
    expect_message(tab <- impact(M, indices = "items"), "1 value in AU (row 1)", fixed = TRUE)
    expect_identical(tab, data.frame(AU = c("B", "caf\ufffd A"), items = c(2, 1)))
  }
})

test_that("the white space that is rewritten is Unicode's White_Space, read by bytes", {
  # every code point of the Basic Multilingual Plane and a sample of the
  # others, alone between two letters: the byte pattern finds exactly the
  # characters that ICU's White_Space property holds, other than the space
  cp <- c(setdiff(1:0xFFFF, 0xD800:0xDFFF), seq(0x10000, 0x10FFFF, by = 97))
  ch <- intToUtf8(cp, multiple = TRUE)
  want <- stringi::stri_detect_charclass(ch, "[[:White_Space:]-[\\u0020]]")
  got <- grepl(ZARVO:::odd_space, paste0("a", ch, "b"), perl = TRUE, useBytes = TRUE)
  expect_identical(cp[got], cp[want])
  # a run of them is one space, and none is left at the ends
  ws <- ch[want | cp == 0x20]
  expect_identical(ZARVO:::squish(paste0(ws, "a", ws, ws, "b", ws)), rep("a b", length(ws)))
  set.seed(22)
  other <- sample(ch[!want & cp != 0x20], 2000)
  expect_identical(ZARVO:::squish(paste0("a", other, "b")), paste0("a", other, "b"))
  # and the space where it is the fault: at an end or doubled
  expect_identical(ZARVO:::mend_space(c(" a", "a ", "a  b", "a b", "  ", NA)),
                   c("a", "a", "a b", "a b", "", NA))
})

test_that("a long column is mended where any one string needs it, and only there", {
  # a column long enough to be tested as a whole, clean but for one string
  # at the start, in the middle or at the end; what it gives is what
  # mending every string alone gives
  set.seed(31)
  base <- sprintf("Item %d of %s", 1:1500, sample(c("A", "B", "Jos\u00e9"), 1500, TRUE))
  base[c(7, 900)] <- NA
  faults <- c(" a", "a ", "a  b", "a\tb", "a\nb", "a\rb", "a\fb", "a\vb", "a\u00a0b",
              "a\u3000b", "\u2028", "a \u00a0")
  expect_identical(ZARVO:::mend_space(base), base)
  for (f in faults) for (at in c(1L, 750L, 1500L)) {
    v <- base
    v[at] <- f
    got <- ZARVO:::mend_space(v)
    expect_identical(got, ZARVO:::squish(v), info = sprintf("%s at %d", encodeString(f), at))
    expect_identical(got[-at], base[-at])
  }
  # two clean strings that meet are not a fault of either
  v <- rep(c("a", "b"), 750)
  expect_identical(ZARVO:::mend_space(v), v)
})

test_that("only the strings that need cleaning are cleaned, and the column is the same", {
  # the tests of the whole column may pass a string over only when cleaning
  # leaves it as it is: cleaning every string gives the same column and the
  # same note, for columns of short strings (searched joined) and long ones
  set.seed(41)
  faults <- c(" a", "a ", "a  b", "a\tb", "a\r\n", "", "  ", "a\u00a0b", "\u2003a", "a\001 b",
              "\001", "caf\xe9", "Ren\u00e9", "na\u00efve  x", "\u00e9\u3000")
  clean <- c(sprintf("Item %d", 1:50), "Jos\u00e9 M", "M\u00fcller K", "\u00e9t\u00e9", NA)
  for (len in c(8L, 120L)) for (n in c(5L, 1500L)) {
    base <- sample(clean, n, TRUE)
    long <- strrep("x", len)
    base <- ifelse(is.na(base), NA, paste(base, long))
    expect_identical(ZARVO:::clean_text(base, "X"), base)
    for (f in faults) for (at in unique(c(1L, (n + 1L) %/% 2L, n))) {
      v <- base
      v[at] <- f
      if (f == "Ren\u00e9") v[at] <- iconv(f, "UTF-8", "latin1")
      for (mark in c("unknown", "bytes")) {
        w <- v
        if (mark == "bytes" && f == "caf\xe9") Encoding(w)[at] <- "bytes"
        n1 <- ZARVO:::new_notes()
        n2 <- ZARVO:::new_notes()
        info <- sprintf("%s at %d of %d, %d bytes, %s", encodeString(f), at, n, len, mark)
        got <- ZARVO:::clean_text(w, "X", n1)
        expect_identical(got, ZARVO:::clean_strings(w, "X", n2), info = info)
        expect_identical(got[-at], base[-at], info = info)
        expect_identical(as.list(n1), as.list(n2), info = info)
      }
    }
  }
  # the note names the rows of the column, not of the strings cleaned
  notes <- ZARVO:::new_notes()
  ZARVO:::clean_text(c("a", "b ", "c", "d\xff", "e", "\xfe"), "AU", notes)
  expect_message(ZARVO:::say_notes(notes), "2 values in AU (row 4, 6)", fixed = TRUE)
})

test_that("a multi-valued column is rejoined where a cell needs it, as each cell alone is", {
  # a column long enough to be tested joined, clean but for one cell at the
  # start, in the middle or at the end: every cell as rejoin_field() makes
  # it when given that cell alone (tested cell by cell)
  set.seed(43)
  pool <- c("Smith J", "Doe A", "Nana K", "NAB X", "Jos\u00e9 M", "Anonymousson B")
  base <- vapply(1:1500, function(i) paste(sample(pool, sample(1:3, 1)), collapse = "; "), "")
  base[c(10, 800)] <- NA
  faults <- c("A;B", "A ;B", ";A", "; A", "A;", "A;; B", "A; ; B")
  holders <- c("[Anonymous]; B", "B; na", "NA; B", "B; n/a; C", "A; ANONYMOUS", "not reported",
               "A; Not Reported")
  alone <- function(v, aligned)
    vapply(v, function(x) ZARVO:::rejoin_field(x, ";", "AU", aligned = aligned), "",
           USE.NAMES = FALSE)
  expect_identical(ZARVO:::rejoin_field(base, ";", "AU"), base)
  for (f in c(faults, holders)) for (at in c(1L, 750L, 1500L)) for (aligned in c(FALSE, TRUE)) {
    v <- base
    v[at] <- f
    notes <- ZARVO:::new_notes()
    got <- ZARVO:::rejoin_field(v, ";", "AU", notes, aligned = aligned)
    info <- sprintf("%s at %d, aligned %s", f, at, aligned)
    expect_identical(got, alone(v, aligned), info = info)
    expect_identical(got[-at], base[-at], info = info)
    ph <- get0("placeholder", notes)$AU$n
    expect_identical(ph, if (f %in% holders) 1L, info = info)
  }
  # a fault at the end of one cell and one at the start of the next
  v <- base
  v[c(20, 21, 22)] <- c("A; na", "; B", "Jos\u00e9 M;")
  expect_identical(ZARVO:::rejoin_field(v, ";", "AU"), alone(v, FALSE))
})

test_that("the cells to split again are found joined as cell by cell", {
  # a long column is searched joined; each cell alone is searched by
  # itself: both find the same cells, whatever the faults, the separator,
  # the case of a placeholder or the bytes of the text before it
  set.seed(47)
  words <- c("Smith J", "Jos\u00e9 M", "\u00c9cole \u4e2d", "Nana", "ANONYMOUSX", "x na", "n/ab")
  faults <- c("nA", "AnOnYmOuS", "Not Reported", "N/A", "notreported", "[x]", "a]", "")
  for (sep in c(";", "|", ",")) {
    glue <- c(paste0(sep, " "), paste0(sep, " "), paste0(sep, " "), sep, paste0(" ", sep))
    v <- vapply(1:1500, function(i) {
      el <- sample(c(words, if (runif(1) < 0.05) sample(faults, 1)), sample(1:3, 1), TRUE)
      cell <- paste(el, collapse = sample(glue, 1, prob = c(10, 10, 10, 1, 1)))
      if (runif(1) < 0.01) cell <- paste0(sep, cell)
      if (runif(1) < 0.01) cell <- paste0(cell, sep)
      cell
    }, "")
    v[sample(1500, 30)] <- NA
    v <- ZARVO:::clean_text(v, "AU")
    alone <- which(vapply(v, function(x) length(ZARVO:::cells_to_split(x, sep)) > 0L, TRUE))
    got <- ZARVO:::cells_to_split(v, sep)
    expect_identical(got, unname(alone), info = sep)
    expect_gt(length(got), 50)
    # a cell that holds the frame is searched cell by cell
    w <- v
    w[3] <- paste0("a\001", sep, "b")
    expect_identical(ZARVO:::cells_to_split(w, sep), sort(unique(c(3L, got))), info = sep)
  }
})

test_that("the elements of a messy column equal a plain-R reading of each cell", {
  set.seed(23)
  n <- 1200
  pool <- c(sprintf("AUTHOR %03d", 1:150), "Jos\u00e9 M", "M\u00fcller K", "[ANONYMOUS]", "NA",
            "Anonymous", "[No author name available]", "a\u3000b", "Zed", "zed")
  space <- c("", "", "", "", " ", "  ", "\t", "\r\n", "\u00a0", " \u2003")
  cells <- function(sep) {
    vapply(seq_len(n), function(i) {
      a <- sample(pool, sample(1:4, 1), TRUE)
      a <- paste0(sample(space, length(a), TRUE), a, sample(space, length(a), TRUE))
      if (runif(1) < 0.05) a <- c(a, "")
      paste(a, collapse = sample(c(sep, paste0(sep, " "), paste0(" ", sep)), 1))
    }, "")
  }
  # the reference: each cell with its runs of white space as one space and
  # none at the ends, split at sep, each element trimmed; empty elements and
  # placeholders dropped; a repeat within the cell kept once, at its first place
  reference <- function(v, sep) {
    rows <- lapply(seq_along(v), function(i) {
      if (is.na(v[i])) return(NULL)
      cell <- trimws(gsub("[ \t\r\n\u00a0\u2003\u3000]+", " ", v[i], perl = TRUE))
      e <- trimws(strsplit(cell, sep, fixed = TRUE)[[1]])
      if (endsWith(cell, sep)) e <- c(e, "")
      pos <- seq_along(e)
      ok <- nzchar(e) & !(tolower(e) %in% c("[anonymous]", "na", "anonymous",
                                            "[no author name available]"))
      ok <- ok & !duplicated(ifelse(ok, e, NA))
      if (!any(ok)) return(NULL)
      data.frame(item = i, value = e[ok], pos = pos[ok])
    })
    do.call(rbind, rows)
  }
  # separators of one character (one byte or two), longer ones, and ones
  # that hold white space (the cell is spaced before it is split)
  for (sep in c(";", "|", "\u00b7", ";;", " and ", " ", "\t")) {
    au <- cells(sep)
    au[sample.int(n, 60)] <- NA
    au[sample.int(n, 60)] <- "  "
    lat <- au
    lat[1:500] <- iconv(au[1:500], "UTF-8", "latin1")
    nosep <- vapply(strsplit(au, sep, fixed = TRUE), `[`, "", 1L)
    # (many = 0 and gather = 1: the groupings and the cut that millions of
    # elements take)
    for (cs in list(list("plain", au, 5e5), list("Latin-1", lat, 5e5),
                    list("factor", factor(au), 5e5), list("no separator", nosep, 5e5),
                    list("plain, as for millions", au, 0, 1),
                    list("Latin-1, as for millions", lat, 0, 1),
                    list("no separator, as for millions", nosep, 0, 1))) {
      info <- paste(encodeString(sep, quote = "\""), cs[[1]])
      gather <- if (length(cs) > 3L) cs[[4]] else 2^18
      el <- ZARVO:::field_elements(cs[[2]], sep, "AU", many = cs[[3]], gather = gather)
      want <- reference(as.character(cs[[2]]), sep)
      expect_identical(el$item, want$item, info = info)
      expect_identical(el$value, enc2utf8(want$value), info = info)
      expect_identical(el$pos, want$pos, info = info)
      expect_true(all(validUTF8(el$value)), info = info)
      # the elements as numbers: their ranks among the distinct values in
      # the order of order(method = "radix")
      expect_identical(el$levels, sort(unique(el$value), method = "radix"), info = info)
      expect_identical(el$levels[el$code], el$value, info = info)
      # without the places in the cells, the same elements
      bare <- ZARVO:::field_elements(cs[[2]], sep, "AU", many = cs[[3]], pos = FALSE,
                                     gather = gather)
      expect_null(bare$pos)
      expect_identical(bare[c("item", "value", "code", "levels")],
                       el[c("item", "value", "code", "levels")], info = info)
    }
  }
  # cut in one piece or in several, the same elements
  v <- c(" a ;b", NA, "", ";", "\u00e9t\u00e9;\u00a0x ;;y\t", "  z ")
  for (mend in c(FALSE, TRUE))
    expect_identical(ZARVO:::split_cells(v, ";", mend, chunk = 4), ZARVO:::split_cells(v, ";", mend))
  cut <- ZARVO:::split_cells(v, ";", TRUE)
  expect_identical(cut$lens, c(2L, 1L, 1L, 2L, 4L, 1L))
  expect_identical(cut$el, c("a", "b", "", "", "", "", "\u00e9t\u00e9", "x", "", "y", "z"))
})

test_that("pieces cut in the order of their keys are the pieces of the text", {
  # each piece at its place, from the pieces in the order given
  placed <- function(p) {
    if (is.null(p$order)) return(p$el)
    expect_identical(sort(p$order), seq_along(p$el))
    `[<-`(character(length(p$el)), p$order, p$el)
  }
  set.seed(31)
  # empty pieces at either end and in a row, pieces shorter than the key
  # (the first ones before the fourth byte), and pieces that repeat;
  # gathered in one part, or in parts of one or two pieces (a part may end
  # in an empty piece); text that is not ASCII is cut in its own order
  texts <- c(";", ";;", "a;", ";a", "ab;c", "abcd", "a;b;a;b;a", ";;;x;", "abc;abc;ab;abcd;",
             "\u00e9;b;\u00e9\u00e9;;\u00e9", "x\u3000y;AUTHOR 1;AUTHOR 2;AUTHOR 1;",
             paste(sample(c(sprintf("N%03d", 1:50), "", "\u00fc"), 400, TRUE), collapse = ";"))
  for (s in texts[-6]) for (size in c(1, 2, 2^18)) {
    p <- ZARVO:::gathered_pieces(s, ";", gather = 1, size = size)
    info <- paste(encodeString(substr(s, 1, 20), quote = "\""), size)
    expect_identical(is.null(p$order), !stringi::stri_enc_isascii(s), info = info)
    expect_identical(placed(p), stringi::stri_split_fixed(s, ";")[[1L]], info = info)
    expect_true(all(validUTF8(p$el)), info = info)
    # grouped part by part: the same pieces, and the distinct ones in the
    # order they first occur among the ordered pieces
    g <- ZARVO:::gathered_pieces(s, ";", gather = 1, size = size, group = TRUE)
    if (is.null(p$order)) {
      expect_identical(g, p, info = info)
    } else {
      expect_identical(g$distinct[g$map[g$code]], stringi::stri_split_fixed(s, ";")[[1L]],
                       info = info)
      expect_identical(g$distinct, unique(p$el), info = info)
    }
  }
  # below `gather` pieces (none at all, too), and for a separator of two
  # bytes, in the order of the text
  expect_null(ZARVO:::gathered_pieces("a;b", ";", gather = 3)$order)
  expect_identical(ZARVO:::gathered_pieces(texts[6], ";", gather = 1),
                   list(el = texts[6], order = NULL))
  expect_null(ZARVO:::gathered_pieces("a\u00b7b\u00b7c", "\u00b7", gather = 1)$order)
  # the cells cut either way, and in parts of the joined text
  v <- c(" a ;b", NA, "", ";", "\u00e9t\u00e9;\u00a0x ;;y\t", "  z ", "b;a")
  for (mend in c(FALSE, TRUE)) for (chunk in c(4, 2^30)) {
    cut <- ZARVO:::split_cells(v, ";", mend, chunk = chunk, gather = 1)
    want <- ZARVO:::split_cells(v, ";", mend)
    expect_identical(placed(cut), want$el, info = paste(mend, chunk))
    expect_identical(cut[c("lens", "mended")], want[c("lens", "mended")])
  }
})

test_that("ASCII cells cut in the order of their keys give the elements and notes of the plain cut", {
  # placeholders in several cases, white space to mend, empty elements,
  # repeats within a cell, missing cells: the ordered cut (gather = 1)
  # against the cut in the text's order, notes included
  set.seed(37)
  pool <- c(sprintf("N%02d", 1:40), "[ANONYMOUS]", "NA", "Anonymous", "[No author name available]",
            "n/a", "", " N01", "N02  ", "a  b", "A\tB")
  for (cs in list(list("spaced", 400), list("one cell", 1), list("short", 3))) {
    v <- vapply(seq_len(cs[[2]]), function(i)
      paste(sample(pool, sample(1:5, 1), TRUE), collapse = sample(c(";", "; ", " ;"), 1)), "")
    if (cs[[2]] > 10) v[c(3, 50)] <- NA
    for (sep in c(";", " ")) {
      info <- paste(cs[[1]], encodeString(sep, quote = "\""))
      n1 <- ZARVO:::new_notes()
      n2 <- ZARVO:::new_notes()
      expect_identical(ZARVO:::field_elements(v, sep, "AU", n1, gather = 1),
                       ZARVO:::field_elements(v, sep, "AU", n2, gather = Inf), info = info)
      expect_identical(as.list(n1, sorted = TRUE), as.list(n2, sorted = TRUE), info = info)
    }
  }
})

test_that("strings are grouped the same way for few and for many", {
  # the two ways of grouping (chosen by size) give the distinct strings in
  # the order they first occur and each string's number among them
  set.seed(29)
  el <- sample(c(sprintf("A%d", 1:300), "Jos\u00e9", "", NA), 5000, TRUE)
  for (many in c(0, 1e9)) {
    g <- ZARVO:::group_strings(el, many = many)
    expect_identical(g$distinct, unique(el))
    expect_identical(g$code, match(el, g$distinct))
  }
  expect_identical(ZARVO:::group_strings(character(0)),
                   list(distinct = character(0), code = integer(0)))
  # the same text under two marks may be one value or two, and the
  # elements of a field are the same either way
  lat <- iconv("Jos\u00e9", "UTF-8", "latin1")
  el[sample(5000, 50)] <- lat
  for (many in c(0, 1e9)) {
    g <- ZARVO:::group_strings(el, many = many)
    expect_identical(g$distinct[g$code], el)
  }
  native <- enc2native("Jos\u00e9 M")
  Encoding(native) <- "unknown"
  el[sample(5000, 50)] <- native
  cells <- vapply(1:2000, function(i) paste(sample(el, 3), collapse = "; "), "")
  for (sep in c(";", " and ")) expect_identical(ZARVO:::split_field(cells, sep, "AU", many = 0),
                                                ZARVO:::split_field(cells, sep, "AU"))
})

test_that("trimming does not depend on the other cells; single fields are never split", {
  # elements differing only by white space are one unit, with or without a
  # separator elsewhere in the column
  for (au in list(c("A", " A", "B\r"), c("A", " A", "B\r", "X;Y"))) {
    M <- data.frame(AU = au, TC = seq_along(au))
    tab <- impact(M, indices = "items")
    expect_identical(tab$AU[1:2], c("A", "B"))
    expect_identical(tab$items[1:2], c(2, 1))
  }
  M <- data.frame(AU = c("A;B", "A"), TC = c(5, 1),
                  SO = c("DUODECIM; LAAKETIETEELLINEN AIKAKAUSKIRJA", "NATURE"),
                  TI = c("X; Y", "Z"))
  tab <- impact(M, by = "SO", indices = "items")
  expect_identical(tab$SO, c("DUODECIM; LAAKETIETEELLINEN AIKAKAUSKIRJA", "NATURE"))
  expect_identical(nrow(impact(M, by = "TI", indices = "items")), 2L)
  # a field the package does not know is split at sep, and whole with sep = NULL
  M$group <- c("P;Q", "P")
  expect_identical(impact(M, by = "group", indices = "items")$items, c(2, 1))
  expect_identical(impact(M, by = "group", sep = NULL, indices = "items")$group, c("P", "P;Q"))
})

test_that("placeholders are missing, and the message counts them", {
  M <- data.frame(AU = c("[ANONYMOUS]", "SMITH J;[No author name available]", "NA", "DOE A"),
                  AU_UN = c("NOTREPORTED", "UNIV X", "UNIV X;NOTREPORTED", "UNIV Y"),
                  TC = c(9, 2, 4, 1))
  expect_message(tab <- impact(M, indices = "items"),
                 "placeholders taken as missing: 3 in AU")
  expect_identical(tab$AU, c("DOE A", "SMITH J"))
  expect_message(tab <- impact(M, by = "AU_UN", indices = c("items", "h")),
                 "2 in AU_UN (\"NOTREPORTED\")", fixed = TRUE)
  expect_identical(tab$AU_UN, c("UNIV X", "UNIV Y"))
})

test_that("numbers stored as text are read, or the error lists what is not a number", {
  M <- data.frame(AU = c("A", "B", "A"), TC = c("3", " 10 ", "1,204"), PY = c("2020", "2021", ""))
  expect_message(tab <- impact(M, indices = c("items", "citations"), now = 2024),
                 "numbers stored as text read as numbers: TC, PY", fixed = TRUE)
  expect_identical(tab$citations, c(1207, 10))
  M$TC[2] <- "n/a cites"
  expect_error(impact(M, indices = "items"),
               "column \"TC\" must hold numbers; it holds text such as \"n/a cites\" (row 2)",
               fixed = TRUE)
  M$TC <- c(1, 2, 3)
  M$PY[1] <- "twenty"
  expect_error(impact(M, indices = "items"), "years: column \"PY\"", fixed = TRUE)
  # what reads as a number as it is, and what is cleaned first: the same
  # numbers as reading each cleaned value; the rows of the error are those
  # of the column
  v <- c("7", " 8\t", "\u00a09", "1 234", "", NA, "0x10", "1e3", "  ")
  expect_identical(ZARVO:::clean_number(v, "TC", "citations"),
                   c(7, 8, 9, 1234, NA, NA, 16, 1000, NA))
  expect_error(ZARVO:::clean_number(c("1", "2", "NA", "4", "NaN", " x "), "TC", "citations"),
               "it holds text such as \"NA\", \"NaN\", \"x\" (rows 3, 5, 6)", fixed = TRUE)
})

test_that("columns of empty cells are missing values of their kind", {
  d <- data.frame(TC = c("", ""), PY = c("", NA), X = c("", ""), AU = c(NA, ""),
                  SO = factor(c("", "")), N = c(NA, NA))
  out <- ZARVO:::normalise_works(d)
  expect_identical(lapply(out, class),
                   list(TC = "numeric", PY = "numeric", X = "character", AU = "character",
                        SO = "character", N = "logical"))
  expect_true(all(is.na(unlist(out))))
})

test_that("an empty Scopus count is 0, with a message; elsewhere it stays missing", {
  S <- data.frame(Authors = c("Smith J.; Doe A.", "Smith J.", "Roe B."),
                  `Cited by` = c(3, NA, NA), check.names = FALSE)
  expect_message(tab <- impact(S, indices = c("items", "h")),
                 "empty citation counts taken as 0 (the layout writes 0 as empty): 2 in Cited by",
                 fixed = TRUE)
  # the uncited items stay: Smith has 2 items, Roe 1
  expect_identical(tab$items, c(1, 1, 2))
  expect_false(anyNA(tab$h))
  M <- data.frame(AU = c("A", "B"), TC = c(3, NA))
  expect_identical(is.na(impact(M, indices = "h")$h), c(FALSE, TRUE))
})

test_that("types keeps the document types, matched without case", {
  M <- data.frame(AU = c("A", "A", "B", "A"), TC = c(5, 3, 2, 9),
                  DT = c("Article", "Review", "ARTICLE", "Conference Paper"))
  expect_message(tab <- impact(M, types = c("article", "review"), indices = c("items", "h")),
                 "1 item of other document types left out", fixed = TRUE)
  expect_identical(tab$items, c(2, 1))
  expect_error(impact(M[1:3], types = 1), "types must be NULL or a character vector")
  expect_error(impact(M[-3], types = "Article"), "types needs the document types")
  expect_error(impact(c(1, 2), types = "Article"), "types needs a bibliographic table")
})
