# Input checks shared by the functions of the package.  Each check stops
# with one message that names the offending argument; the error's call is
# the exported function the user called, so that R prints
# "Error in h_index() : x must be a numeric vector".
#
# Every checker, and stop_arg() and warn_arg(), take that function as
# `call`: the frame of the exported function, which is the default (the
# frame that called the checker) when the exported function checks its own
# arguments.  An internal helper takes `call` from its caller and passes it
# on, and an exported function that calls another one for the user passes
# its own frame, so that the error names the function the user called.

# The call that a condition reports: for the frame `call`, the name of
# its function without the arguments (they may be large data); a call is
# reported as given, a string as the call of that function; NULL for none.
error_call <- function(call) {
  if (is.environment(call)) call <- frame_name(call)
  if (is.character(call) && length(call) == 1L) call <- as.name(call)
  if (is.name(call)) as.call(list(call)) else if (is.call(call)) call
}

# The name of the function whose frame is `env`, as a symbol, NULL when env
# is no function's frame.  A function of the package called under another
# name (through do.call(), a variable or ZARVO::) is reported by its
# exported name.
frame_name <- function(env) {
  call <- tryCatch(do.call(sys.call, list(), envir = env), error = function(e) NULL)
  if (!is.call(call)) return(NULL)
  fn <- call[[1L]]
  if (is.name(fn) && as.character(fn) %in% getNamespaceExports(topenv(environment(frame_name))))
    return(fn)
  f <- do.call(sys.function, list(), envir = env)
  name <- export_name(f)
  if (is.null(name) && is.name(fn)) fn else name
}

# The exported name of the function f of this package, as a symbol.
export_name <- function(f) {
  ns <- topenv(environment(export_name))
  for (nm in getNamespaceExports(ns))
    if (identical(get(nm, envir = ns), f)) return(as.name(nm))
  NULL
}

# Errors and warnings of the package, with the user's function as their call;
# errors carry the class "zarvo_error" for handlers.  The message is the
# pieces in `...` pasted together.
stop_arg <- function(..., call = parent.frame()) {
  stop(structure(class = c("zarvo_error", "error", "condition"),
                 list(message = paste0(...), call = error_call(call))))
}
warn_arg <- function(..., call = parent.frame()) {
  warning(structure(class = c("zarvo_warning", "warning", "condition"),
                    list(message = paste0(...), call = error_call(call))))
}

# Evaluates `expr`, a call of another exported function made on the
# user's behalf, so that its errors and warnings name the function the user
# called (the frame `call`) rather than the inner one.
as_caller <- function(expr, call = parent.frame()) {
  call <- error_call(call)
  withCallingHandlers(expr,
    zarvo_error = function(e) {
      e$call <- call
      stop(e)
    },
    zarvo_warning = function(w) {
      w$call <- call
      warning(w)
      invokeRestart("muffleWarning")
    })
}

# The values v in double quotes, separated by commas, for a message:
# quoted(c("h", "g")) is "\"h\", \"g\"".
quoted <- function(v) paste0("\"", v, "\"", collapse = ", ")

# The current calendar year, the default of every `now`.
current_year <- function() as.double(format(Sys.Date(), "%Y"))

# Why x is not a numeric vector, with the next step for the common
# mistakes: a data frame or a list where a column was meant, numbers read
# as text.
not_numeric <- function(x, arg, call = parent.frame()) {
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
  stop_arg(arg, " must be a numeric vector", hint, call = call)
}

# Checks a citation record and returns it as a double vector sorted in
# non-increasing order, or NULL when it holds NA/NaN and na.rm is FALSE (the
# caller then returns NA).  An already sorted record is neither sorted again
# nor copied, and is read once: one test of its order that an NA also fails,
# then its two ends for infinite and negative counts.
prepare_record <- function(x, na.rm = FALSE, nonneg = TRUE, arg = "x", call = parent.frame()) {
  # check_counts_type() written out: on this path, taken by every index
  # function, a closure call costs a third of the .C call on short records;
  # a plain double vector, the common case, passes one test
  if (!is.double(x) || is.object(x)) {
    if (is.logical(x) && !is.object(x) && all(is.na(x))) storage.mode(x) <- "double"
    if (!is.numeric(x) || is.object(x) && inherits(x, "factor")) not_numeric(x, arg, call = call)
  }
  n <- length(x)
  if (n > 2147483647)
    stop_arg(arg, " must have at most 2^31 - 1 elements", call = call)
  if (!is.logical(na.rm) || length(na.rm) != 1L || is.na(na.rm))
    stop_arg("na.rm must be TRUE or FALSE", call = call)
  x0 <- x # for the position of a bad value (no copy)
  if (n > 65536L) x <- own_copy(x)
  # the test of is_desc() written out for short records
  if (if (n <= 64L) anyNA(cummin(x) == x | NA) else !is_desc(x, n)) {
    if (anyNA(x)) {
      x <- x[!is.na(x)]
      n <- length(x)
      # the values present are checked all the same: an invalid count is an
      # error whether or not the record also misses one
      check_count_values(x, nonneg, arg, x0, call = call)
      if (!na.rm) return(NULL)
      if (!is_desc(x, n)) x <- sort_desc(x)
    } else x <- sort_desc(x)
  }
  # Sorted: the extremes are the two ends.
  if (n > 0L && (x[1L] == Inf || (if (nonneg) x[n] < 0 else x[n] == -Inf)))
    check_count_values(x0[!is.na(x0)], nonneg, arg, x0, call = call)
  if (is.integer(x)) x <- as.double(x)
  x
}

# Is x, of length n, non-increasing and free of NA and NaN?  A short x is
# exactly when it equals its running minimum, where an NA makes the
# comparison NA: or-ed with NA, a comparison that fails becomes NA too
# (TRUE | NA is TRUE), so that one anyNA() tells both apart from a sorted
# record, without the cost of all().  A long one is read in blocks that
# stay in the cache, each reversed by its index (a compact sequence) for
# is.unsorted(); consecutive blocks share an item, so that every pair of
# neighbours is compared, and an unsorted record is told by its first
# block.
is_desc <- function(x, n = length(x)) {
  if (n <= 64L) return(!anyNA(cummin(x) == x | NA))
  block <- 65536L
  s <- 1L
  while (n - s > block) {
    e <- s + block
    if (!identical(is.unsorted(x[e:s]), FALSE)) return(FALSE)
    s <- e
  }
  identical(is.unsorted(x[n:s]), FALSE)
}

# Checks that x is a numeric vector short enough for .C and returns it; a
# vector of logical NAs is R's plain NA, a missing record, and comes back as
# double.
check_counts_type <- function(x, arg = "x", call = parent.frame()) {
  if (is.logical(x) && !is.object(x) && all(is.na(x))) storage.mode(x) <- "double"
  if (!is.numeric(x) || is.object(x) && inherits(x, "factor")) not_numeric(x, arg, call = call)
  if (length(x) > 2147483647)
    stop_arg(arg, " must have at most 2^31 - 1 elements", call = call)
  x
}

# Stops on infinite or negative counts among the values x (free of NA),
# naming the first offending item of the input `x0` and, when the items
# belong to records, its record (`where(i)` describes item i).
check_count_values <- function(x, nonneg = TRUE, arg = "x", x0 = x, where = NULL,
                               call = parent.frame()) {
  inf <- any(x == Inf | x == -Inf)
  neg <- nonneg && any(x < 0)
  if (!inf && !neg) return(invisible())
  i <- which(if (inf) is.infinite(x0) else !is.na(x0) & x0 < 0)[1L]
  at <- sprintf("item %.0f%s is %s", i, if (is.null(where)) "" else where(i),
                format(x0[i]))
  if (inf) stop_arg(arg, " must not contain infinite values: ", at, call = call)
  stop_arg(arg, " must not contain negative citation counts: ", at, call = call)
}

# Sorts in non-increasing order, dropping NA and NaN.  Quicksort: for
# doubles in decreasing order it beats R's radix sort at every length
# measured (10 to 10^7).  Up to 16 values an insertion sort, free of the
# fixed cost of sort.int(), which is most of the time of a short record.
sort_desc <- function(x) {
  n <- length(x)
  if (n > 16L || anyNA(x)) return(sort.int(x, decreasing = TRUE, method = "quick"))
  if (n < 2L) return(x)
  # as in a merge sort of runs, a leading run in increasing order is
  # reversed at once (a record in increasing order costs one pass); a run
  # of two costs less to insert
  k <- 1L
  while (k < n && x[k + 1L] >= x[k]) k <- k + 1L
  if (k > 2L) x[seq_len(k)] <- x[k:1] else k <- 1L
  for (i in seq_len(n - k) + k) {
    v <- x[i]
    if (x[i - 1L] >= v) next
    # the items smaller than v move one place down, and v takes the gap
    j <- i - 1L
    repeat {
      x[j + 1L] <- x[j]
      j <- j - 1L
      if (j < 1L || x[j] >= v) break
    }
    x[j + 1L] <- v
  }
  x
}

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
prepare_complete <- function(x, na.rm, call = parent.frame()) {
  r <- prepare_record(x, na.rm, call = call)
  if (is.null(r))
    stop_arg("x holds missing counts: drop them with na.rm = TRUE", call = call)
  r
}

check_flag <- function(value, arg, call = parent.frame()) {
  if (!is.logical(value) || length(value) != 1L || is.na(value))
    stop_arg(arg, " must be TRUE or FALSE", call = call)
  invisible(value)
}

# match.arg() with the package's own error.
check_choice <- function(value, choices, arg, several = FALSE, call = parent.frame()) {
  if (!is.character(value) || !length(value) || anyNA(value) ||
      !several && length(value) != 1L || !all(value %in% choices))
    stop_arg(arg, " must be ", if (several) "any of " else "one of ",
             quoted(choices), call = call)
  value
}

# A single number, returned as a double.  `must` completes the message
# "<arg> must be ..."; `ok` is a predicate on the number for the values
# allowed; with `null`, NULL passes through.
check_number <- function(value, arg, must = "a single number", ok = NULL, null = FALSE,
                         call = parent.frame()) {
  if (null && is.null(value)) return(NULL)
  if (!is.numeric(value) || is.object(value) || length(value) != 1L || is.na(value) ||
      !is.null(ok) && !isTRUE(ok(value)))
    stop_arg(arg, " must be ", must, call = call)
  as.double(value)
}

is_whole <- function(v) is.finite(v) && v == floor(v)

# A single string; with `null`, NULL passes through.
check_string <- function(value, arg, must = "a single string", null = FALSE,
                         nonempty = FALSE, call = parent.frame()) {
  if (null && is.null(value)) return(NULL)
  if (!is.character(value) || length(value) != 1L || is.na(value) || nonempty && !nzchar(value))
    stop_arg(arg, " must be ", must, call = call)
  value
}

# The number of values an r function draws: a number, or the length of a
# longer vector, as for R's own.
check_nn <- function(nn, call = parent.frame()) {
  if (!is.numeric(nn) || is.factor(nn)) stop_arg("nn must be a number of values to draw",
                                                 call = call)
  if (length(nn) > 1L) nn <- length(nn)
  check_number(nn, "nn", "a number of values to draw", function(v) v >= 0 && is.finite(v),
               call = call)
}

check_p <- function(p, arg = "p", call = parent.frame()) {
  # the common case, a plain positive double, without the closures of
  # check_number(): they cost more than the .C call of a short record
  if (is.double(p) && length(p) == 1L && !is.object(p) && !is.na(p) && p > 0)
    return(as.double(p))
  check_number(p, arg, "a single positive number or Inf", function(v) v > 0, call = call)
}

check_level <- function(level, call = parent.frame()) {
  check_number(level, "level", "a number between 0 and 1", function(v) v > 0 && v < 1, call = call)
}

# The separator of a multi-valued unit field.
check_sep <- function(sep, call = parent.frame()) {
  check_string(sep, "sep", "NULL or a single non-empty string, such as \";\"", null = TRUE,
               nonempty = TRUE, call = call)
}

# A numeric parameter of a distribution function (NA allowed: NA in, NA out).
check_numeric_param <- function(value, arg, call = parent.frame()) {
  if (!(is.numeric(value) || is.logical(value) && all(is.na(value))) || is.factor(value))
    stop_arg(arg, " must be numeric", call = call)
  invisible(value)
}

# Checks the years of n items: numbers, NA where unknown (a vector of
# logical NAs is all unknown).
check_years <- function(years, n, call = parent.frame()) {
  if (is.null(years)) return(NULL)
  if (is.logical(years) && !is.object(years) && all(is.na(years))) storage.mode(years) <- "double"
  if (!is.numeric(years) || is.factor(years)) not_numeric(years, "years", call = call)
  if (length(years) != n) stop_arg("years must have the same length as x", call = call)
  if (any(is.infinite(years))) stop_arg("years must be finite", call = call)
  as.double(years)
}

# Checks the numbers of authors of n items: whole numbers of at least 1, NA
# where unknown.
check_authors <- function(authors, n, call = parent.frame()) {
  if (is.null(authors)) return(NULL)
  if (is.logical(authors) && !is.object(authors) && all(is.na(authors)))
    storage.mode(authors) <- "double"
  if (!is.numeric(authors) || is.factor(authors)) not_numeric(authors, "authors", call = call)
  if (length(authors) != n) stop_arg("authors must have the same length as x", call = call)
  if (any(authors < 1 | authors != floor(authors) | is.infinite(authors), na.rm = TRUE))
    stop_arg("authors must hold whole numbers of at least 1", call = call)
  as.double(authors)
}

check_year_bound <- function(v, arg, call = parent.frame()) {
  check_number(v, arg, "a single year, such as 2015", is.finite, call = call)
}

# `now`: by default the current calendar year.
check_now <- function(now, call = parent.frame()) {
  if (is.null(now)) return(current_year())
  check_number(now, "now", "a single finite year, such as 2024", is.finite, call = call)
}
