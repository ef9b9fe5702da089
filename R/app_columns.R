# What the app's table shows a reader: a readable label and a one-line
# definition (the tooltip) for each column of impact(), numbers formatted
# for reading, the reason behind each empty cell, and the notes and files of
# the record plot.

# label, definition: the definitions are those of the help pages
# (?impact, ?established-indices, ?time-author-indices)
app_column_info <- local({
  d <- rbind(
    c("items", "Items", "Number of items (papers) of the unit"),
    c("citations", "Citations", "Total number of citations of its items"),
    c("cites_per_paper", "Cites per item", "Citations / items"),
    c("h", "h-index", "The largest h such that h items have at least h citations each"),
    c("g", "g-index", "The largest g such that the g most cited items have at least g\u00b2 citations together"),
    c("rp", "r_p", "Radius of the largest l_p quarter-ball under the citation curve, for the chosen p"),
    c("rinf", "r_\u221e", "Side of the largest square under the citation curve (p = \u221e): between h and h + 1"),
    c("lp_a", "l_p: items", "Semi-axis along the items of the largest l_p quarter-ellipse under the citation curve"),
    c("lp_b", "l_p: citations", "Semi-axis along the citations of the largest l_p quarter-ellipse under the citation curve"),
    c("linf_a", "l_\u221e: items", "Width (items) of the largest rectangle under the citation curve"),
    c("linf_b", "l_\u221e: citations", "Height (citations) of the largest rectangle under the citation curve"),
    c("e", "e-index", "Square root of the citations of the h-core in excess of h\u00b2"),
    c("hg", "hg-index", "Geometric mean of the h- and g-index, \u221a(h g)"),
    c("a", "A-index", "Mean number of citations of the h-core"),
    c("r", "R-index", "Square root of the citations of the h-core"),
    c("h2", "h(2)-index", "The largest k such that k items have at least k\u00b2 citations each"),
    c("i10", "i10-index", "Number of items with at least 10 citations"),
    c("w", "w-index", "The largest w such that w items have at least 10 w citations each"),
    c("maxprod", "maxprod", "max k x_k: area of the largest rectangle under the citation curve"),
    c("real_h", "real h", "Where the line between the h-th and the (h+1)-th item crosses the diagonal: in [h, h + 1)"),
    c("rational_h", "rational h", "h + 1 minus the citations the h + 1 most cited items lack for h + 1, over 2h + 1"),
    c("tapered_h", "tapered h", "Every citation counts, weighted by its place in the record's Ferrers diagram"),
    c("hirsch_a", "Hirsch's a", "Citations / h\u00b2 (not defined when h = 0)"),
    c("m_quotient", "m-quotient", "h per year of career: h / (now - first year + 1)"),
    c("hc", "contemporary h", "h-index of the citations weighted by age: 4 c / (now - year + 1)"),
    c("awcr", "AWCR", "Age-weighted citation rate: the sum of citations / age"),
    c("aw", "AW-index", "Square root of the age-weighted citation rate"),
    c("citation_years", "Citation years", "Years from the first item to now, now - first year + 1"),
    c("cites_per_year", "Cites per year", "Citations / citation years"),
    c("acc1", "ACC1", "Items with at least 1 citation per year of age"),
    c("acc2", "ACC2", "Items with at least 2 citations per year of age"),
    c("acc5", "ACC5", "Items with at least 5 citations per year of age"),
    c("acc10", "ACC10", "Items with at least 10 citations per year of age"),
    c("acc20", "ACC20", "Items with at least 20 citations per year of age"),
    c("hi", "hI", "Individual h-index: h\u00b2 / the number of authors of the h-core's items"),
    c("hi_norm", "hI,norm", "h-index of the citations divided by each item's number of authors"),
    c("hm", "hm-index", "Schreiber's hm: the h-index with ranks counted fractionally by the number of authors"),
    c("cites_per_author", "Cites per author", "Sum of citations / number of authors of each item"),
    c("papers_per_author", "Items per author", "Sum of 1 / number of authors of each item"),
    c("authors_per_paper", "Authors per item", "Mean number of authors of the items"),
    c("awcr_pa", "AWCR per author", "Age-weighted citation rate with each item's citations divided by its authors"),
    c("aw_pa", "AW per author", "Square root of the age-weighted citation rate per author"),
    c("hi_annual", "hI,annual", "hI,norm / citation years"),
    # the field-normalised columns (see ?item_scores)
    c("tncs", "TNCS", "Total normalised citation score: the sum over the items of citations / the mean of their reference set"),
    c("mncs", "MNCS", "Mean normalised citation score: TNCS / scored items"),
    c("p_top1", "P(top 1%)", "Items in the top 1 % of their reference sets"),
    c("p_top10", "P(top 10%)", "Items in the top 10 % of their reference sets"),
    c("p_top50", "P(top 50%)", "Items in the top 50 % of their reference sets"),
    c("pp_top1", "PP(top 1%)", "Share of the scored items in the top 1 % of their reference sets"),
    c("pp_top10", "PP(top 10%)", "Share of the scored items in the top 10 % of their reference sets"),
    c("pp_top50", "PP(top 50%)", "Share of the scored items in the top 50 % of their reference sets"),
    c("mean_percentile", "Mean percentile", "Mean percentile of the items in their reference sets")
  )
  data.frame(column = d[, 1L], label = d[, 2L], definition = d[, 3L], row.names = d[, 1L],
             stringsAsFactors = FALSE)
})

# The label and the definition of each column of `cols`; columns the app
# does not know (a unit column, say) keep their name and have no definition.
app_labels <- function(cols, p = NULL) {
  known <- cols %in% app_column_info$column
  label <- cols
  label[known] <- app_column_info[cols[known], "label"]
  # the exponent in the names of the r_p and l_p columns
  if (!is.null(p))
    label[cols %in% c("rp", "lp_a", "lp_b")] <- sub("_p", paste0("_", format(p)),
                                                   label[cols %in% c("rp", "lp_a", "lp_b")],
                                                   fixed = TRUE)
  def <- rep("", length(cols))
  def[known] <- app_column_info[cols[known], "definition"]
  list(label = label, definition = def)
}

# The columns of impact() for the app's column chooser: the values are the
# column names, the user sees their labels.
app_column_choices <- function() {
  cols <- unlist(impact_families, use.names = FALSE)
  stats::setNames(cols, app_labels(cols)$label)
}

# The columns whose value depends on the number of authors, which have no
# fractional form.
app_author_divided <- c("hi", "hi_norm", "hm", "cites_per_author", "papers_per_author",
                        "authors_per_paper", "awcr_pa", "aw_pa", "hi_annual")

app_normalised_columns <- c("tncs", "mncs", "p_top1", "p_top10", "p_top50", "pp_top1",
                            "pp_top10", "pp_top50", "mean_percentile")

# Why a column of `tab` has empty cells, one sentence for each column that
# has some, named by column.
app_na_reasons <- function(tab, counting = "full", undated = 0L) {
  cols <- names(tab)[vapply(tab, function(v) app_is_value(v) && anyNA(v), TRUE)]
  years_cols <- c(impact_families$years, impact_families$years_authors)
  why <- vapply(cols, function(col) {
    if (identical(counting, "fractional") && col %in% app_author_divided)
      return("already divides by the number of authors: it has no fractional form, so it is empty with fractional counting")
    if (col == "hirsch_a")
      return("is not defined for a unit with h = 0")
    if (col %in% app_normalised_columns)
      return("is empty for a unit without scored items (none in a reference set large enough)")
    if (col %in% years_cols && undated > 0L)
      return("needs the year of every item: empty for the units that have items without a year (narrow the years to leave those items out)")
    "is empty where an item of the unit lacks what it needs (a citation count, a year or a number of authors)"
  }, "")
  stats::setNames(paste(app_labels(cols)$label, why), cols)
}

# A column of values: numbers, or a column left all empty.
app_is_value <- function(v) is.numeric(v) || (is.logical(v) && all(is.na(v)))

# The messages of impact() on the data, as a list under the status line.
app_notes <- function(notes) {
  if (!length(notes)) return(NULL)
  shiny::tags$ul(class = "zarvo-note", lapply(notes, shiny::tags$li))
}

# HTML-escapes text for an attribute or a cell.
app_escape <- function(x) {
  x <- gsub("&", "&amp;", x, fixed = TRUE)
  x <- gsub("<", "&lt;", x, fixed = TRUE)
  x <- gsub(">", "&gt;", x, fixed = TRUE)
  x <- gsub("\"", "&quot;", x, fixed = TRUE)
  gsub("'", "&#39;", x, fixed = TRUE)
}

# The table as a DT widget: readable headers with the definition as tooltip,
# whole numbers as they are and other numbers to `digits` decimals (the
# values stay numbers, so sorting is numeric), and empty cells shown as a
# dash whose tooltip says why.
app_table_widget <- function(tab, reasons = character(), p = NULL, digits = 2L) {
  lab <- app_labels(names(tab), p)
  head <- paste0("<th title=\"", app_escape(lab$definition), "\">", app_escape(lab$label),
                 "</th>", collapse = "")
  container <- shiny::HTML(paste0("<table class=\"display compact\"><thead><tr>", head,
                                      "</tr></thead></table>"))
  num <- which(vapply(tab, app_is_value, TRUE)) - 1L
  defs <- lapply(num, function(j) {
    col <- names(tab)[j + 1L]
    why <- if (col %in% names(reasons)) reasons[[col]] else "empty"
    list(targets = j, className = "dt-right", render = DT::JS(sprintf(
      paste0("function(d, type) { if (type !== 'display') return d;",
             " if (d === null || d === 'NA') return '<span class=\"zarvo-na\" title=\"%s\">\u2013</span>';",
             " return Number.isInteger(d) ? String(d) : Number(d).toFixed(%d); }"),
      app_escape(gsub("\\", "\\\\", why, fixed = TRUE)), digits)))
  })
  DT::datatable(tab, container = container, rownames = FALSE, selection = "single",
                filter = "none", escape = TRUE,
                options = list(pageLength = 10, scrollX = TRUE, autoWidth = FALSE,
                               columnDefs = unname(defs)))
}

# The selected row as a table of label, value and definition, numbers
# formatted as in the table.
app_row_table <- function(row, reasons = character(), p = NULL, digits = 2L) {
  lab <- app_labels(names(row), p)
  value <- vapply(seq_along(row), function(j) {
    v <- row[[j]]
    if (!app_is_value(v)) return(as.character(v))
    if (is.na(v)) return("\u2013")
    if (v == round(v)) format(v, scientific = FALSE) else formatC(v, format = "f", digits = digits)
  }, "")
  why <- ifelse(names(row) %in% names(reasons), reasons[names(row)], "")
  data.frame(index = lab$label, value = value,
             meaning = ifelse(nzchar(why) & value == "\u2013", why, lab$definition),
             check.names = FALSE, stringsAsFactors = FALSE)
}

# A sentence for the record plot when the l_p ellipse and the l_inf
# rectangle share their corner, as when one item has far more citations
# than the rest: both then stand on the same items, and the picture draws
# them on the same line.
app_record_note <- function(x, p) {
  if (!length(x) || !is.finite(p) || all(x == 0)) return(NULL)
  lp <- lp_index(x, p)
  li <- lp_index(x, Inf)
  if (!all(abs(lp - li) <= 0.02 * pmax(li, 1))) return(NULL)
  top <- if (li[["a"]] == 1) "the most cited item" else paste("the", li[["a"]], "most cited items")
  sprintf(paste0("The l_%s ellipse (%s by %s) and the l_\u221e rectangle (%s by %s) fall on ",
                 "the same lines here: %s, with %s citations, %s over the rest, so the ",
                 "largest of both figures stands on %s alone, and any wider one would be ",
                 "far lower."),
          format(p), format(signif(lp[["a"]], 4)), format(signif(lp[["b"]], 4)),
          format(li[["a"]]), format(li[["b"]]), top, format(li[["b"]]),
          if (li[["a"]] == 1) "towers" else "tower", if (li[["a"]] == 1) "it" else "them")
}

# Draws `plot` into a PNG file, for the download buttons of the pictures.
app_png <- function(file, plot, width = 1400, height = 1050, res = 150) {
  grDevices::png(file, width = width, height = height, res = res)
  on.exit(grDevices::dev.off())
  plot()
  invisible(file)
}
