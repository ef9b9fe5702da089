# impact() on the workers of the user's future::plan().  The records are
# split among the workers before anything is ordered: the items go by
# ranges of the first grouping vector, so that every record lies whole in
# one share and the shares follow one another in the order of the table.
# Each worker orders and tabulates its own shares (impact_records()), and
# the tables are put one after another.  Records keyed by text first
# (whose ranges R can only find by sorting) are ordered here and evaluated
# in chunks instead (impact_blocks()).

# Whether parallel = TRUE is worth it for n items and the columns `want`
# on the current plan; otherwise says once that the table is computed
# serially, with the thresholds of the plan.
parallel_pays <- function(n, want, p, call = parent.frame()) {
  if (!requireNamespace("future.apply", quietly = TRUE))
    stop_arg("parallel = TRUE needs the package future.apply: install it, ",
             "then choose where the shares run with future::plan()", call = call)
  least <- getOption("zarvo.parallel_min_items", 5e5)
  if (!(least > 0)) return(TRUE)
  plan <- parallel_plan()
  at <- parallel_thresholds(plan, least)
  cols <- parallel_columns(want, p)
  if (n >= at[[cols]]) return(TRUE)
  count <- function(v) format(v, big.mark = ",", scientific = FALSE)
  message(sprintf(paste0(
    "parallel = TRUE: computed serially, as %s pay only from about %s items with the r_p ",
    "and l_p columns, %s without them and %s for h and g alone (here %s items%s)"),
    c(forked = "forked workers", local = "local processes", other = "workers")[[plan]],
    count(at[["per_record"]]), count(at[["rest"]]), count(at[["step"]]), count(n),
    c(per_record = "", rest = " without them", step = " for h and g alone")[[cols]]))
  FALSE
}

# The kind of workers of the current plan: "forked" (future's multicore
# plan, see forked_plan()), "local" (processes on this machine that are
# sent their shares) or "other".
parallel_plan <- function() {
  if (forked_plan()) "forked"
  else if (inherits(future::plan("next"), "multisession")) "local"
  else "other"
}

# The column choices of the thresholds: "per_record" with the native call
# per record of r_p and l_p for finite p, "step" for h and g (with or
# without the counts, which are sums), "rest" for any other choice.
parallel_columns <- function(want, p) {
  if (is.finite(p) && any(c("rp", "lp_a", "lp_b") %in% want)) "per_record"
  else if (all(want %in% c(impact_families$counts, impact_families$step))) "step"
  else "rest"
}

# The numbers of items from which 8 workers pay, as multiples of `least`
# (the option zarvo.parallel_min_items, 5 x 10^5 by default), from the
# crossover measured on each plan (see ?impact): forked workers start
# at once and read their shares from this process's memory, so they break
# even at about a third of the items that local processes need, which pay
# for a future each and for the files of the shares; and the lighter the
# columns, the later the workers pay.  Plans of other workers take the
# local processes' thresholds.
parallel_thresholds <- function(plan, least) {
  times <- if (identical(plan, "forked")) c(per_record = 0.5, rest = 1, step = 4)
           else c(per_record = 1, rest = 4, step = 16)
  least * times
}

# The table of impact_records() computed share by share on the workers, or
# NULL when the records cannot be split before ordering (a single record,
# no items, or text as the first grouping vector).  One ordering of the
# share numbers (a radix sort) lays the shares out one after another, and
# each share is one run of it.  Forked workers (future's multicore plan)
# take their run from the memory they share with this process; other
# workers are sent their items.
impact_partitioned <- function(x, cols, age, authors, want, p, na.rm, call = parent.frame()) {
  key <- if (length(cols) && length(x)) range_key(cols[[1L]])
  if (is.null(key)) return(NULL)
  workers <- min(future::nbrOfWorkers(), 256)
  forked <- forked_plan()
  # forked workers and local processes claim shares as they become free
  # (claim_loop()), so the shares shrink as the table is consumed: a worker
  # that starts late or runs slowly takes fewer, and the last ones end
  # within a small share of each other.  Workers elsewhere are sent one
  # share each, or two each of large tables, as they become free, so that
  # the first ones start while the later shares are cut (each share costs a
  # future, about 0.03 s).
  local <- identical(parallel_plan(), "local")
  claims <- forked || local
  per_worker <- getOption("zarvo.parallel_shares")
  splits <- if (!is.null(per_worker)) equal_shares(workers * per_worker)
            else if (claims) shrinking_shares(workers, local)
            else equal_shares(workers * if (length(x) < 1e6 * workers) 1 else 2)
  sh <- key_shares(key, splits)
  rm(key)
  ends <- cumsum(sh$sizes)
  # the number of records of each share, when the key alone makes them
  rows <- if (length(cols) == 1L) sh$records
  o <- order_shares(sh$part)
  rm(sh)
  share <- function(s) {
    i <- o[seq.int(if (s > 1L) ends[s - 1L] + 1L else 1L, ends[s])]
    list(x = x[i], cols = lapply(cols, `[`, i), age = age[i], authors = authors[i])
  }
  # the workers get the name of the user's function, not the frame that
  # holds it (a call among the arguments would be evaluated on the way)
  at <- as.character(error_call(call)[[1L]])
  main <- Sys.getpid()
  if (forked) {
    tabs <- forked_lapply(seq_along(ends),
                          function(s) impact_share(share(s), want, p, na.rm, at, main), workers,
                          rows = rows)
    return(if (is.null(rows)) bind_tables(tabs) else tabs)
  }
  if (local) {
    # workers on this machine: shares and tables go through files, which
    # are written and read several times faster than the connections
    tabs <- local_shares(share, length(ends), workers, want, p, na.rm, at, main, rows)
    if (!is.null(tabs)) return(if (is.null(rows)) bind_tables(tabs) else tabs)
  }
  # other workers: one future per share, each started as soon as its share
  # is cut (and a worker is free), so that the workers start while the
  # later shares are cut
  fun <- on_worker("impact_share")
  fs <- lapply(seq_along(ends), function(s) {
    el <- share(s)
    future::future(quote(fun(el, want, p, na.rm, at, main)), substitute = FALSE,
                   globals = list(fun = fun, el = el, want = want, p = p, na.rm = na.rm,
                                  at = at, main = main),
                   packages = character(0), seed = NULL, label = "impact")
  })
  bind_tables(lapply(fs, future::value))
}

# The positions of the items grouped by share, in their order within each
# share (`part` the share numbers).
order_shares <- function(part) {
  d <- data.table::setDT(list(s = part))
  eval(quote(d[order(s), which = TRUE]))
}

# Whether the current plan forks this process (future's multicore plan,
# where forking is supported): its workers then see this process's memory.
forked_plan <- function() {
  inherits(future::plan("next"), "multicore") && future::supportsMulticore() &&
    future::nbrOfWorkers() > 1L
}

# A new temporary folder for the files of the shares.
share_folder <- function() {
  dir <- tempfile("zarvo-shares-")
  dir.create(dir)
  dir
}

# The value saved natively in the file `path` (a marked path), or the value
# itself when the file cannot be written.  unstash() gives the value back.
stash <- function(value, path) {
  con <- tryCatch(file(path, "wb"), condition = function(e) NULL)
  if (is.null(con)) return(value)
  on.exit(close(con))
  saved <- tryCatch({
    serialize(value, con, xdr = FALSE)
    TRUE
  }, error = function(e) FALSE)
  if (saved) structure(path, class = "zarvo_stash") else value
}
unstash <- function(v) {
  if (!inherits(v, "zarvo_stash")) return(v)
  con <- file(unclass(v), "rb")
  on.exit(close(con))
  unserialize(con)
}

# Elements handed out to workers as they become free.  All the workers
# of a call share one folder: a worker claims element j by creating the
# folder "c<j>" there (which only one process can create), trying the
# elements in order, so that a worker that starts late or runs slowly
# takes fewer and all end at about the same time.  It hands the value
# back in a file (stash()), written under another name and then renamed,
# so that a file that is there is complete: a file is read several times
# faster than a pipe or a socket, and the calling process reads each value
# as soon as it is there, while the others are still being computed.
# After an error the workers claim nothing more.

# The loop of one worker: compute(j) for each element j it claims, with
# its warnings and messages kept in order; gives the results that could not
# be written to a file.
claim_loop <- function(dir, n, compute) {
  path <- function(what, j) file.path(dir, paste0(what, j))
  halt <- file.path(dir, "halt")
  inline <- list()
  for (j in seq_len(n)) {
    if (file.exists(halt)) break
    if (!dir.create(path("c", j), showWarnings = FALSE)) next
    conditions <- list()
    keep <- function(cond) conditions[[length(conditions) + 1L]] <<- cond
    value <- withCallingHandlers(
      tryCatch(compute(j), error = function(e) e),
      warning = function(w) {
        keep(w)
        invokeRestart("muffleWarning")
      },
      message = function(m) {
        keep(m)
        invokeRestart("muffleMessage")
      })
    r <- list(value = value, conditions = conditions)
    # the garbage of this element freed before the next: a forked worker
    # inherits the collector's threshold of the large calling process, so
    # that without it each element would fill fresh pages (one page fault
    # each) instead of reusing the last one's (a collection of the young
    # objects only, which leaves the pages shared with the caller alone)
    gc(full = FALSE)
    if (inherits(stash(r, path("w", j)), "zarvo_stash")) file.rename(path("w", j), path("v", j))
    else inline[[as.character(j)]] <- r
    if (inherits(value, "error")) {
      dir.create(halt, showWarnings = FALSE)
      break
    }
  }
  inline
}

# The values of the n elements of claim_loop() in `dir`, as a list, while
# poll() says which workers have ended (the results they gave, as a list
# with one element per ended worker, and whether any still runs: a list of
# `ended` and `running`).  Warnings and messages are signalled here in the
# order of the elements, and the first error (in that order) stops the
# call.  With `rows`, the values are tables of rows[j] rows each, with the
# same columns, and the call gives them as one table, one after another:
# each is copied into its place as soon as it is read, so that the table
# is complete when the last one is there.
collect_claims <- function(dir, n, poll, rows = NULL) {
  path <- function(what, j) file.path(dir, paste0(what, j))
  got <- vector("list", n)
  # the columns of the table, allocated from the first one, and each
  # table's first row in them
  cols <- proto <- NULL
  off <- cumsum(rows) - rows
  # element j, once it is there: a table is copied into its rows of `cols`
  # (the columns change in place), and only its conditions are kept
  take <- function(j, r) {
    v <- r$value
    if (!is.null(rows) && is.data.frame(v)) {
      if (nrow(v) != rows[j])
        stop(sprintf("parallel = TRUE: share %d gave %d rows instead of %d", j, nrow(v), rows[j]),
             call. = FALSE)
      if (is.null(cols)) {
        proto <<- lapply(v, function(col) col[0L])
        cols <<- lapply(v, function(col) vector(typeof(col), sum(rows)))
      }
      i <- off[j] + seq_len(rows[j])
      for (k in seq_along(v)) cols[[k]][i] <<- unclass(v[[k]])
      r$value <- NULL
    }
    got[[j]] <<- r
  }
  read_ready <- function() {
    for (j in which(vapply(got, is.null, NA))) {
      # (each file removed once read, while the others are computed)
      if (file.exists(path("v", j))) {
        take(j, unstash(structure(path("v", j), class = "zarvo_stash")))
        unlink(path("v", j))
      }
    }
  }
  repeat {
    read_ready()
    st <- poll()
    for (inline in st$ended) {
      if (is.list(inline)) for (j in names(inline)) take(as.integer(j), inline[[j]])
    }
    if (!st$running) break
  }
  read_ready()
  for (j in seq_len(n)) {
    r <- got[[j]]
    if (!is.list(r) || !"conditions" %in% names(r))
      stop("a worker of parallel = TRUE ended without a result", call. = FALSE)
    for (cond in r$conditions) {
      if (inherits(cond, "warning")) warning(cond) else message(cond)
    }
    if (inherits(r$value, "error")) stop(r$value)
    got[j] <- list(r$value)
  }
  if (is.null(rows)) return(got)
  # (the columns are referenced from here alone: they take their
  # attributes in place)
  for (k in seq_along(cols)) attributes(cols[[k]]) <- attributes(proto[[k]])
  attr(cols, "row.names") <- .set_row_names(sum(rows))
  class(cols) <- "data.frame"
  cols
}

# lapply(X, FUN) on `workers` forked processes that claim the elements
# (claim_loop()); `rows` as for collect_claims().  The workers are forked
# as a tree: this process forks a few, and each of those forks some of the
# others before it starts to work, since a fork copies the page tables of
# a large process (about 0.02 s from one of 0.7 GB) and forks made one
# after another would start the last worker long after the first.  A
# worker ends after the ones it forked, and gives their results with its
# own.  Each worker leaves its process id in the folder until the process
# that forked it has collected it, so that a call stopped early can end the
# whole tree (end_workers()).
forked_lapply <- function(X, FUN, workers, rows = NULL) {
  n <- length(X)
  dir <- share_folder()
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  halt <- file.path(dir, "halt")
  id_file <- function(pid) file.path(dir, paste0("p", pid))
  fork <- function(expr) parallel::mcparallel(expr, mc.set.seed = FALSE)
  # a worker that stands for m workers: itself and those it forks
  worker <- function(m) {
    file.create(id_file(Sys.getpid()))
    kids <- list()
    while (m > 1L && !file.exists(halt)) {
      h <- m %/% 2L
      kids[[length(kids) + 1L]] <- fork(worker(h))
      m <- m - h
    }
    inline <- claim_loop(dir, n, function(j) FUN(X[[j]]))
    for (k in suppressWarnings(parallel::mccollect(kids))) if (is.list(k)) inline <- c(inline, k)
    # (the ids of the workers collected, which have ended)
    unlink(id_file(vapply(kids, function(k) k$pid, 0L)))
    inline
  }
  jobs <- list()
  # stopped early (an error or an interrupt): end the workers still running
  on.exit(if (length(jobs)) end_workers(jobs, dir), add = TRUE, after = FALSE)
  m <- max(1L, min(workers, n))
  while (m > 0L) {
    h <- (m + 1L) %/% 2L
    jobs[[length(jobs) + 1L]] <- fork(worker(h))
    m <- m - h
  }
  poll <- function() {
    # (a worker that died is found by the element it left without a result)
    ended <- suppressWarnings(parallel::mccollect(jobs, wait = FALSE, timeout = 0.01))
    if (!is.null(ended)) {
      jobs <<- jobs[!vapply(jobs, function(j) as.character(j$pid) %in% names(ended), NA)]
      unlink(id_file(names(ended)))
    }
    list(ended = ended, running = length(jobs) > 0L)
  }
  collect_claims(dir, n, poll, rows)
}

# Ends the forked workers of forked_lapply() still running: `jobs` the ones
# this process forked, `dir` their folder.  The workers those forked in
# turn hold the pipes of `jobs` open too, and once their parent is gone
# they would wait for ever to be collected, so every worker whose id is in
# the folder is ended, until the pipes of `jobs` close (or ten seconds have
# passed).  No share is claimed and no worker forked once "halt" is there.
end_workers <- function(jobs, dir) {
  dir.create(file.path(dir, "halt"), showWarnings = FALSE)
  pid <- function(j) j$pid
  # each process once: the id of one that has ended may be taken again
  ended_ids <- integer(0)
  for (i in seq_len(200L)) {
    ids <- as.integer(substring(list.files(dir, pattern = "^p[0-9]+$"), 2L))
    ids <- setdiff(c(vapply(jobs, pid, 0L), ids), ended_ids)
    tools::pskill(ids, tools::SIGKILL)
    ended_ids <- c(ended_ids, ids)
    ended <- suppressWarnings(parallel::mccollect(jobs, wait = FALSE, timeout = 0.05))
    if (!is.null(ended)) jobs <- jobs[!as.character(vapply(jobs, pid, 0L)) %in% names(ended)]
    if (!length(jobs)) break
  }
  invisible()
}

# The shares of impact_partitioned() on the local processes of a
# multisession plan, which claim them (claim_loop()): each share is written
# to a file as the workers start, and a worker that claims a share not yet
# written waits for it.  NULL when the folder of the shares cannot be
# written.
local_shares <- function(share, n, workers, want, p, na.rm, at, main, rows) {
  dir <- share_folder()
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  put <- function(s) {
    tmp <- file.path(dir, paste0("t", s))
    ok <- inherits(stash(share(s), tmp), "zarvo_stash")
    ok && file.rename(tmp, file.path(dir, paste0("s", s)))
  }
  if (!put(1L)) return(NULL)
  fun <- on_worker("share_worker")
  fs <- list()
  for (s in seq_len(n)) {
    if (s > 1L && !put(s)) stop("parallel = TRUE could not write a share to ", dir, call. = FALSE)
    if (length(fs) < workers)
      fs[[length(fs) + 1L]] <- future::future(
        quote(fun(dir, n, want, p, na.rm, at, main)), substitute = FALSE,
        globals = list(fun = fun, dir = dir, n = n, want = want, p = p, na.rm = na.rm, at = at,
                       main = main),
        packages = character(0), seed = NULL, label = "impact")
  }
  poll <- function() {
    done <- vapply(fs, future::resolved, NA)
    ended <- lapply(fs[done], future::value)
    fs <<- fs[!done]
    if (length(fs) && !any(done)) Sys.sleep(0.01)
    list(ended = ended, running = length(fs) > 0L)
  }
  collect_claims(dir, n, poll, rows)
}

# The loop of a local worker of local_shares(): the shares it claims, each
# read from its file when it is there.
share_worker <- function(dir, n, want, p, na.rm, call, main) {
  claim_loop(dir, n, function(j) {
    input <- file.path(dir, paste0("s", j))
    while (!file.exists(input)) {
      if (!dir.exists(dir)) stop("the shares of parallel = TRUE are gone", call. = FALSE)
      Sys.sleep(0.002)
    }
    impact_share(unstash(structure(input, class = "zarvo_stash")), want, p, na.rm, call, main)
  })
}

# The function `name` of this package as the workers should get it: a
# function of the namespace itself has its whole call graph searched for
# globals on every future_lapply() call (0.3 to 0.6 s, measured), so this
# one lives in the base environment and finds the function by name there.
on_worker <- function(name) {
  eval(bquote(function(...) getNamespace(.(environmentName(topenv())))[[.(name)]](...)),
       baseenv())
}

# The table of one share of impact_partitioned(), on a worker.  A worker
# process sorts on one thread: the workers already fill the cores.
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

# Where the shares begin, as fractions of the items: k equal shares, or
# for w workers that claim shares as they become free, shares that shrink
# as the table is consumed, so that the last ones are small.  Forked
# workers pay for the memory of their largest share in page faults, as
# each starts with a fresh heap: w shares of the first half, w of the next
# quarter, 2w of the last quarter.  A local process waits for its first
# share to be written to a file, and these are cut and written one after
# another: small first shares start the last of them sooner (the first
# round of w shares holds a sixteenth of the items, the next three
# sixteenths), while this process cuts the next ones faster than the
# workers take them; and its heap stays from call to call, so that more
# shares cost it little: then two rounds of w shares of a quarter each,
# and 2w of the last quarter.
equal_shares <- function(k) (seq_len(k) - 1) / k
shrinking_shares <- function(w, local = FALSE) {
  parts <- if (local) c(1 / 16, 3 / 16, 1 / 4, 1 / 4, 1 / 8, 1 / 8)
           else c(1 / 2, 1 / 4, 1 / 8, 1 / 8)
  c(0, cumsum(rep(parts / w, each = w)))[seq_len(length(parts) * w)]
}

# The cut values that split the items into shares by ranges of key, the
# share j + 1 beginning at about the fraction at[j + 1] of the items in the
# sorted order (`at` from equal_shares() or shrinking_shares(), or a number
# k of equal shares): share 1 holds the items below cuts[1], share j + 1
# those from cuts[j] up to below cuts[j + 1], and the last share also the
# missing values (which sort last).  Equal values share a share, and
# shares follow the order of the keys.  Whole numbers over a range not
# much wider than the data (codes, identifiers) are counted per value, and
# each value goes to the share of the place of its first item in the
# sorted order: no share is empty.  The counts come with the cuts
# (attribute "count", of the values from "from" on; "direct" when the
# values themselves index the counts).  Other keys take their cut values
# from a sorted sample of evenly spaced items (no random numbers), so that
# a share may be empty.
key_cuts <- function(key, at) {
  if (length(at) == 1L) at <- equal_shares(at)
  n <- length(key)
  lo <- hi <- NA
  if (!is.double(key) && n) {
    # (both in one pass; NA when every value is missing)
    lohi <- collapse::frange(key)
    lo <- lohi[1L]
    hi <- lohi[2L]
  }
  if (!is.na(lo) && is.finite(lo) && as.double(hi) - lo < 4 * n) {
    # positive codes are counted where they stand, others from lo
    direct <- is.integer(key) && lo >= 1L && hi < 4 * n
    from <- if (direct) 1L else as.integer(lo)
    count <- tabulate(if (direct) key else key - (from - 1L), nbins = hi - from + 1L)
    pos <- which(count > 0L)
    before <- (cumsum(as.double(count)) - count)[pos]
    # the share of a value counts the fractions in `at` up to its place;
    # the cuts are the first values past each fraction but the first
    first <- findInterval(at[-1L] * n, before, left.open = TRUE) + 1L
    cuts <- from - 1L + pos[unique(first[first <= length(pos)])]
    return(structure(cuts, count = count, from = from, direct = direct))
  }
  sample_at <- unique(as.integer(round(seq(1, max(1, n), length.out = min(n, 1024 * length(at))))))
  s <- sort(as.double(key[sample_at]))
  unique(s[pmax(1, ceiling(at[-1L] * length(s)))])
}

# The shares of key_cuts(): the share of each item (`part`, from 1) and the
# number of items of each share (`sizes`), without empty shares.  Counted
# keys look their share up in a table by value, and their sizes add up the
# counts; they also give the number of distinct values, missing ones
# counted as one, in each share (`records`).
key_shares <- function(key, at) {
  cuts <- key_cuts(key, at)
  count <- attr(cuts, "count")
  last <- length(cuts) + 1L
  if (is.null(count)) {
    part <- findInterval(key, cuts) + 1L
    if (anyNA(part)) part[is.na(part)] <- last
    sizes <- tabulate(part, nbins = last)
    if (!all(sizes > 0L)) {
      part <- cumsum(sizes > 0L)[part]
      sizes <- sizes[sizes > 0L]
    }
    return(list(part = part, sizes = sizes))
  }
  from <- attr(cuts, "from")
  # the values from `from` on form runs of shares
  runs <- diff(c(1L, cuts - (from - 1L), length(count) + 1L))
  share <- rep.int(seq_len(last), runs)
  part <- lookup(share, if (attr(cuts, "direct")) key else key - (from - 1L))
  ends <- cumsum(runs)
  sizes <- as.integer(diff(c(0, cumsum(as.double(count))[ends])))
  records <- as.integer(diff(c(0, cumsum(count > 0L)[ends])))
  missing <- length(key) - sum(sizes)
  if (missing) {
    part[is.na(part)] <- last
    sizes[last] <- sizes[last] + missing
    records[last] <- records[last] + 1L
  }
  list(part = part, sizes = sizes, records = records)
}

# table[i] for whole numbers i, on several threads (data.table's subset of
# rows): about three times R's own at 10^7 items.
lookup <- function(table, i) {
  data.table::setDT(list(v = table))[i][[1L]]
}

# The share of each item as a factor.
key_ranges <- function(key, k) {
  sh <- key_shares(key, k)
  structure(sh$part, levels = as.character(seq_along(sh$sizes)), class = "factor")
}

# Tables with the same columns, one after another.
bind_tables <- function(tabs) {
  if (length(tabs) == 1L) return(tabs[[1L]])
  cols <- lapply(stats::setNames(seq_along(tabs[[1L]]), names(tabs[[1L]])), function(j) {
    do.call(c, lapply(tabs, function(d) d[[j]]))
  })
  structure(cols, class = "data.frame", row.names = .set_row_names(length(cols[[1L]])))
}
