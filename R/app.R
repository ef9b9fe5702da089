#' ZARVO in the browser
#'
#' Starts a Shiny app that computes the table of [impact()] from a
#' bibliographic export, without writing R: upload the files of an export
#' (Web of Science, Scopus, OpenAlex, Dimensions or Lens, in the formats
#' of [read_works()], several pieces at once) or a CSV table with a column
#' of citation counts, or take one of
#' the shipped data sets, pick the unit (authors, sources, affiliations,
#' countries: any column, split at the separator), the counting, a window
#' of years and the columns, and download the table as CSV. Selecting a row
#' draws that unit's record ([plot_record()]) and sets its h-index against
#' the law of the whole table ([hindex_model()], with [fit_pareto2()] fitted
#' to the counts of all items in the window as reference population).
#'
#' The app recognises the column layouts [impact()] knows (works tables
#' of [read_works()], Scopus, openalexR) and lets the user choose where it cannot; the columns
#' offered by default are those the file allows (no columns that need years
#' when it has no year column). The years window filters the items only
#' once it is narrowed: at its full range, items without a year count too,
#' and the page says how many there are.
#'
#' Units may be names or, where the export has them, author ids (`AU_ID`,
#' shown with the name the export gives most often for each); where the
#' table has document types, a choice of them keeps those types only.
#'
#' The app reads only the files that Shiny received from this browser
#' session: a path sent by the browser that lies anywhere else is refused.
#' The uploaded files are only read as text ([read_works()], or
#' `utils::read.csv()` for a table of another layout; never `.rds` files);
#' nothing in them is evaluated. Bad files and bad choices give a message in the page.
#' In the downloaded CSV, a text cell (a unit's name) or a column name that
#' begins with `=`, `+`, `-`, `@`, a tab or a carriage return gets a leading
#' apostrophe, so that a spreadsheet shows it as text instead of evaluating
#' it as a formula; numbers are written as numbers.
#'
#' The app needs the packages shiny, bslib and DT (Suggests of ZARVO).
#'
#' @param port the TCP port, or `NULL` for a free one.
#' @param launch.browser logical: open the app in the browser? (By default
#'   in interactive sessions.)
#' @param host the address to listen on; the default serves this machine
#'   alone.
#' @return Does not return while the app runs (see [shiny::runApp()]).
#' @family plots
#' @examples
#' if (interactive() && requireNamespace("shiny", quietly = TRUE)) zarvo_app()
#' @export
zarvo_app <- function(port = NULL, launch.browser = interactive(), host = "127.0.0.1") {
  app_packages()
  check_flag(launch.browser, "launch.browser")
  check_number(port, "port", "NULL or a whole number from 1 to 65535",
               function(v) is_whole(v) && v >= 1 && v <= 65535, null = TRUE)
  check_string(host, "host", "a single string, such as \"127.0.0.1\"")
  shiny::runApp(app_object(), port = port, launch.browser = launch.browser, host = host)
}

# Stops with the install command where the app's packages are missing.
app_packages <- function(have = function(p) requireNamespace(p, quietly = TRUE), call = parent.frame()) {
  need <- c("shiny", "bslib", "DT")
  miss <- need[!vapply(need, have, TRUE)]
  if (length(miss))
    stop_arg("zarvo_app() needs the package", if (length(miss) > 1L) "s", " ",
             paste(miss, collapse = ", "), ": install ", if (length(miss) > 1L) "them" else "it",
             " with install.packages(c(", paste0("\"", miss, "\"", collapse = ", "), "))", call = call)
  invisible(TRUE)
}

# The columns offered by default in the table.
app_default_indices <- c("items", "citations", "cites_per_paper", "h", "g", "rp", "e",
                         "m_quotient", "hm")

app_object <- function() shiny::shinyApp(app_ui(), app_server)

# The page's own styles: headers with a definition show it on pointing, empty
# cells are grey, notes are small, and wide tables scroll within the page.
app_css <- paste(
  "th[title] { cursor: help; text-decoration: underline dotted; }",
  ".zarvo-na { color: #888; cursor: help; }",
  ".zarvo-note { font-size: 0.875rem; color: #555; }",
  "table.dataTable td, table.dataTable th { white-space: nowrap; }",
  sep = "\n")

app_ui <- function() {
  families <- c("All counts" = "counts", "All step indices (h, g)" = "step",
                "All geometric (r_p, l_p)" = "geometric", "All established" = "established",
                "All with years" = "years", "All with authors" = "authors")
  shiny::fluidPage(
    theme = bslib::bs_theme(version = 5),
    title = "ZARVO",
    shiny::tags$head(shiny::tags$style(shiny::HTML(app_css))),
    shiny::tags$h3("ZARVO: impact indices of a bibliographic table"),
    shiny::sidebarLayout(
      shiny::sidebarPanel(
        width = 3,
        shiny::radioButtons("source", "Data", c(
          "Sample: tagged works table (biblio)" = "sample",
          "Sample: Scopus CSV export, as exported" = "scopus",
          "Upload exports or a CSV file" = "upload")),
        shiny::conditionalPanel(
          "input.source == 'upload'",
          shiny::fileInput("file", NULL, multiple = TRUE,
                           accept = c(".csv", "text/csv", ".txt", ".tsv", ".bib", ".ris",
                                      ".json", ".jsonl"),
                           buttonLabel = "Choose CSV...")),
        shiny::uiOutput("columns"),
        shiny::textInput("sep", "Separator of names in a cell", ";"),
        shiny::radioButtons("counting", "Counting", c("full", "fractional"), inline = TRUE),
        shiny::uiOutput("window"),
        shiny::numericInput("p", "Exponent p of r_p and l_p", 2, min = 0.1, step = 0.5),
        shiny::selectizeInput("indices", "Columns", multiple = TRUE, selected = app_default_indices,
                          choices = list(
                            Families = families,
                            Columns = app_column_choices())),
        shiny::downloadButton("download", "Download the table (CSV)")
      ),
      shiny::mainPanel(
        width = 9,
        shiny::uiOutput("status"),
        DT::DTOutput("table"),
        shiny::uiOutput("na_note"),
        shiny::hr(),
        shiny::uiOutput("record_title"),
        shiny::fluidRow(
          shiny::column(6, shiny::plotOutput("record", height = "400px"),
                        shiny::uiOutput("record_note"), shiny::uiOutput("record_save")),
          shiny::column(6, shiny::plotOutput("model", height = "400px"),
                        shiny::uiOutput("model_save"))
        ),
        shiny::fluidRow(
          shiny::column(6, shiny::tableOutput("record_indices")),
          shiny::column(6, shiny::verbatimTextOutput("model_text"))
        )
      )
    )
  )
}

# Reads uploaded files as one table of text and numbers; nothing in them is
# evaluated. Exports of the known databases (several pieces at once) are
# read by read_works(); a single file of another layout as a CSV table.
# Both go through the cleaning of read_works().
app_read <- function(path) {
  if (any(grepl("\\.rds$", path, ignore.case = TRUE)))
    stop("the app reads text exports only, not .rds files", call. = FALSE)
  known <- vapply(path, function(p)
    !inherits(tryCatch(guess_format(decode_export(p)$text, p), error = function(e) e), "error"),
    TRUE)
  # what reading says (values cleaned, duplicates left out) goes to the page
  notes <- character()
  said <- function(m) {
    lines <- trimws(strsplit(conditionMessage(m), "\n", fixed = TRUE)[[1L]])
    notes <<- c(notes, lines[nzchar(lines)])
    invokeRestart("muffleMessage")
  }
  d <- if (all(known)) {
    withCallingHandlers(read_works(path), message = said)
  } else if (length(path) == 1L) {
    raw <- utils::read.csv(path, check.names = FALSE, stringsAsFactors = FALSE,
                           strip.white = TRUE, na.strings = c("", "NA"))
    nt <- new_notes()
    out <- normalise_works(raw, ";", nt)
    withCallingHandlers(say_notes(nt), message = said)
    out
  } else {
    stop("several files must all be exports of Web of Science, Scopus, OpenAlex, ",
         "Dimensions or Lens", call. = FALSE)
  }
  if (!nrow(d)) stop("the file holds no rows")
  # the lines that only name the files read are left to the status line
  attr(d, "notes") <- notes[!grepl("^[^ ]+: [A-Z][A-Za-z ]+( \\(.*\\))?$", notes)]
  d
}

app_data <- function(source, file, dirs = NULL) {
  switch(source,
         sample = ZARVO::biblio,
         scopus = app_read(system.file("extdata", "scopus_export.csv", package = "ZARVO")),
         upload = {
           if (is.null(file)) stop("choose a CSV file to upload")
           # each file checked on its own; anything else is refused as a whole
           several <- is.data.frame(file) && nrow(file) > 1L && nrow(file) <= 50L
           app_read(if (several) vapply(seq_len(nrow(file)), function(i)
                      app_upload_path(file[i, , drop = FALSE], dirs), "")
                    else app_upload_path(file, dirs))
         })
}

# The choice of document types, where the table has a column of them.
app_types_input <- function(d) {
  col <- intersect(type_columns, names(d))[1L]
  if (is.na(col)) return(NULL)
  v <- sort(unique(clean_text(as.character(d[[col]]), col)))
  if (length(v) < 2L || length(v) > 200L) return(NULL)
  shiny::selectInput("types", "Document types (all when empty)", v, NULL, multiple = TRUE)
}

# The types chosen in the browser, kept only where they are types of `d`.
app_types <- function(d, chosen) {
  col <- intersect(type_columns, names(d))[1L]
  if (is.na(col) || !is.character(chosen) || !length(chosen)) return(NULL)
  chosen <- intersect(chosen, unique(clean_text(as.character(d[[col]]), col)))
  if (length(chosen)) chosen
}

# A column of the table that impact() recognises, or the first that fits.
app_guess <- function(d, what) {
  hit <- intersect(frame_columns[[what]], names(d))
  if (length(hit)) return(hit[1L])
  fits <- switch(what,
                 citations = names(d)[vapply(d, is.numeric, TRUE)],
                 years = names(d)[vapply(d, function(v) is.numeric(v) &&
                                           all(v >= 1000 & v <= 3000, na.rm = TRUE), TRUE)],
                 by = names(d)[vapply(d, is.character, TRUE)])
  if (length(fits)) fits[1L] else ""
}

# The items of the unit `unit` in field `by` (at `sep`), within `keep` and
# of the document types `types` (NULL: all).
app_unit_items <- function(d, by, sep, unit, keep, types = NULL) {
  keep <- keep & keep_types(d, types)
  el <- field_elements(d[[by]], if (nzchar(sep)) sep else NULL, by)
  items <- if (!is.null(el$single)) which(el$single == unit)
           else unique(el$item[el$value == unit])
  items[keep[items]]
}

app_server <- function(input, output, session) {
  need_ok <- function(expr) {
    tryCatch(expr, error = function(e)
      shiny::validate(shiny::need(FALSE, app_message(e))))
  }
  data <- shiny::reactive(need_ok(app_data(input$source, input$file,
                                           app_upload_dirs(session))))
  # what the other outputs see: nothing while there is a problem, which the
  # status line alone reports
  quiet <- function(r) shiny::reactive({
    v <- tryCatch(r(), error = function(e) NULL)
    shiny::req(v)
  })
  data_ok <- quiet(data)

  output$columns <- shiny::renderUI({
    d <- data_ok()
    cols <- names(d)
    list(
      shiny::selectInput("citations", "Citation counts", cols, app_guess(d, "citations")),
      shiny::selectInput("by", "Unit (one row each)", cols, app_guess(d, "by")),
      shiny::selectInput("years", "Year of publication", c("(none)" = "", cols),
                     app_guess(d, "years")),
      shiny::selectInput("normalise", "Normalise by (reference sets)", cols, NULL,
                         multiple = TRUE),
      app_types_input(d)
    )
  })

  # the columns offered follow what the data has
  shiny::observeEvent(data_ok(), {
    d <- data_ok()
    shiny::updateSelectizeInput(session, "indices", selected = app_available(
      app_default_indices, nzchar(app_guess(d, "years")), app_has_authors(d)))
  })

  years <- shiny::reactive({
    d <- data_ok()
    y <- input$years
    if (is.null(y) || !nzchar(y) || !(y %in% names(d))) return(NULL)
    v <- suppressWarnings(as.numeric(d[[y]]))
    if (all(is.na(v))) NULL else v
  })

  output$window <- shiny::renderUI({
    y <- years()
    if (is.null(y)) return(NULL)
    r <- range(y, na.rm = TRUE)
    shiny::sliderInput("window", "Years", min = r[1L], max = r[2L], value = r, step = 1,
                   sep = "")
  })

  settings <- shiny::reactive({
    d <- data()
    shiny::req(input$citations, input$by)
    shiny::validate(
      shiny::need(input$citations %in% names(d), "choose the column of citation counts"),
      shiny::need(input$by %in% names(d), "choose the column of units"),
      shiny::need(!(input$citations %in% names(d)) || is.numeric(d[[input$citations]]) ||
                    all(is.na(d[[input$citations]])),
                  sprintf("column \"%s\" holds no citation counts (numbers): choose the column of citation counts",
                          input$citations)),
      shiny::need(input$citations != input$by, "the citation counts and the units must be two columns"),
      shiny::need(is.numeric(input$p) && !is.na(input$p) && input$p > 0,
              "p must be a positive number"),
      shiny::need(length(input$indices) > 0, "choose at least one column")
    )
    y <- years()
    problem <- app_indices_problem(input$indices, !is.null(y), app_has_authors(d))
    shiny::validate(shiny::need(is.null(problem), problem))
    win <- app_window(y, input$window)
    # the reference-set columns: names of the table's columns only
    norm <- input$normalise
    norm <- if (is.character(norm)) intersect(norm, setdiff(names(d), input$citations))
    types <- app_types(d, input$types)
    list(citations = input$citations, by = input$by, types = types,
         normalise = if (length(norm)) norm,
         years = if (!is.null(y)) input$years else FALSE,
         sep = if (nzchar(input$sep)) input$sep else NULL,
         counting = input$counting, since = win[1L], until = win[2L], p = input$p,
         indices = input$indices)
  })

  table <- shiny::reactive({
    d <- data()
    s <- settings()
    # what impact() says about the data (items left out, values cleaned)
    # goes to the page, not to the server's console
    notes <- attr(d, "notes") %||% character()
    shiny::withProgress(message = "Computing the table", value = 0.3, {
      res <- need_ok(withCallingHandlers(impact(
        d, by = s$by, citations = s$citations, years = s$years, sep = s$sep,
        counting = s$counting, since = s$since, until = s$until, p = s$p,
        indices = s$indices, normalise = s$normalise, types = s$types),
        message = function(m) {
          lines <- trimws(strsplit(conditionMessage(m), "\n", fixed = TRUE)[[1L]])
          notes <<- c(notes, lines[nzchar(lines)])
          invokeRestart("muffleMessage")
        }))
      shiny::incProgress(0.7)
    })
    res <- as.data.frame(res)
    attr(res, "notes") <- unique(notes)
    res
  })
  table_ok <- quiet(table)

  output$status <- shiny::renderUI({
    tab <- table()
    y <- years()
    undated <- if (is.null(y)) 0L else sum(is.na(y))
    shiny::tags$p(
      sprintf("%d rows, one per value of \"%s\". Select a row to see its record.",
              nrow(tab), settings()$by),
      if (undated > 0L)
        sprintf("%d item%s of the file %s no year: %s.", undated,
                if (undated == 1L) "" else "s", if (undated == 1L) "has" else "have",
                if (is.null(settings()$since))
                  "they count while the years are not narrowed, and the columns that need years are empty for their units"
                else "narrowing the years leaves them out"),
      app_notes(attr(tab, "notes")))
  })

  # why cells are empty, column by column
  reasons <- shiny::reactive({
    y <- years()
    undated <- if (is.null(y) || !is.null(settings()$since)) 0L else sum(is.na(y))
    app_na_reasons(table_ok(), settings()$counting, undated)
  })

  output$table <- DT::renderDT(app_table_widget(table_ok(), reasons(), settings()$p))

  output$na_note <- shiny::renderUI({
    why <- reasons()
    if (!length(why)) return(NULL)
    shiny::tags$p(class = "zarvo-note", paste0(
      "Empty cells (\u2013): ", paste0(why, collapse = "; "), ". ",
      "Point at a column's name for its definition, at an empty cell for its reason."))
  })

  output$download <- shiny::downloadHandler(
    filename = function() "zarvo-impact.csv",
    content = function(file) utils::write.csv(app_csv_safe(table_ok()), file, row.names = FALSE)
  )

  # the selected unit: its counts in the window, and the law of the table
  selected <- shiny::reactive({
    i <- input$table_rows_selected
    shiny::req(length(i) == 1L)
    tab <- table_ok()
    s <- settings()
    d <- data()
    unit <- tab[[s$by]][i]
    keep <- rep(TRUE, nrow(d))
    y <- years()
    if (!is.null(y) && !is.null(s$since))
      keep <- !is.na(y) & y >= s$since & y <= s$until
    items <- app_unit_items(d, s$by, s$sep %||% "", unit, keep, s$types)
    x <- suppressWarnings(as.numeric(d[[s$citations]][items]))
    list(unit = unit, x = x[!is.na(x)], row = tab[i, , drop = FALSE],
         pool = suppressWarnings(as.numeric(d[[s$citations]][keep])))
  })

  reference <- shiny::reactive({
    pool <- selected()$pool
    tryCatch(fit_pareto2(pool[!is.na(pool)]), error = function(e) conditionMessage(e))
  })

  output$record_title <- shiny::renderUI({
    sel <- selected()
    shiny::tags$h4(sprintf("%s: %d items (full counts)", sel$unit, length(sel$x)))
  })

  draw_record <- function() {
    sel <- selected()
    plot_record(sel$x, p = settings()$p, main = paste("Citation record of", sel$unit))
  }
  output$record <- shiny::renderPlot({
    shiny::validate(shiny::need(length(selected()$x) > 0, "this unit has no counts"))
    need_ok(draw_record())
  })
  output$record_note <- shiny::renderUI({
    note <- app_record_note(selected()$x, settings()$p)
    if (!is.null(note)) shiny::tags$p(class = "zarvo-note", note)
  })
  # the buttons that save the pictures, once there is a picture
  output$record_save <- shiny::renderUI({
    shiny::req(length(selected()$x) > 0)
    shiny::downloadButton("download_record", "Save the record (PNG)", class = "btn-sm")
  })
  output$model_save <- shiny::renderUI({
    shiny::req(model())
    shiny::downloadButton("download_model", "Save the model view (PNG)", class = "btn-sm")
  })
  output$download_record <- shiny::downloadHandler(
    filename = function() "zarvo-record.png",
    content = function(file) app_png(file, draw_record)
  )

  output$record_indices <- shiny::renderTable(app_row_table(selected()$row, reasons(), settings()$p),
                                              striped = TRUE, spacing = "xs")

  model <- shiny::reactive({
    ref <- reference()
    shiny::validate(shiny::need(!is.character(ref), paste("no law of the table:", ref)))
    need_ok(hindex_model(selected()$x, reference = ref))
  })

  draw_model <- function() {
    m <- model()
    plot_hindex(m, main = sprintf("h-index of %d items against the table", m$n))
  }
  output$model <- shiny::renderPlot(draw_model())
  output$download_model <- shiny::downloadHandler(
    filename = function() "zarvo-model.png",
    content = function(file) app_png(file, draw_model)
  )

  output$model_text <- shiny::renderPrint({
    m <- model()
    cat(sprintf("Reference: all %d items of the table in the window,\n", reference()$n))
    cat(sprintf("Pareto II shape %.3g, scale %.3g\n\n", m$shape, m$scale))
    cat(sprintf("observed h        %g\n", m$observed))
    cat(sprintf("expected h        %.2f for %d items\n", m$expected, m$n))
    cat(sprintf("central %g%%       %g to %g\n", 100 * m$level, m$interval[1], m$interval[2]))
    cat(model_view_lines(m), sep = "\n")
  })
}
