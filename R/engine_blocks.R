# impact_table() over blocks of whole records laid out one after another
# (`sizes` items each), so that the temporaries of the vector formulas stay
# the size of a block.  With `parallel`, the blocks are evaluated through
# the future framework, so that the user's plan() decides where they run;
# they come back as rows and are bound in record order (the path of records
# keyed by text, which cannot be split before ordering: engine_parallel.R).
impact_blocks <- function(x, sizes, want, p, age, authors, na.rm, parallel = FALSE, whole = NULL,
                          block_items = getOption("zarvo.block_items", 2^18), call = parent.frame()) {
  m <- length(sizes)
  if (parallel) {
    # about four blocks per worker
    k <- 4 * future::nbrOfWorkers()
    block_items <- max(1, length(x) / k)
  }
  ends <- cumsum(as.double(sizes))
  nb <- max(1, ceiling(length(x) / block_items))
  cut <- unique(c(0L, findInterval(seq_len(nb - 1) * block_items, ends), m))
  blocks <- lapply(seq_len(length(cut) - 1L), function(j) {
    recs <- seq.int(cut[j] + 1L, length.out = cut[j + 1L] - cut[j])
    from <- if (cut[j] > 0L) as.integer(ends[cut[j]]) else 0L
    # a compact sequence: the index of a block's items costs no memory
    list(recs = recs, items = seq.int(from + 1L, length.out = sum(sizes[recs])))
  })
  chunk <- function(b) list(x = x[b$items], sizes = sizes[b$recs], age = age[b$items],
                            authors = authors[b$items], whole = whole)
  if (length(blocks) == 1L) return(impact_chunk(chunk(blocks[[1L]]), want, p, na.rm, call = call))
  if (parallel) {
    # the workers get the name of the user's function, not the frame that
    # holds it (a call among the arguments would be evaluated on the way)
    at <- as.character(error_call(call)[[1L]])
    rows <- future.apply::future_lapply(lapply(blocks, chunk), on_worker("impact_chunk"),
                                        want = want, p = p, na.rm = na.rm, call = at,
                                        future.seed = NULL)
  }
  res <- lapply(stats::setNames(want, want), function(w) double(m))
  for (j in seq_along(blocks)) {
    tab <- if (parallel) rows[[j]] else impact_chunk(chunk(blocks[[j]]), want, p, na.rm,
                                                     call = call)
    for (w in want) res[[w]][blocks[[j]]$recs] <- tab[[w]]
  }
  structure(res, class = "data.frame", row.names = .set_row_names(m))
}

# One block of records for impact_blocks().
impact_chunk <- function(ch, want, p, na.rm, call = parent.frame()) {
  m <- length(ch$sizes)
  # the record of each item: the number of records that start at or before
  # it (an empty record shares its start with the next one, which comes
  # last among them)
  starts <- cumsum(ch$sizes) - ch$sizes
  gid <- cumsum(tabulate(starts + 1L, nbins = length(ch$x)))
  lay <- make_layout(ch$x, gid, m, ch$sizes)
  lay$whole <- ch$whole
  impact_table(lay, want, p, ch$age, ch$authors, na.rm, call = call)
}
