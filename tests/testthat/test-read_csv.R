# The CSV layouts: the paths that take whole cells at once must give what
# reading each element gives.

test_that("Scopus full names give the names and ids that reading each element gives", {
  # plain R, from the layout: white space is one space, the elements of a
  # cell are cut at ";" and trimmed; an empty one or a placeholder keeps its place without a value;
  # an element "Name (id)" has its id in its last parentheses; places are
  # joined by "; " up to the last one with a value
  ref <- function(cells, ids = NULL) {
    one <- function(cell, alt, part) {
      if (is.na(cell)) return(NA_character_)
      cell <- gsub("[\\h\\v]+", " ", cell, perl = TRUE)
      el <- trimws(strsplit(cell, ";", fixed = TRUE)[[1]])
      el[!nzchar(el) | tolower(el) %in% ZARVO:::placeholders] <- NA
      m <- regmatches(el, regexec("^(.*\\S)\\s*\\(([^()]+)\\)$", el))
      got <- vapply(seq_along(el), function(i) {
        if (is.na(el[i])) return(NA_character_)
        if (length(m[[i]])) return(m[[i]][part])
        if (part == 2L) return(el[i])
        if (is.null(alt)) NA_character_ else alt[i]
      }, "")
      if (all(is.na(got))) return(NA_character_)
      got <- got[seq_len(max(which(!is.na(got))))]
      got[is.na(got)] <- ""
      paste(got, collapse = "; ")
    }
    alt <- if (is.null(ids)) vector("list", length(cells))
           else lapply(strsplit(ids, ";", fixed = TRUE), trimws)
    list(AF = mapply(one, cells, alt, 2L, USE.NAMES = FALSE),
         AU_ID = mapply(one, cells, alt, 3L, USE.NAMES = FALSE))
  }
  cells <- c("Smith, John (57001); Dup\u00f3nt, Ana\u00efs (57002)", "Lee, K. (9)",
             "A (b) c (5)", "A((6)", "A( (6)", "A (5) (6); B (7)", "A [x] (3)",
             "na (1); Doe, A. (2)", "A(1);B(2)", "A (1); B", "(1); B (2)", "A (); B (2)",
             "A (1)); B (2)", "A (1); ; B (2)", " A (1) ", "A  (1)", "A (1); B (2",
             "[Anonymous] (4); X (5)", "A (1);  B\u00a0(2)", "Anonymous; Y (6)", NA, "",
             "A (1) ;B (2)")
  ids <- c("57001; 57002", "9", "5", "6", "6", "6; 7", "3", "1; 2", "1; 2", "1; 8", "1; 2",
           "3; 2", "1; 2", "1; 9; 2", "1", "1", "1; 2", "4; 5", "1; 2", "7; 6", NA, "", "1; 2")
  for (with_ids in c(FALSE, TRUE)) {
    d <- data.frame(`Author full names` = cells, check.names = FALSE)
    if (with_ids) d$`Author(s) ID` <- ids
    got <- ZARVO:::scopus_author_ids(d, ";")
    want <- ref(cells, if (with_ids) ids)
    expect_identical(got$AF, want$AF, info = paste("ids:", with_ids))
    expect_identical(got$AU_ID, want$AU_ID, info = paste("ids:", with_ids))
  }
  # cells in the usual form and the others, mixed in one column of many rows
  set.seed(7)
  many <- sample(cells, 3000, TRUE)
  got <- ZARVO:::scopus_author_ids(data.frame(`Author full names` = many, check.names = FALSE))
  expect_identical(got$AF, ref(many)$AF)
  expect_identical(got$AU_ID, ref(many)$AU_ID)
  # the names keep their mark of UTF-8
  expect_identical(Encoding(got$AF[which(many == cells[1])[1]]), "UTF-8")
  # a long column of cells in the usual form is read whole; one cell out of
  # that form anywhere (each case breaks one rule of it) must give what
  # reading each element gives
  usual <- c("Smith, John (57001); Dup\u00f3nt, Ana\u00efs (57002)", "Lee, K. (9)",
             "A (b) c (5)", "A((6)", "A( (6)", "A (5) (6); B (7)", "A [x] (3)", "na (1); B (2)",
             "(x) A (4)", "A(1); B (2)", NA)
  odd <- c(none = NA, "no space after ;" = "A(1);B(2)", "no id" = "A (1); B",
           "id first" = "(1); B (2)", "empty id" = "A (); B (2)", "two closing" = "A (1)); B (2)",
           "empty element" = "A (1); ; B (2)", "space before ;" = "A (1) ;B (2)",
           "open id" = "A (1); B (2", "frame byte" = "A\001 (1); B (2)",
           "id only after ;" = "A (1); (2)", "trailing ;" = "A (1);")
  # a column whose elements each hold one "(" and one ")" is read by the
  # counts of the parentheses; a cell that keeps those counts but moves a
  # parenthesis from one element to another must be read element by element
  simple <- c("Smith, John (57001); Dup\u00f3nt, Ana\u00efs (57002)", "Lee, K. (9)",
              "A(1); B (2)", "na (1); B (2)", NA)
  moved <- c(none = NA, "open moved" = "A 1); B ((2)", "two opens in one" = "A (x (1); B 2)",
             "no open" = "A 1); B (2)", "open after the id" = "A 1)(; B (2)",
             "empty id" = "A (); B (2)", "no space after ;" = "A (1);B (2)")
  set.seed(8)
  for (t in list(list(usual, odd), list(simple, moved))) {
    base <- sample(t[[1]], 2500, TRUE)
    for (case in names(t[[2]])) {
      col <- base
      if (!is.na(t[[2]][[case]])) col[sample(2500, 1)] <- t[[2]][[case]]
      got <- ZARVO:::scopus_author_ids(data.frame(`Author full names` = col, check.names = FALSE))
      want <- ref(col)
      expect_identical(got$AF, want$AF, info = case)
      expect_identical(got$AU_ID, want$AU_ID, info = case)
    }
  }
})

test_that("full names proved in normal form come out of the cleaning as they are", {
  # random columns of "Author full names": whatever full_name_ids() says is
  # in normal form (AF, AU_ID, the cleaned column) must come out of
  # normalise_works() unchanged and without a note; the columns are the
  # same as scopus_author_ids() gives; and clean columns are proved so
  good <- c("Smith, John (57001)", "Dup\u00f3nt, Ana\u00efs (57002)", "Lee, K. (9)",
            "A (b) c (5)", "Nana (6)", "A(7)", "Anonymous Jr (8)", "N/A, B (9)")
  bad <- c("A [x] (3)", "[Anonymous] (4)", "A (na)", "A ( 7)", "NA, B (1)", "na (1)", "A (1);B (2)", "A (1); ; B (2)", " A (1) ", "A  (1)", "A ( 7 )", "Anonymous",
           "A (1) ;B (2)", "A\u00a0(2)", "A (1)\tB (2)", "", "A (n/a)", "na", "A (1);",
           iconv("M\u00fcller, H (8)", "UTF-8", "latin1"), "caf\xe9 (9)", "A ()")
  set.seed(17)
  said <- c(AF = 0, AU_ID = 0, full = 0)
  for (case in 1:120) {
    pool <- if (case %% 3 == 0) good else c(good, sample(bad, 2))
    n <- sample(c(3, 40, 1200), 1)
    v <- vapply(seq_len(n), function(i) paste(sample(pool, sample(1:3, 1), TRUE), collapse = "; "), "")
    v[sample(n, sample(0:2, 1))] <- NA
    d <- data.frame(`Author full names` = v, `Author(s) ID` = "1; 2", check.names = FALSE)
    got <- ZARVO:::full_name_ids(d, 1L, 2L, ";")
    ref <- ZARVO:::scopus_author_ids(d, ";")
    expect_identical(got$AF, ref$AF)
    expect_identical(got$AU_ID, ref$AU_ID)
    cols <- list(AF = got$AF, AU_ID = got$AU_ID, full = got$cleaned)
    names(cols)[3] <- "Author full names"
    for (k in names(got$normal)[got$normal]) {
      said[[k]] <- said[[k]] + 1
      col <- if (k == "full") "Author full names" else k
      raw <- if (k == "full") d[[1]] else cols[[k]]
      notes <- ZARVO:::new_notes()
      out <- ZARVO:::normalise_works(setNames(data.frame(raw), col), ";", notes)[[1]]
      expect_identical(out, cols[[if (k == "full") 3 else k]], info = toString(v))
      expect_identical(ls(notes), character(0), info = toString(v))
    }
    # clean columns are proved so (the names and ids where the column is
    # long enough to be searched joined)
    if (case %% 3 == 0) expect_true(got$normal[["full"]] && (n < 1000 || all(got$normal)))
  }
  # the proofs hold in some cases and fail in others
  expect_true(all(said > 5 & said < 110), info = toString(said))
})

test_that("a column of empty cells is missing values, its attributes kept", {
  v <- c(a = "", b = NA, c = "")
  expect_identical(ZARVO:::clean_text(v, "X"), c(a = NA_character_, b = NA, c = NA))
  expect_identical(ZARVO:::clean_text(character(0), "X"), character(0))
})
