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
  url <- sprintf("http://127.0.0.1:%d", port)
  app <- processx::process$new(
    file.path(R.home("bin"), "Rscript"),
    c("-e", sprintf("ZARVO::zarvo_app(port = %d, launch.browser = FALSE)", port)),
    env = c("current", R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep)),
    stdout = "|", stderr = "|")
  withr::defer(app$kill())
  up <- FALSE
  for (i in 1:150) {
    up <- !inherits(suppressWarnings(try(readLines(url, n = 1L), silent = TRUE)), "try-error")
    if (up || !app$is_alive()) break
    Sys.sleep(0.2)
  }
  if (!up) fail(paste("the app does not serve", url, ":", app$read_error()))

  b <- tryCatch(chromote::ChromoteSession$new(width = 1500, height = 1100),
                error = function(e) NULL)
  skip_if(is.null(b), "Chromium cannot start here")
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

  # upload the shipped Scopus-style CSV
  csv <- system.file("extdata", "scopus_sample.csv", package = "ZARVO")
  js("document.querySelector(\"input[name='source'][value='upload']\").click(); true")
  wait_for("document.getElementById('file') !== null && $('#file').is(':visible')", "the upload")
  doc <- b$DOM$getDocument()
  node <- b$DOM$querySelector(doc$root$nodeId, "#file")
  b$DOM$setFileInputFiles(files = list(csv), nodeId = node$nodeId)
  wait_for("$('#citations').length > 0 && $('#citations').val() === 'Cited by'",
           "the recognised columns")
  # choose the authors as the unit
  js("$('#by')[0].selectize.setValue('Affiliations'); true")
  wait_for("$('#table th').text().indexOf('Affiliations') >= 0", "the table by affiliation")
  js("$('#by')[0].selectize.setValue('Authors'); true")
  wait_for("$('#table th').text().indexOf('Authors') >= 0 && $('#table tbody tr').length > 1",
           "the table by author")
  shot("2-uploaded.png")

  scopus <- app_read(csv)
  want <- as.data.frame(suppressMessages(impact(scopus, by = "Authors", citations = "Cited by",
                                               years = "Year",
                                               indices = app_default_indices)))
  got <- rows()
  expect_length(got, 3)
  for (i in 1:3) {
    expect_identical(got[[i]][[1]], want$Authors[i])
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
  expect_match(js("$('#record_title').text()"), want$Authors[1], fixed = TRUE)
  shot("3-selected.png")

  # the download holds the values of impact()
  text <- js("fetch(document.getElementById('download').href).then(r => r.text())")
  down <- utils::read.csv(text = text, check.names = FALSE, stringsAsFactors = FALSE)
  expect_identical(names(down), names(want))
  expect_equal(down, want, tolerance = 1e-12, ignore_attr = TRUE)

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
})
