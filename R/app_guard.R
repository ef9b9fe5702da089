# What the app lets in and out: only the files Shiny received for this
# session are read, the exported table cannot be evaluated by a spreadsheet,
# and the page's messages speak of the page's controls.

# The directories in which Shiny stored the uploads of `session`, or NULL
# where the session does not say.
app_upload_dirs <- function(session) {
  ctx <- tryCatch(session$.__enclos_env__$private$fileUploadContext,
                  error = function(e) NULL)
  priv <- tryCatch(ctx$.__enclos_env__$private, error = function(e) NULL)
  if (is.null(priv) || !is.character(priv$basedir) || length(priv$basedir) != 1L)
    return(NULL)
  if (!length(priv$ids)) return(character(0))
  file.path(priv$basedir, priv$ids)
}

# The path of the uploaded file `file` (the value of a fileInput), once it
# is known to be a regular file directly inside one of `dirs`, links
# resolved. Where `dirs` is NULL, the file must lie where Shiny puts every
# upload: a numbered file in a directory of its own under tempdir().
# Anything else, whatever the browser claims, is refused.
app_upload_path <- function(file, dirs) {
  refuse <- function() stop("the upload was not received: choose the CSV file again with \"Choose CSV...\"",
                            call. = FALSE)
  if (!is.data.frame(file) || nrow(file) != 1L || !is.character(file$datapath) ||
      is.na(file$datapath) || !nzchar(file$datapath))
    refuse()
  real <- suppressWarnings(normalizePath(file$datapath, mustWork = FALSE))
  if (!file.exists(real) || dir.exists(real)) refuse()
  parent <- dirname(real)
  ok <- if (is.null(dirs)) {
    dirname(parent) == normalizePath(tempdir()) && grepl("^[0-9a-f]{8,}$", basename(parent)) &&
      grepl("^[0-9]+$", basename(real))
  } else {
    parent %in% suppressWarnings(normalizePath(dirs, mustWork = FALSE))
  }
  if (!isTRUE(ok)) refuse()
  real
}

# The table as text a spreadsheet shows and does not evaluate: a text cell
# (or a column name) that begins with =, +, -, @, a tab or a carriage
# return gets a leading apostrophe. Numbers stay numbers.
app_csv_safe <- function(tab) {
  risky <- function(v) !is.na(v) & grepl("^[=+@\t\r-]", v)
  guard <- function(v) {
    v <- as.character(v)
    r <- risky(v)
    v[r] <- paste0("'", v[r])
    v
  }
  for (j in seq_along(tab)) {
    if (is.character(tab[[j]]) || is.factor(tab[[j]])) tab[[j]] <- guard(tab[[j]])
  }
  names(tab) <- guard(names(tab))
  tab
}

# The indices that need the year of each item, or its number of authors.
app_needs <- function() {
  fam <- impact_families
  list(years = c(fam$years, fam$years_authors), authors = c(fam$authors, fam$years_authors))
}

# The columns of `indices` that the data allow: without a column of years
# or of authors, the columns that need them are left out.
app_available <- function(indices, has_years, has_authors) {
  need <- app_needs()
  out <- indices
  if (!has_years) out <- setdiff(out, c(need$years, "years", "years_authors"))
  if (!has_authors) out <- setdiff(out, c(need$authors, "authors", "years_authors"))
  out
}

# Does the table have a column from which impact() counts the authors?
app_has_authors <- function(d) any(frame_columns$by %in% names(d))

# Why the chosen columns cannot be computed, in the words of the page; NULL
# where they can.
app_indices_problem <- function(indices, has_years, has_authors) {
  lacking <- setdiff(indices, app_available(indices, has_years, has_authors))
  if (!length(lacking)) return(NULL)
  need <- app_needs()
  why <- c(if (!has_years && any(lacking %in% c(need$years, "years", "years_authors")))
             "a column under \"Year of publication\"",
           if (!has_authors && any(lacking %in% c(need$authors, "authors", "years_authors")))
             paste0("a column of authors (", paste0("\"", frame_columns$by, "\"", collapse = ", "),
                    ") in the file"))
  sprintf("the column%s %s need%s %s: choose %s, or remove %s under \"Columns\"",
          if (length(lacking) > 1L) "s" else "", paste(lacking, collapse = ", "),
          if (length(lacking) > 1L) "" else "s", paste(why, collapse = " and "),
          if (length(why) > 1L) "them" else "it", if (length(lacking) > 1L) "them" else "it")
}

# The message of an error of impact() as the app's user sees it: without the
# name of a function that the user never called.
app_message <- function(e) {
  msg <- conditionMessage(e)
  msg <- sub(": give them to impact\\(\\)$", "", msg)
  msg
}

# The years of `y` inside the window `win`, or everything when the window
# covers the whole range of the years (so that the items without a year
# stay in).
app_window <- function(y, win) {
  if (is.null(y) || is.null(win) || length(win) != 2L || anyNA(win)) return(NULL)
  r <- range(y, na.rm = TRUE)
  if (win[1L] <= r[1L] && win[2L] >= r[2L]) return(NULL)
  win
}
