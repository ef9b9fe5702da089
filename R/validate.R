# Input checks shared by the functions of the package.  Each check stops
# with one message that names the offending argument; the error's call is
# the exported function the user called, so that R prints
# "Error in h_index() : x must be a numeric vector".

# The name of the exported function of this package that the user called:
# the outermost one on the call stack (an index function called by
# impact() or hindex_model() reports the outer function).  Looked up only
# when a condition is signalled.
user_function <- function() {
  ns <- topenv(environment(user_function))
  exports <- getNamespaceExports(ns)
  frames <- sys.nframe() - 1L
  for (i in seq_len(frames)) {
    f <- sys.function(i)
    if (!is.function(f) || !identical(environment(f), ns)) next
    call <- sys.call(i)[[1L]]
    name <- if (is.name(call)) as.character(call)
            else if (is.call(call) && length(call) == 3L &&
                     as.character(call[[1L]]) %in% c("::", ":::")) as.character(call[[3L]])
    if (is.null(name) || !(name %in% exports)) {
      # called through do.call() or under another name: find it by identity
      name <- NULL
      for (nm in exports) if (identical(get(nm, envir = ns), f)) { name <- nm; break }
    }
    if (!is.null(name) && name %in% exports) return(name)
  }
  NULL
}

user_call <- function() {
  fn <- user_function()
  if (is.null(fn)) NULL else as.call(list(as.name(fn)))
}

# Errors and warnings of the package, with the user's function as their call;
# errors carry the class "zarvo_error" for handlers.
stop_arg <- function(...) {
  stop(structure(class = c("zarvo_error", "error", "condition"),
                 list(message = paste0(...), call = user_call())))
}
warn_arg <- function(...) {
  warning(structure(class = c("zarvo_warning", "warning", "condition"),
                    list(message = paste0(...), call = user_call())))
}

# The current calendar year, the default of every `now`.
current_year <- function() as.double(format(Sys.Date(), "%Y"))

# Why x is not a numeric vector, with the next step for the common
# mistakes: a data frame or a list where a column was meant, numbers read
# as text.
not_numeric <- function(x, arg) {
  hint <- if (is.data.frame(x)) {
    if (ncol(x) == 1L)
      sprintf(", not a one-column data frame: take the column, e.g. df[[%s]]",
              encodeString(names(x), quote = "\""))
    else
      ", not a data frame: pick its column of citation counts, e.g. df$TC"
  } else if (is.list(x)) {
    ", not a list: pick an element or unlist() it"
  } else if (is.factor(x)) {
    ", not a factor: convert the labels with as.numeric(as.character(x))"
  } else if (is.character(x) && length(x) &&
             !anyNA(suppressWarnings(as.numeric(x[!is.na(x)])))) {
    sprintf(": it holds numbers stored as text; convert them with as.numeric(%s)", arg)
  } else ""
  stop_arg(arg, " must be a numeric vector", hint)
}

# Checks a citation record and returns it as a double vector sorted in
# non-increasing order, or NULL when it holds NA/NaN and na.rm is FALSE (the
# caller then returns NA).  An already sorted record is not sorted again.
prepare_record <- function(x, na.rm = FALSE, nonneg = TRUE, arg = "x") {
  # check_counts_type() written out: on this path, taken by every index
  # function, a closure call costs a third of the .C call on short records
  if (is.logical(x) && !is.object(x) && all(is.na(x))) storage.mode(x) <- "double"
  if (!is.numeric(x) || is.object(x) && inherits(x, "factor")) not_numeric(x, arg)
  if (length(x) > 2147483647)
    stop_arg(arg, " must have at most 2^31 - 1 elements")
  if (!is.logical(na.rm) || length(na.rm) != 1L || is.na(na.rm))
    stop_arg("na.rm must be TRUE or FALSE")
  x0 <- x # for the position of a bad value (no copy)
  n <- length(x)
  x <- own_copy(x)
  # A record that is visibly out of order in its first pairs is sorted at
  # once (sorting drops NA and NaN, which the change of length reveals);
  # only a record that may be sorted pays for the full check of its order.
  if (n > 16L && !anyNA(head <- x[1:16]) && is.unsorted(-head)) {
    x <- sort_desc(x)
    if (length(x) < n) {
      check_count_values(x, nonneg, arg, x0)
      if (!na.rm) return(NULL)
      n <- length(x)
    }
  } else {
    if (anyNA(x)) {
      x <- x[!is.na(x)]
      n <- length(x)
      # the values present are checked all the same: an invalid count is an
      # error whether or not the record also misses one
      check_count_values(x, nonneg, arg, x0)
      if (!na.rm) return(NULL)
    }
    # short records by primitives alone, which cost less than is.unsorted()
    if (n > 1L && (if (n <= 64L) any(x[-1L] > x[-n]) else is.unsorted(-x)))
      x <- sort_desc(x)
  }
  # Sorted: the extremes are the two ends.
  if (n > 0L && (x[1L] == Inf || x[n] == -Inf || nonneg && x[n] < 0))
    check_count_values(x0[!is.na(x0)], nonneg, arg, x0)
  if (is.integer(x)) x <- as.double(x)
  x
}

# Checks that x is a numeric vector short enough for .C and returns it; a
# vector of logical NAs is R's plain NA, a missing record, and comes back as
# double.
check_counts_type <- function(x, arg = "x") {
  if (is.logical(x) && !is.object(x) && all(is.na(x))) storage.mode(x) <- "double"
  if (!is.numeric(x) || is.object(x) && inherits(x, "factor")) not_numeric(x, arg)
  if (length(x) > 2147483647)
    stop_arg(arg, " must have at most 2^31 - 1 elements")
  x
}

# Stops on infinite or negative counts among the values x (free of NA),
# naming the first offending item of the input `x0` and, when the items
# belong to records, its record (`where(i)` describes item i).
check_count_values <- function(x, nonneg = TRUE, arg = "x", x0 = x, where = NULL) {
  inf <- any(x == Inf | x == -Inf)
  neg <- nonneg && any(x < 0)
  if (!inf && !neg) return(invisible())
  i <- which(if (inf) is.infinite(x0) else !is.na(x0) & x0 < 0)[1L]
  at <- sprintf("item %.0f%s is %s", i, if (is.null(where)) "" else where(i),
                format(x0[i]))
  if (inf) stop_arg(arg, " must not contain infinite values: ", at)
  stop_arg(arg, " must not contain negative citation counts: ", at)
}

# Sorts in non-increasing order, dropping NA and NaN.  Quicksort: for
# doubles in decreasing order it beats R's radix sort at every length
# measured (10 to 10^7), and its fixed cost is the smallest.
sort_desc <- function(x) sort.int(x, decreasing = TRUE, method = "quick")

# x itself, or a copy where x may be one of R's compact sequences (unit
# steps from end to end), which arithmetic, sorting and .C would expand in
# place, in the caller's object.  Subsetting reads it without expanding it.
own_copy <- function(x) {
  n <- length(x)
  if (n > 65536L && isTRUE(abs(x[2L] - x[1L]) == 1 && abs(x[n] - x[1L]) == n - 1))
    x[seq_len(n)]
  else x
}

# A record that functions without an NA result (fits, models, plots) need
# complete: missing counts are an error unless na.rm drops them.
prepare_complete <- function(x, na.rm) {
  r <- prepare_record(x, na.rm)
  if (is.null(r))
    stop_arg("x holds missing counts: drop them with na.rm = TRUE")
  r
}

check_flag <- function(value, arg) {
  if (!is.logical(value) || length(value) != 1L || is.na(value))
    stop_arg(arg, " must be TRUE or FALSE")
  invisible(value)
}

# match.arg() with the package's own error.
check_choice <- function(value, choices, arg, several = FALSE) {
  if (!is.character(value) || !length(value) || anyNA(value) ||
      !several && length(value) != 1L || !all(value %in% choices))
    stop_arg(arg, " must be ", if (several) "any of " else "one of ",
             paste0("\"", choices, "\"", collapse = ", "))
  value
}

# A single number, returned as a double.  `must` completes the message
# "<arg> must be ..."; `ok` is a predicate on the number for the values
# allowed; with `null`, NULL passes through.
check_number <- function(value, arg, must = "a single number", ok = NULL, null = FALSE) {
  if (null && is.null(value)) return(NULL)
  if (!is.numeric(value) || is.object(value) || length(value) != 1L || is.na(value) ||
      !is.null(ok) && !isTRUE(ok(value)))
    stop_arg(arg, " must be ", must)
  as.double(value)
}

is_whole <- function(v) is.finite(v) && v == floor(v)

# A single string; with `null`, NULL passes through.
check_string <- function(value, arg, must = "a single string", null = FALSE,
                         nonempty = FALSE) {
  if (null && is.null(value)) return(NULL)
  if (!is.character(value) || length(value) != 1L || is.na(value) || nonempty && !nzchar(value))
    stop_arg(arg, " must be ", must)
  value
}

# The number of values an r function draws: a number, or the length of a
# longer vector, as for R's own.
check_nn <- function(nn) {
  if (!is.numeric(nn) || is.factor(nn)) stop_arg("nn must be a number of values to draw")
  if (length(nn) > 1L) nn <- length(nn)
  check_number(nn, "nn", "a number of values to draw", function(v) v >= 0 && is.finite(v))
}

check_p <- function(p, arg = "p") {
  check_number(p, arg, "a single positive number or Inf", function(v) v > 0)
}

check_level <- function(level) {
  check_number(level, "level", "a number between 0 and 1", function(v) v > 0 && v < 1)
}

# The separator of a multi-valued unit field.
check_sep <- function(sep) {
  check_string(sep, "sep", "NULL or a single non-empty string, such as \";\"", null = TRUE,
               nonempty = TRUE)
}

# A numeric parameter of a distribution function (NA allowed: NA in, NA out).
check_numeric_param <- function(value, arg) {
  if (!(is.numeric(value) || is.logical(value) && all(is.na(value))) || is.factor(value))
    stop_arg(arg, " must be numeric")
  invisible(value)
}

# Checks the years of n items: numbers, NA where unknown (a vector of
# logical NAs is all unknown).
check_years <- function(years, n) {
  if (is.null(years)) return(NULL)
  if (is.logical(years) && !is.object(years) && all(is.na(years))) storage.mode(years) <- "double"
  if (!is.numeric(years) || is.factor(years)) not_numeric(years, "years")
  if (length(years) != n) stop_arg("years must have the same length as x")
  if (any(is.infinite(years))) stop_arg("years must be finite")
  as.double(years)
}

# Checks the numbers of authors of n items: whole numbers of at least 1, NA
# where unknown.
check_authors <- function(authors, n) {
  if (is.null(authors)) return(NULL)
  if (is.logical(authors) && !is.object(authors) && all(is.na(authors)))
    storage.mode(authors) <- "double"
  if (!is.numeric(authors) || is.factor(authors)) not_numeric(authors, "authors")
  if (length(authors) != n) stop_arg("authors must have the same length as x")
  if (any(authors < 1 | authors != floor(authors) | is.infinite(authors), na.rm = TRUE))
    stop_arg("authors must hold whole numbers of at least 1")
  as.double(authors)
}

check_year_bound <- function(v, arg) {
  check_number(v, arg, "a single year, such as 2015", is.finite)
}

# `now`: by default the current calendar year.
check_now <- function(now) {
  if (is.null(now)) return(current_year())
  check_number(now, "now", "a single finite year, such as 2024", is.finite)
}
