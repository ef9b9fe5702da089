# impact() on the workers of the user's future::plan().  The records are
# split among the workers before anything is ordered: the items go by
# ranges of the first grouping vector, so that every record lies whole in
# one share and the shares follow one another in the order of the table.
# Each worker orders and tabulates its own share (impact_records()), and
# the tables are bound one after another.  Records keyed by text first
# (whose ranges R can only find by sorting) are ordered here and evaluated
# in chunks instead (impact_blocks()).

# Whether parallel = TRUE is worth it for n items and the columns `want`:
# the workers pay only for the per-record native calls of r_p and l_p for
# finite p, over about `zarvo.parallel_min_items` items or more (see
# ?impact for the measured crossover).  Otherwise says once that the table
# is computed serially.
parallel_pays <- function(n, want, p, call = parent.frame()) {
  if (!requireNamespace("future.apply", quietly = TRUE))
    stop_arg("parallel = TRUE needs the package future.apply: install it, ",
             "then choose where the shares run with future::plan()", call = call)
  per_record <- is.finite(p) && any(c("rp", "lp_a", "lp_b") %in% want)
  least <- getOption("zarvo.parallel_min_items", 5e5)
  if (least > 0 && (!per_record || n < least)) {
    message(sprintf(paste0(
      "parallel = TRUE: computed serially, as workers pay only for the r_p and l_p ",
      "columns of about %s items or more (here %s items%s)"),
      format(least, big.mark = ",", scientific = FALSE),
      format(n, big.mark = ",", scientific = FALSE),
      if (per_record) "" else " without them"))
    return(FALSE)
  }
  TRUE
}

# The table of impact_records() computed share by share on the workers, or
# NULL when the records cannot be split before ordering (a single record,
# no items, or text as the first grouping vector).
impact_partitioned <- function(x, cols, age, authors, want, p, na.rm, call = parent.frame()) {
  key <- if (length(cols) && length(x)) range_key(cols[[1L]])
  if (is.null(key)) return(NULL)
  part <- key_ranges(key, min(future::nbrOfWorkers(), 256))
  rm(key)
  pieces <- function(v) if (!is.null(v)) split(v, part)
  xs <- pieces(x)
  cs <- lapply(cols, pieces)
  ages <- pieces(age)
  au <- pieces(authors)
  rm(part)
  shares <- lapply(seq_along(xs), function(i) {
    list(x = xs[[i]], cols = lapply(cs, `[[`, i), age = ages[[i]], authors = au[[i]])
  })
  rm(xs, cs, ages, au)
  # the workers get the name of the user's function, not the frame that
  # holds it (a call among the arguments would be evaluated on the way)
  at <- as.character(error_call(call)[[1L]])
  tabs <- future.apply::future_lapply(shares, on_worker("impact_share"), want = want, p = p,
                                      na.rm = na.rm, call = at, main = Sys.getpid(),
                                      future.seed = NULL, future.scheduling = 1)
  bind_tables(tabs)
}

# The function `name` of this package as the workers should get it: a
# function of the namespace itself has its whole call graph searched for
# globals on every future_lapply() call (0.3 to 0.6 s, measured), so this
# one lives in the base environment and finds the function by name there.
on_worker <- function(name) {
  eval(bquote(function(...) getNamespace(.(environmentName(topenv())))[[.(name)]](...)),
       baseenv())
}

# One share of impact_partitioned(), on a worker.  A worker process sorts
# on one thread: the workers already fill the cores.
impact_share <- function(s, want, p, na.rm, call, main = Sys.getpid()) {
  if (Sys.getpid() != main) {
    threads <- data.table::setDTthreads(1L)
    on.exit(data.table::setDTthreads(threads), add = TRUE)
  }
  impact_records(s$x, s$cols, s$age, s$authors, want, p, na.rm, call = call)
}

# The values of a grouping vector as numbers in the order in which records
# sort (factors by their codes), or NULL for text and other classes.
range_key <- function(v) {
  if (is.character(v) || is.object(v) && !is.factor(v) ||
      !typeof(v) %in% c("integer", "double", "logical")) return(NULL)
  if (is.factor(v)) unclass(v) else v
}

# Splits the items into about k shares by ranges of key.  Whole numbers
# over a range not much wider than the data (codes, identifiers) are
# counted per value, and each value goes to the share of the place of its
# first item in the sorted order: share 1 + floor(k * before / n).  Other
# keys take k - 1 cut values from a sorted sample of evenly spaced items
# (no random numbers): items below the first cut in share 1, items from
# cut j on in share j + 1.  Missing values (which sort last) go to the last
# share.  Equal values share a share, and shares follow the order of the
# keys.  Returns a factor without empty levels.
key_ranges <- function(key, k) {
  n <- length(key)
  lo <- hi <- NA
  if (!is.double(key) && n) {
    lo <- suppressWarnings(min(key, na.rm = TRUE))
    hi <- suppressWarnings(max(key, na.rm = TRUE))
  }
  if (!is.na(lo) && is.finite(lo) && as.double(hi) - lo < 4 * n) {
    nv <- hi - lo + 1L
    code <- key - (lo - 1L)
    count <- tabulate(code, nbins = nv)
    before <- cumsum(as.double(count)) - count
    part <- (as.integer(floor(k * before / n)) + 1L)[code]
    rm(code)
    last <- k
  } else {
    at <- unique(as.integer(round(seq(1, max(1, n), length.out = min(n, 1024 * k)))))
    s <- sort(as.double(key[at]))
    cuts <- unique(s[ceiling(seq_len(max(0, k - 1)) * length(s) / k)])
    part <- findInterval(key, cuts) + 1L
    last <- length(cuts) + 1L
  }
  if (anyNA(part)) part[is.na(part)] <- last
  used <- tabulate(part, nbins = last) > 0L
  if (!all(used)) part <- cumsum(used)[part]
  structure(part, levels = as.character(seq_len(sum(used))), class = "factor")
}

# Tables with the same columns, one after another.
bind_tables <- function(tabs) {
  if (length(tabs) == 1L) return(tabs[[1L]])
  cols <- lapply(stats::setNames(seq_along(tabs[[1L]]), names(tabs[[1L]])), function(j) {
    do.call(c, lapply(tabs, function(d) d[[j]]))
  })
  structure(cols, class = "data.frame", row.names = .set_row_names(length(cols[[1L]])))
}
