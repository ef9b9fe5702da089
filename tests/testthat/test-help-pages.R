# Every help page, rendered as a user reads it, is free of markup that did
# not render: markdown left as it was written, LaTeX without a text form,
# text cut off by an unescaped percent sign.

rendered <- function(rd, fun) {
  f <- tempfile()
  on.exit(unlink(f))
  fun(rd, out = f)
  readLines(f, warn = FALSE)
}

test_that("help pages render to text and HTML without leftover markup", {
  db <- tools::Rd_db("ZARVO")
  expect_gt(length(db), 10)
  artefacts <- c(
    backtick = "`",
    link = "\\[[A-Za-z_.-]+(\\(\\))?\\]",
    latex = "\\\\[a-zA-Z]+",
    emphasis = "(^|[ (])\\*[A-Za-z][^*]*\\*",
    bad_macro = "<=ft|>=ft"
  )
  for (nm in names(db)) {
    txt <- rendered(db[[nm]], tools::Rd2txt)
    txt <- txt[!grepl("Maintainer", txt)] # \strong renders as *...* on purpose
    for (a in names(artefacts)) {
      hits <- grep(artefacts[[a]], txt, value = TRUE)
      expect_identical(hits, character(0), label = paste(nm, a))
    }
    html <- rendered(db[[nm]], tools::Rd2HTML)
    body <- gsub("<[^>]*>", "", html)
    expect_identical(grep("`|\\[[A-Za-z_.-]+\\(\\)\\]", body, value = TRUE), character(0),
                     label = paste(nm, "HTML"))
  }
})

test_that("no text is cut off by a comment in a help page", {
  # An unescaped % starts an Rd comment and silently drops the rest of the
  # line; roxygen writes one comment per page, its header.
  comments <- function(x) {
    here <- if (identical(attr(x, "Rd_tag"), "COMMENT")) 1L else 0L
    if (is.list(x)) here + sum(vapply(x, comments, 0L)) else here
  }
  db <- tools::Rd_db("ZARVO")
  for (nm in names(db)) expect_lte(comments(db[[nm]]), 1L, label = nm)
})

test_that("every help page has examples, and every page of an index or a law its references", {
  db <- tools::Rd_db("ZARVO")
  tags <- lapply(db, function(rd) vapply(rd, attr, "", "Rd_tag"))
  no_examples <- names(Filter(function(t) !"\\examples" %in% t, tags))
  expect_identical(no_examples, character(0))
  # data sets, plots, the app and the package overview cite no source
  uncited <- c("ZARVO-package.Rd", "biblio.Rd", "citations.Rd", "plot_hindex.Rd",
               "plot_record.Rd", "zarvo_app.Rd", "unit_items.Rd", "read_works.Rd")
  no_references <- names(Filter(function(t) !"\\references" %in% t, tags))
  expect_identical(setdiff(no_references, uncited), character(0))
})

test_that("example(ZARVO) runs without a warning", {
  out <- character()
  expect_no_warning(out <- utils::capture.output(
    utils::example("ZARVO", package = "ZARVO", ask = FALSE, local = new.env())))
  expect_true(any(grepl("h_index(x)", out, fixed = TRUE)))
})

test_that("every help topic is listed in the site's reference index", {
  # the site's configuration stays with the sources (not in the built
  # package): from the source tree the tests are run in
  yml <- testthat::test_path("..", "..", "_pkgdown.yml")
  skip_if_not(file.exists(yml), "no site configuration beside the tests")
  lines <- readLines(yml, warn = FALSE)
  listed <- unlist(strsplit(gsub("^\\s*contents:\\s*\\[|\\]\\s*$", "",
                                 grep("^\\s*contents:", lines, value = TRUE)), ",\\s*"))
  db <- tools::Rd_db("ZARVO")
  topics <- vapply(db, function(rd) {
    tags <- vapply(rd, attr, "", "Rd_tag")
    as.character(rd[[which(tags == "\\name")]][[1L]])
  }, "")
  internal <- vapply(db, function(rd) {
    tags <- vapply(rd, attr, "", "Rd_tag")
    any(vapply(rd[tags == "\\keyword"], function(k) identical(as.character(k[[1L]]), "internal"), TRUE))
  }, TRUE)
  # the package page is internal but listed on purpose
  expect_identical(setdiff(topics[!internal], listed), character(0))
  expect_identical(setdiff(listed, topics), character(0))
})
