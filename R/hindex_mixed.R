# The h-index model for records whose items come from different strata
# (field and year, say): a Pareto II law per stratum, and for each record
# the exact law of its h-index when each item follows its own stratum's law.
#
# With independent counts X_i, H >= h exactly when at least h items reach h,
# so P(H >= h) = P(N_h >= h) with N_h = sum_i [X_i >= h], a sum of
# independent Bernoulli variables with P(X_i >= h) = (s_i / (s_i + h))^k_i:
# a Poisson-binomial law, computed by the recursion over the items on the
# counts 0..h - 1 and an absorbing state "at least h" (which sums only
# non-negative terms, so that small upper tails keep their digits).  Below
# and above a window around the median of H the tail is within 1e-16 of 1
# and of 0 (checked at the window's ends, since P(H >= h) falls with h);
# the window is widened until that holds.

# Strata and the laws fitted to them.  Level j of the stratum columns keeps
# the first j of them (level 0 pools every item); a stratum whose weight is
# below `min_stratum`, or whose counts have no fit, takes the law of the
# stratum one level up, the items that share its first columns.
stratum_laws <- function(data, strata, counts, sep, min_stratum, call = parent.frame()) {
  asg <- reference_assign(data, strata, sep)
  ok <- !is.na(counts[asg$row])
  asg <- list(row = asg$row[ok], w = asg$w[ok], vals = lapply(asg$vals, function(v) v[ok]))
  J <- length(strata)
  x <- counts[asg$row]
  # the codes of every level, finest first
  code_at <- function(j) {
    if (j == 0L) return(rep(1L, length(asg$row)))
    reference_codes(list(row = asg$row, vals = asg$vals[seq_len(j)]), NULL)$q
  }
  codes <- lapply(0:J, code_at)
  law <- rep(NA_integer_, length(asg$row))   # the law of each assignment
  laws <- list()
  for (j in J:0) {
    cj <- codes[[j + 1L]]
    todo <- which(is.na(law))
    if (!length(todo)) break
    whole <- split(seq_along(cj), cj)
    for (g in split(todo, cj[todo])) {
      # the whole stratum at this level, not only the assignments still open
      members <- whole[[as.character(cj[g[1L]])]]
      W <- sum(asg$w[members])
      fit <- if (W >= min_stratum || j == 0L) weighted_pareto2(x[members], asg$w[members])
      if (is.null(fit)) next
      id <- length(laws) + 1L
      lab <- lapply(asg$vals, function(v) v[g[1L]])
      lab[seq_len(J) > j] <- NA
      laws[[id]] <- c(lab, list(level = j, items = W, shape = fit[["shape"]],
                                scale = fit[["scale"]]))
      law[g] <- id
    }
  }
  if (anyNA(law))
    stop_arg("strata: the pooled counts of all items have no Pareto II fit; they are not ",
             "more dispersed than a geometric sample", call = call)
  table <- do.call(rbind, lapply(laws, as.data.frame, stringsAsFactors = FALSE))
  # the laws sorted by stratum; `law` follows
  o <- do.call(order, c(unname(as.list(table[strata])), list(method = "radix")))
  table <- table[o, , drop = FALSE]
  rownames(table) <- NULL
  law <- match(law, o)
  list(row = asg$row, law = law, laws = table)
}

# Maximum-likelihood Pareto II fit to counts with weights (the weighted
# whole-count likelihood of fit_pareto2()); counts that are not whole
# numbers are fitted by fit_pareto2() without the weights.  NULL when the
# counts have no finite maximum.
weighted_pareto2 <- function(x, w) {
  if (length(x) < 2L || max(x) == min(x)) return(NULL)
  if (any(x != floor(x))) {
    fit <- tryCatch(fit_pareto2(x), zarvo_error = function(e) NULL)
    return(if (!is.null(fit)) fit$estimate)
  }
  u <- sort(unique(x))
  counts <- list(value = u, freq = sum_by(w, match(x, u), length(u)))
  m1 <- sum(w * x) / sum(w)
  m2 <- sum(w * x^2) / sum(w)
  if (!(m2 - m1^2 > m1 * (1 + m1))) return(NULL)
  opt <- fit_optim(c(log(2), log(max(m1, 0.5))),
                   function(th) -discrete_loglik(exp(th[1L]), exp(th[2L]), counts),
                   function(th) -discrete_score(exp(th[1L]), exp(th[2L]), counts))
  if (!all(is.finite(opt$par)) || any(opt$par > log(m1 + 1) + 18)) return(NULL)
  est <- exp(opt$par)
  if (est[1L] < 1e-6 || est[2L] < 1e-8) return(NULL)
  c(shape = est[1L], scale = est[2L])
}

# P(N >= h) for Poisson-binomial counts N, one per row of the matrix `p`
# of success probabilities (rows padded with zeros), all at the same h >= 1.
# The states are the counts 0..h - 1 and "at least h"; after j items no
# count above j is reachable, so the early steps update fewer states.
pbinom_upper <- function(p, h) {
  J <- nrow(p)
  n <- ncol(p)
  S <- c(list(rep(1, J)), rep(list(double(J)), h))
  for (j in seq_len(n)) {
    pj <- p[, j]
    qj <- 1 - pj
    S[[h + 1L]] <- S[[h + 1L]] + S[[h]] * pj
    # S[[k]] holds the count k - 1: none above j is reached yet, and none
    # below h - (n - j) can still reach h, so those are left as they are
    top <- min(h, j + 1L)
    low <- max(2L, h - n + j + 1L)
    if (top >= low) for (k in top:low) S[[k]] <- S[[k]] * qj + S[[k - 1L]] * pj
    if (low <= 2L) S[[1L]] <- S[[1L]] * qj
  }
  S[[h + 1L]]
}

# The tail P(H >= h) for the jobs (unit u, h): the items of unit u are the
# rows start[u] + 1 .. start[u] + size[u] of the laid-out items, whose law
# is `law` (a row of `surv`, whose column t + 1 holds P(X >= t)).
mixed_tails <- function(ju, jh, start, size, law, surv, block = 8192L) {
  out <- double(length(ju))
  out[jh <= 0] <- 1
  live <- which(jh > 0 & jh <= size[ju])
  if (!length(live)) return(out)
  # blocks of jobs of the same h and similar numbers of items
  o <- live[order(jh[live], size[ju[live]], method = "radix")]
  by_h <- split(o, jh[o])
  for (g in names(by_h)) {
    idx <- by_h[[g]]
    hv <- as.integer(g)
    ph <- surv[, hv + 1L]
    for (b in split(idx, ceiling(seq_along(idx) / block))) {
      u <- ju[b]
      nmax <- max(size[u])
      p <- matrix(0, length(b), nmax)
      rows <- sequence(size[u], from = start[u] + 1L)
      # item i of job r sits at [r, i]
      p[(sequence(size[u]) - 1) * length(b) + rep.int(seq_along(b), size[u])] <- ph[law[rows]]
      out[b] <- pbinom_upper(p, hv)
    }
  }
  out
}

# The model columns of each unit: `law` the law of each laid-out item (units
# one after another, `size` items each), `surv` the probabilities P(X >= t)
# under each law (column t + 1), `h` the observed h-indices.
mixed_rows <- function(size, law, surv, h, level, tol = 1e-16) {
  m <- length(size)
  size <- as.double(size)
  start <- cumsum(size) - size
  unit <- rep.int(seq_len(m), size)
  mean_at <- function(t, var = FALSE) {
    p <- surv[law + rep.int(t, size) * nrow(surv)]
    if (var) sum_by(p * (1 - p), unit, m) else sum_by(p, unit, m)
  }
  # the window starts around the median of H, near the largest t with
  # E[N_t] >= t (found by bisection for every unit at once), and grows by
  # steps of the spread of N_t on the side whose end is not yet within tol
  # of 1 (below) or of 0 (above)
  lo <- rep(0, m); hi <- size
  while (any(hi - lo > 1)) {
    mid <- floor((lo + hi) / 2)
    ge <- mean_at(mid) >= mid
    lo <- ifelse(ge, mid, lo)
    hi <- ifelse(ge, hi, mid)
  }
  step <- ceiling(1.5 * sqrt(mean_at(lo, var = TRUE))) + 1
  a <- pmin(pmax(lo - step, 1), size + 1)
  b <- pmin(lo + step, size)
  U <- rep.int(seq_len(m), pmax(b - a + 1, 0))
  Hh <- sequence(pmax(b - a + 1, 0), from = a)
  Tl <- mixed_tails(U, Hh, start, size, law, surv)
  key <- function(u, t) (u - 1) * (max(size) + 3) + t
  repeat {
    at <- match(key(seq_len(m), a), key(U, Hh))
    bt <- match(key(seq_len(m), b), key(U, Hh))
    down <- which(a > 1 & !is.na(at) & 1 - Tl[at] > tol)
    up <- which(b < size & !is.na(bt) & Tl[bt] > tol)
    if (!length(down) && !length(up)) break
    na <- pmax(a[down] - step[down], 1)
    nb <- pmin(b[up] + step[up], size[up])
    ju <- c(rep.int(down, a[down] - na), rep.int(up, nb - b[up]))
    jh <- c(sequence(a[down] - na, from = na), sequence(nb - b[up], from = b[up] + 1))
    U <- c(U, ju)
    Hh <- c(Hh, jh)
    Tl <- c(Tl, mixed_tails(ju, jh, start, size, law, surv))
    a[down] <- na
    b[up] <- nb
  }
  # T(t) = P(H >= t): 1 below the window, 0 above it
  T_at <- function(t) {
    v <- Tl[match(key(seq_len(m), t), key(U, Hh))]
    ifelse(t < a, 1, ifelse(t > b, 0, v))
  }
  expected <- (a - 1) + sum_by(Tl, U, m)
  alpha <- (1 - level) / 2
  fuzz <- 64 * .Machine$double.eps
  # the smallest h with P(H <= h) >= alpha, and with P(H > h) <= alpha:
  # the number of t >= 1 whose P(H >= t) is above the bound (those t - 1
  # fail, and they come first)
  lower <- (a - 1) + sum_by(Tl > 1 - alpha * (1 - fuzz), U, m)
  upper <- (a - 1) + sum_by(Tl > alpha * (1 + fuzz), U, m)
  p_upper <- T_at(h)
  mass <- p_upper - T_at(h + 1)
  data.frame(expected = expected, lower = lower, upper = upper, p_upper = p_upper,
             percentile = 100 * pmin(pmax(1 - p_upper + mass / 2, 0), 1))
}

# hindex_model() for a bibliographic table with `strata`.
hindex_mixed <- function(x, by, strata, level, na.rm, citations, sep, min_stratum, peers,
                         call = parent.frame()) {
  cols <- names(x)
  strata <- check_columns(strata, "strata", cols, several = TRUE, call = call)
  check_number(min_stratum, "min_stratum",
               "a single number of at least 2 (the least number of items of a stratum fitted alone)",
               ok = function(v) v >= 2, call = call)
  by <- if (is.null(by)) default_column(cols, "by", call = call)
        else check_columns(by, "by", cols, TRUE, call = call)
  citations <- if (is.null(citations)) default_column(cols, "citations", call = call)
               else check_columns(citations, "citations", cols, call = call)
  counts <- model_counts(x, citations, call = call)[[citations]]
  if (anyNA(counts) && !na.rm)
    stop_arg("the column ", citations, " holds missing counts: drop them with na.rm = TRUE",
             call = call)
  fits <- stratum_laws(x, strata, counts, sep, min_stratum, call = call)
  laws <- fits$laws
  # the law of each item: its stratum's, or the equal mixture of the laws
  # of its strata; mixture l <= nrow(laws) is law l alone
  nl <- nrow(laws)
  per_item <- tabulate(fits$row, nbins = nrow(x))
  item_mix <- rep(NA_integer_, nrow(x))
  one <- per_item[fits$row] == 1L
  item_mix[fits$row[one]] <- fits$law[one]
  mix_laws <- as.list(seq_len(nl))
  if (!all(one)) {
    key <- vapply(split(fits$law[!one], fits$row[!one]),
                  function(l) paste(sort(l), collapse = " "), "")
    mixes <- unique(key)
    mix_laws <- c(mix_laws, lapply(strsplit(mixes, " ", fixed = TRUE), as.integer))
    item_mix[as.integer(names(key))] <- nl + match(key, mixes)
  }
  unmodelled <- sum(is.na(item_mix) & !is.na(counts))
  if (unmodelled)
    message(sprintf("%d item%s without a value of %s left out", unmodelled,
                    if (unmodelled == 1L) "" else "s", paste(strata, collapse = ", ")))
  # one row per (item, unit), the units' items laid out by decreasing count
  keep <- which(!is.na(item_mix) & !is.na(counts))
  ua <- reference_assign(x[keep, , drop = FALSE], by, sep)
  rows <- keep[ua$row]
  dropped <- length(keep) - length(unique(ua$row))
  if (dropped > 0)
    message(sprintf("%d item%s without %s left out", dropped, if (dropped == 1L) "" else "s",
                    paste(by, collapse = " or ")))
  ord <- order_items(ua$vals, counts[rows], call = call)
  rows <- rows[ord$o]
  lay <- make_layout(counts[rows], ord$gid, ord$m)
  # P(X >= t) under each law, t = 0 .. the largest number of items + 1
  tmax <- 0:(max(c(0, lay$sizes)) + 1)
  pl <- outer(laws$scale, tmax, function(sc, t) sc / (sc + t))^laws$shape
  surv <- do.call(rbind, lapply(mix_laws, function(l) colMeans(pl[l, , drop = FALSE])))
  tab <- mixed_rows(lay$sizes, item_mix[rows], surv, lay$h, level)
  out <- ord$labels
  out$items <- as.double(lay$sizes)
  out$h <- lay$h
  out <- cbind(out, tab)
  pc <- peer_columns(out$items, out$h, peers$ratio, peers$least)
  out$peers <- pc$peers
  out$peer_percentile <- pc$peer_percentile
  rownames(out) <- NULL
  attr(out, "reference") <- laws
  attr(out, "level") <- level
  out
}
