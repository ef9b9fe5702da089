# zarvo_app() driven in headless Chromium: upload a CSV, choose the unit,
# read the table, select a row, download the table.

test_that("zarvo_app() says what to install when its packages are missing", {
  expect_error(app_packages(have = function(p) p == "shiny"),
               'install them with install.packages(c("bslib", "DT"))', fixed = TRUE)
  expect_error(app_packages(have = function(p) p != "DT"),
               'needs the package DT: install it with install.packages(c("DT"))', fixed = TRUE)
  expect_error(zarvo_app(port = 0.5), "port must be NULL or a whole number", fixed = TRUE)
})

test_that("the app computes, draws and downloads what impact() gives, in a browser", {
  skip_on_cran()
  for (p in c("shiny", "bslib", "DT", "chromote", "processx", "httpuv")) skip_if_not_installed(p)
  chrome <- Sys.getenv("CHROMOTE_CHROME", Sys.which("chromium"))
  skip_if(!nzchar(chrome), "Chromium is not installed")
  Sys.setenv(CHROMOTE_CHROME = chrome)
  shots <- Sys.getenv("ZARVO_APP_SHOTS", file.path(tempdir(), "app-shots"))
  dir.create(shots, showWarnings = FALSE, recursive = TRUE)

  port <- httpuv::randomPort()
  app_tmp <- withr::local_tempdir("app-tmp-")
  url <- sprintf("http://127.0.0.1:%d", port)
  app <- processx::process$new(
    file.path(R.home("bin"), "Rscript"),
    c("-e", sprintf("ZARVO::zarvo_app(port = %d, launch.browser = FALSE)", port)),
    env = c("current", R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep),
            TMPDIR = app_tmp),
    stdout = "|", stderr = "|")
  withr::defer(app$kill())
  up <- FALSE
  for (i in 1:150) {
    up <- !inherits(suppressWarnings(try(readLines(url, n = 1L), silent = TRUE)), "try-error")
    if (up || !app$is_alive()) break
    Sys.sleep(0.2)
  }
  if (!up) fail(paste("the app does not serve", url, ":", app$read_error()))

  # as root, Chromium runs only without its sandbox
  if (identical(Sys.info()[["effective_user"]], "root") &&
      !"--no-sandbox" %in% chromote::get_chrome_args()) {
    old_args <- chromote::get_chrome_args()
    chromote::set_chrome_args(c(old_args, "--no-sandbox"))
    withr::defer(chromote::set_chrome_args(old_args))
  }
  # Chromium is installed: a browser that does not start is a fault of the
  # set-up, not a reason to skip.  A laptop's window: the page must fit its
  # width
  b <- tryCatch(chromote::ChromoteSession$new(width = 1280, height = 1000),
                error = function(e) conditionMessage(e))
  if (is.character(b)) fail(paste("Chromium does not start:", b))
  if (is.character(b)) return()
  withr::defer(b$close())
  js <- function(expr) {
    b$Runtime$evaluate(expr, awaitPromise = TRUE, returnByValue = TRUE)$result$value
  }
  wait_for <- function(expr, what, timeout = 60) {
    t0 <- Sys.time()
    repeat {
      if (isTRUE(tryCatch(js(expr), error = function(e) FALSE))) return(invisible(TRUE))
      if (as.numeric(difftime(Sys.time(), t0, units = "secs")) > timeout)
        stop("timed out waiting for ", what)
      Sys.sleep(0.25)
    }
  }
  shot <- function(name) invisible(b$screenshot(file.path(shots, name), show = FALSE))
  rows <- function() js(paste0(
    "Array.from(document.querySelectorAll('#table tbody tr')).slice(0, 3).map(",
    "r => Array.from(r.cells).map(c => c.textContent))"))

  b$Page$navigate(url)
  wait_for("!!(window.Shiny && Shiny.shinyapp && Shiny.shinyapp.isConnected())", "Shiny")
  wait_for("document.querySelectorAll('#table tbody tr').length > 1", "the first table")
  shot("1-sample.png")

  # the shipped Scopus export as the database writes it: what impact() says
  # about it (items left out, values cleaned) is in the page
  js("document.querySelector(\"input[name='source'][value='scopus']\").click(); true")
  wait_for("$('#status').text().indexOf('left out') >= 0", "the notes on the Scopus sample")
  notes <- js("Array.from(document.querySelectorAll('#status li')).map(li => li.textContent)")
  expect_true(any(grepl("[No author name available]", notes, fixed = TRUE)))
  expect_true(any(grepl("item without AU left out", notes, fixed = TRUE)))
  shot("1b-scopus-sample.png")

  # upload the shipped Scopus-style CSV
  csv <- system.file("extdata", "scopus_sample.csv", package = "ZARVO")
  js("document.querySelector(\"input[name='source'][value='upload']\").click(); true")
  wait_for("document.getElementById('file') !== null && $('#file').is(':visible')", "the upload")
  doc <- b$DOM$getDocument()
  node <- b$DOM$querySelector(doc$root$nodeId, "#file")
  b$DOM$setFileInputFiles(files = list(csv), nodeId = node$nodeId)
  # read as an export: the columns of the works table
  wait_for("$('#citations').length > 0 && $('#citations').val() === 'TC'",
           "the recognised columns")
  # choose the institutions, then the authors as the unit; the server sends the
  # choices of the unit after the columns, and may send them again (with its
  # default) after a value is set, so the value is set again at each look
  # until the table shows it
  choose_unit <- function(value, shown, what) {
    wait_for(sprintf(paste0(
      "(function() { var s = $('#by').length && $('#by')[0].selectize; ",
      "if (!s || s.options['%s'] === undefined) return false; ",
      "if (s.getValue() !== '%s') { s.setValue('%s'); return false; } ",
      "return %s; })()"), value, value, value, shown), what)
  }
  choose_unit("AU_UN", "$('#table th').text().indexOf('AU_UN') >= 0", "the table by institution")
  choose_unit("AU", "$('#table th').text().indexOf('AU') >= 0 && $('#table tbody tr').length > 1",
              "the table by author")
  shot("2-uploaded.png")

  scopus <- app_read(csv)
  want <- as.data.frame(suppressMessages(impact(scopus, by = "AU", citations = "TC",
                                               years = "PY",
                                               indices = app_default_indices)))
  got <- rows()
  expect_length(got, 3)
  for (i in 1:3) {
    expect_identical(got[[i]][[1]], want$AU[i])
    expect_identical(as.numeric(got[[i]][[which(names(want) == "items")]]), want$items[i])
    expect_identical(as.numeric(got[[i]][[which(names(want) == "h")]]), want$h[i])
  }

  # select the first row: its record and its model are drawn
  at <- js(paste0("(() => { const r = document.querySelector('#table tbody tr td')",
                  ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"))
  for (type in c("mousePressed", "mouseReleased"))
    b$Input$dispatchMouseEvent(type = type, x = at[[1]], y = at[[2]], button = "left",
                               clickCount = 1)
  wait_for(paste0("['#record img', '#model img'].every(s => document.querySelector(s) && ",
                  "document.querySelector(s).src.startsWith('data:image/png'))"),
           "the plots of the selected row")
  wait_for("$('#model_text').text().indexOf('percentile') >= 0", "the model view")
  expect_match(js("$('#record_title').text()"), want$AU[1], fixed = TRUE)
  shot("3-selected.png")

  # what the reader sees: readable headers whose tooltip is the definition,
  # numbers to two decimals, and a page no wider than the window
  heads <- js(paste0("Array.from(document.querySelectorAll('#table .dataTables_scrollHead thead th'))",
                     ".map(th => [th.textContent, th.title])"))
  lab <- app_labels(names(want), p = 2)
  expect_identical(vapply(heads, `[[`, "", 1L), lab$label)
  expect_identical(vapply(heads, `[[`, "", 2L), lab$definition)
  cpp <- vapply(got, `[[`, "", which(names(want) == "cites_per_paper"))
  expect_identical(cpp, formatC(want$cites_per_paper[1:3], format = "f", digits = 2))
  expect_lte(js("document.documentElement.scrollWidth"), 1280)
  # the two pictures are saved as PNG files
  for (id in c("download_record", "download_model")) {
    wait_for(sprintf("!!document.getElementById('%s')", id), id)
    head8 <- js(sprintf(paste0("fetch(document.getElementById('%s').href).then(r => r.arrayBuffer())",
                               ".then(b => Array.from(new Uint8Array(b).slice(0, 8)))"), id))
    expect_identical(as.integer(unlist(head8)), c(137L, 80L, 78L, 71L, 13L, 10L, 26L, 10L),
                     label = id)
  }

  # fractional counting empties hm, and the page says why, in the cell and
  # under the table
  js("document.querySelector(\"input[name='counting'][value='fractional']\").click(); true")
  wait_for("$('#na_note').text().indexOf('no fractional form') >= 0", "the note on empty cells")
  j <- which(names(want) == "hm")
  hm_cell <- sprintf(paste0("(() => { const c = document.querySelector('#table tbody tr')",
                            ".cells[%d].querySelector('.zarvo-na'); ",
                            "return c ? [c.textContent, c.title] : null; })()"), j - 1L)
  wait_for(paste0(hm_cell, " !== null"), "the table with fractional counts")
  cell <- js(hm_cell)
  expect_identical(cell[[1]], "\u2013")
  expect_match(cell[[2]], "no fractional form", fixed = TRUE)
  shot("3b-fractional.png")
  js("document.querySelector(\"input[name='counting'][value='full']\").click(); true")
  wait_for("$('#na_note').text().length === 0", "full counting again")

  # the download holds the values of impact()
  text <- js("fetch(document.getElementById('download').href).then(r => r.text())")
  down <- utils::read.csv(text = text, check.names = FALSE, stringsAsFactors = FALSE)
  expect_identical(names(down), names(want))
  expect_equal(down, want, tolerance = 1e-12, ignore_attr = TRUE)

  # normalise by year: the table gains the field-normalised columns of impact()
  js("$('#normalise')[0].selectize.setValue(['PY']); true")
  # (the header shows the column's label, MNCS)
  wait_for("$('#table th').text().indexOf('MNCS') >= 0", "the normalised columns")
  text <- js("fetch(document.getElementById('download').href).then(r => r.text())")
  down <- utils::read.csv(text = text, check.names = FALSE, stringsAsFactors = FALSE)
  norm <- as.data.frame(suppressMessages(impact(scopus, by = "AU", citations = "TC",
                                               years = "PY", normalise = "PY",
                                               indices = app_default_indices)))
  expect_equal(down, norm, tolerance = 1e-12, ignore_attr = TRUE)
  js("$('#normalise')[0].selectize.setValue([]); true")
  wait_for("$('#table th').text().indexOf('MNCS') < 0", "the table without them")

  # a file that is no table of counts gives a message in the page
  bad <- tempfile(fileext = ".csv")
  writeLines(c("note", "\"system('touch /tmp/zarvo-app-pwned')\""), bad)
  doc <- b$DOM$getDocument()
  node <- b$DOM$querySelector(doc$root$nodeId, "#file")
  b$DOM$setFileInputFiles(files = list(bad), nodeId = node$nodeId)
  wait_for("$('.shiny-output-error-validation').text().length > 0", "the message for a bad file")
  expect_false(file.exists("/tmp/zarvo-app-pwned"))
  expect_false(grepl("Traceback|Error in", js("document.body.innerText")))
  shot("4-bad-file.png")

  upload <- function(path) {
    doc <- b$DOM$getDocument()
    node <- b$DOM$querySelector(doc$root$nodeId, "#file")
    b$DOM$setFileInputFiles(files = list(path), nodeId = node$nodeId)
  }
  status <- function() js("$('#status').text()")

  # a path on the server, forged from the browser console, is not read:
  # neither a CSV the server holds nor a system file reaches the page
  secret <- tempfile("server-side-", fileext = ".csv")
  writeLines(c("Authors,Cited by", "SECRET-ROW-7F3A,5"), secret)
  # and a file planted where Shiny keeps uploads, in the app's own temporary
  # directory, but not one of this session's
  planted <- file.path(list.files(app_tmp, "^Rtmp", full.names = TRUE)[1], "0123456789abcdef")
  dir.create(planted)
  file.copy(secret, file.path(planted, "0"))
  forged <- c(secret, "/etc/passwd", file.path(dirname(secret), "..", basename(secret)),
              file.path(planted, "0"))
  for (path in forged) {
    js(sprintf(paste0("Shiny.setInputValue('file', {name: 'x.csv', size: 1, type: 'text/csv', ",
                      "datapath: %s}); true"), encodeString(path, quote = "'")))
    wait_for(paste0("$('#status').text().indexOf('the upload was not received') >= 0 || ",
                    "/SECRET-ROW-7F3A|root:/.test(document.body.innerText)"),
             paste("the answer to", path))
    expect_match(status(), "the upload was not received", fixed = TRUE)
    expect_false(grepl("SECRET-ROW-7F3A|root:", js("document.body.innerText")),
                 label = paste("the page after a forged", path))
  }
  shot("5-forged-path.png")

  # a file without years: the default columns are those it allows, and a
  # spreadsheet does not evaluate the names of its units (a leading tab is
  # trimmed as all white space is)
  hostile <- data.frame(
    Authors = c("=HYPERLINK(\"http://x\"&A1,\"click\")", "+SUM(1+1)", "-2+3", "@cmd",
                "\tTab", "plain"),
    `Cited by` = c(9, 7, 5, 3, 2, 1), check.names = FALSE)
  f <- tempfile(fileext = ".csv")
  utils::write.csv(hostile, f, row.names = FALSE)
  upload(f)
  wait_for("$('#status').text().indexOf('6 rows') >= 0", "the table of a file without years")
  expect_false(grepl("need|impact\\(", status()))
  text <- js("fetch(document.getElementById('download').href).then(r => r.text())")
  down <- utils::read.csv(text = text, check.names = FALSE, stringsAsFactors = FALSE)
  expect_false("m_quotient" %in% names(down))
  expect_setequal(down$Authors, c("'=HYPERLINK(\"http://x\"&A1,\"click\")", "'+SUM(1+1)",
                                  "'-2+3", "'@cmd", "Tab", "plain"))
  expect_true(is.numeric(down$citations))
  expect_equal(down$citations[match("plain", down$Authors)], 1)

  # items without a year count while the window is at its full range, and
  # the page says how many there are
  dated <- data.frame(Authors = c("A", "A", "A", "B", "B"), `Cited by` = c(4, 3, 2, 6, 1),
                      Year = c(2001, NA, 2003, NA, 2002), check.names = FALSE)
  f <- tempfile(fileext = ".csv")
  utils::write.csv(dated, f, row.names = FALSE)
  upload(f)
  wait_for("$('#status').text().indexOf('2 items of the file have no year') >= 0",
           "the count of items without a year")
  text <- js("fetch(document.getElementById('download').href).then(r => r.text())")
  down <- utils::read.csv(text = text, check.names = FALSE, stringsAsFactors = FALSE)
  expect_equal(down$items, c(3, 2))
  shot("6-undated.png")

  # two pieces of one export at once, the units by author id, the articles
  pieces <- system.file("extdata", c("scopus_export.csv", "scopus_export.ris"), package = "ZARVO")
  doc <- b$DOM$getDocument()
  node <- b$DOM$querySelector(doc$root$nodeId, "#file")
  b$DOM$setFileInputFiles(files = as.list(pieces), nodeId = node$nodeId)
  wait_for("$('#by').length > 0 && $('#by')[0].selectize.options['AU_ID'] !== undefined",
           "the columns of the pieces")
  js("$('#by')[0].selectize.setValue('AU_ID'); true")
  works <- suppressMessages(read_works(pieces))
  for (types in list(NULL, "Article")) {
    if (!is.null(types)) {
      wait_for("$('#types').length > 0", "the choice of document types")
      js("$('#types')[0].selectize.setValue(['Article']); true")
    }
    want <- suppressMessages(impact(works, by = "AU_ID", years = "PY", types = types,
                                    indices = app_default_indices))
    wait_for(sprintf("$('#status').text().indexOf('%d rows, one per value of \"AU_ID\"') >= 0",
                     nrow(want)), "the table by author id")
    text <- js("fetch(document.getElementById('download').href).then(r => r.text())")
    down <- utils::read.csv(text = text, check.names = FALSE, stringsAsFactors = FALSE,
                            colClasses = c(AU_ID = "character"))
    expect_equal(down, as.data.frame(want), tolerance = 1e-12, ignore_attr = TRUE)
  }
  shot("7-pieces-by-id.png")
})
