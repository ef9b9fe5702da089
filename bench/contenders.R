# The numeric h and g table against the fastest idiom a user can write with
# collapse (radixorder, fcumsum, fsum), and the orderings each could use:
# base R's radix order(), collapse::radixorder() and data.table's
# multi-threaded forder() (on doubles, and on whole counts as integers as
# impact() sorts them), and two ways of finding the record ends.  Medians
# of 5 in one process.
# Usage: Rscript bench/contenders.R OUTDIR   (make bench-r)
source("bench/setup.R")
have <- function(p) requireNamespace(p, quietly = TRUE)
rows <- list()
med <- function(expr) {
  e <- substitute(expr); env <- parent.frame()
  stats::median(vapply(1:5, function(i) { gc(); system.time(eval(e, env))[["elapsed"]] }, 0))
}
load1 <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
collapse_hg <- function(x, by) {
  o <- collapse::radixorder(by, -x)
  xs <- x[o]; g <- collapse::GRP(by[o], sort = FALSE, return.groups = FALSE)
  rank <- collapse::fcumsum(rep.int(1, length(xs)), g)
  cs <- collapse::fcumsum(xs, g)
  list(h = collapse::fsum(xs >= rank, g), g = collapse::fsum(cs >= rank * rank, g))
}
for (m in c(1e5, 1e6)) {
  set.seed(20261221)
  by <- rep.int(seq_len(m), stats::rpois(m, 9) + 1L)
  by <- by[sample.int(length(by))]
  x <- heavy(length(by))
  add <- function(what, t) {
    rows[[length(rows) + 1L]] <<- data.frame(records = m, what = what, seconds = t, load = load1())
    cat(sprintf("%8.0f records  %-52s %7.3f s\n", m, what, t))
  }
  ref <- impact(x, by = by, indices = c("h", "g"))
  add("impact(indices = c(\"h\", \"g\"))", med(impact(x, by = by, indices = c("h", "g"))))
  if (have("collapse")) {
    cc <- collapse_hg(x, by)
    stopifnot(all(cc$h == ref$h), all(cc$g == ref$g))
    add("collapse: radixorder, fcumsum, fsum", med(collapse_hg(x, by)))
    add("ordering: collapse::radixorder(by, -x)", med(collapse::radixorder(by, -x)))
  }
  add("ordering: order(by, x, decreasing = c(FALSE, TRUE), method = \"radix\")",
      med(order(by, x, decreasing = c(FALSE, TRUE), method = "radix")))
  if (have("data.table")) {
    # the ordering that setorder() and the keyed joins use (not exported)
    add(sprintf("ordering: data.table::forder(by, -x), %d threads", data.table::getDTthreads()),
        med(data.table:::forderv(list(by, x), order = c(1L, -1L))))
    # what impact() does: whole counts sorted as integers (through
    # d[order(...), which = TRUE], which data.table turns into forder())
    xi <- as.integer(x)
    add(sprintf("ordering: as impact(), whole counts as integers, %d threads",
                data.table::getDTthreads()),
        med(data.table:::forderv(list(by, xi), order = c(1L, -1L))))
    # the record ends by one run-length pass over the sorted groups
    bs <- by[data.table:::forderv(list(by, xi), order = c(1L, -1L))]
    add("record ends: data.table::rleidv() of the sorted groups", med(data.table::rleidv(list(bs))))
    add("record ends: comparison with the item before", med(c(TRUE, bs[-1L] != bs[-length(bs)])))
    rm(xi, bs)
  }
}
res <- do.call(rbind, rows)
write.csv(res, file.path(outdir, "contenders.csv"), row.names = FALSE)
