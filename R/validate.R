# Input checks shared by the index functions.  Each check stops with one
# message that names the offending argument.

stop_arg <- function(...) stop(paste0(...), call. = FALSE)

# Checks a citation record and returns it as a double vector sorted in
# non-increasing order, or NULL when it holds NA/NaN and na.rm is FALSE (the
# caller then returns NA).  An already sorted record is not sorted again.
prepare_record <- function(x, na.rm = FALSE, nonneg = TRUE, arg = "x") {
  # check_counts_type() written out: on this path, taken by every index
  # function, a closure call costs a third of the .C call on short records
  if (is.logical(x) && !is.object(x) && all(is.na(x))) storage.mode(x) <- "double"
  if (!is.numeric(x) || is.object(x) && inherits(x, "factor"))
    stop_arg(arg, " must be a numeric vector")
  if (length(x) > 2147483647)
    stop_arg(arg, " must have at most 2^31 - 1 elements")
  if (!is.logical(na.rm) || length(na.rm) != 1L || is.na(na.rm))
    stop_arg("na.rm must be TRUE or FALSE")
  n <- length(x)
  # A record that is visibly out of order in its first pairs is sorted at
  # once (sorting drops NA and NaN, which the change of length reveals);
  # only a record that may be sorted pays for the full check of its order.
  if (n > 16L && !anyNA(head <- x[1:16]) && is.unsorted(-head)) {
    x <- sort_desc(x)
    if (length(x) < n) {
      if (!na.rm) return(NULL)
      n <- length(x)
    }
  } else {
    if (anyNA(x)) {
      if (!na.rm) return(NULL)
      x <- x[!is.na(x)]
      n <- length(x)
    }
    # short records by primitives alone, which cost less than is.unsorted()
    if (n > 1L && (if (n <= 64L) any(x[-1L] > x[-n]) else is.unsorted(-x)))
      x <- sort_desc(x)
  }
  if (n > 0L) {
    # Sorted: the extremes are the two ends.
    if (x[1L] == Inf || x[n] == -Inf)
      stop_arg(arg, " must not contain infinite values")
    if (nonneg && x[n] < 0)
      stop_arg(arg, " must not contain negative citation counts")
  }
  if (is.integer(x)) x <- as.double(x)
  x
}

# Checks that x is a numeric vector short enough for .C and returns it; a
# vector of logical NAs is R's plain NA, a missing record, and comes back as
# double.
check_counts_type <- function(x, arg = "x") {
  if (is.logical(x) && !is.object(x) && all(is.na(x))) storage.mode(x) <- "double"
  if (!is.numeric(x) || is.object(x) && inherits(x, "factor"))
    stop_arg(arg, " must be a numeric vector")
  if (length(x) > 2147483647)
    stop_arg(arg, " must have at most 2^31 - 1 elements")
  x
}

# Items with a missing count, year or number of authors.
missing_items <- function(x, years, authors) {
  miss <- is.na(x)
  if (!is.null(years)) miss <- miss | is.na(years)
  if (!is.null(authors)) miss <- miss | is.na(authors)
  miss
}

# Stops on infinite or negative counts (x free of NA).
check_count_values <- function(x) {
  if (any(x == Inf)) stop_arg("x must not contain infinite values")
  if (any(x < 0)) stop_arg("x must not contain negative citation counts")
}

# Sorts in non-increasing order, dropping NA and NaN.  Quicksort: for
# doubles in decreasing order it beats R's radix sort at every length
# measured (10 to 10^7), and its fixed cost is the smallest.
sort_desc <- function(x) sort.int(x, decreasing = TRUE, method = "quick")

check_flag <- function(value, arg) {
  if (!is.logical(value) || length(value) != 1L || is.na(value))
    stop_arg(arg, " must be TRUE or FALSE")
  invisible(value)
}

check_p <- function(p, arg = "p") {
  if (!is.numeric(p) || is.object(p) || length(p) != 1L || is.na(p) || p <= 0)
    stop_arg(arg, " must be a single positive number or Inf")
  as.double(p)
}
