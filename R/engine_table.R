# The engine behind impact(): every front end (numeric vector, data frame)
# lays the records out (engine_layout.R) and reads the columns from here.

# The table of the columns `want` for the records of a layout.  `age` and
# `authors` are aligned with the laid-out items (NA where unknown); the
# columns that need them use the items that have them (na.rm) or are NA for
# a record that lacks one.
impact_table <- function(lay, want, p, age = NULL, authors = NULL, na.rm = FALSE,
                         call = parent.frame()) {
  has <- function(...) any(c(...) %in% want)
  if (is.null(lay$whole)) lay$whole <- all(lay$x == trunc(lay$x))
  res <- list()
  if (has("items")) res$items <- as.double(lay$sizes)
  cites <- if (has("citations", "cites_per_paper", "hirsch_a", "cites_per_year"))
    group_sum(lay$x, lay, lay$whole)
  if (has("citations")) res$citations <- cites
  if (has("cites_per_paper")) res$cites_per_paper <- ifelse(lay$sizes > 0, cites / lay$sizes, 0)
  if (has("h")) res$h <- lay$h
  g <- if (has("g", "hg")) batch_g(lay)
  if (has("g")) res$g <- g
  finite_p <- is.finite(p)
  if (has("rinf") || has("rp") && !finite_p) rinf <- batch_rinf(lay)
  geo <- if (finite_p && has("rp", "lp_a", "lp_b"))
    batch_rp_lp(lay, p, rp = has("rp"), lp = has("lp_a", "lp_b"), call = call)
  if (has("rp")) res$rp <- if (finite_p) geo$rp else rinf
  if (has("rinf")) res$rinf <- rinf
  linf <- if (has("linf_a", "linf_b", "maxprod") || has("lp_a", "lp_b") && !finite_p)
    batch_linf(lay)
  if (has("lp_a", "lp_b")) {
    lp <- if (finite_p) geo else linf
    if (has("lp_a")) res$lp_a <- lp$a
    if (has("lp_b")) res$lp_b <- lp$b
  }
  if (has("linf_a")) res$linf_a <- linf$a
  if (has("linf_b")) res$linf_b <- linf$b
  if (has("e", "a", "r")) lay$core <- core_sum(lay)
  if (has("e")) res$e <- batch_e(lay)
  if (has("hg")) res$hg <- sqrt(lay$h * g)
  if (has("a")) res$a <- batch_a(lay)
  if (has("r")) res$r <- batch_r(lay)
  if (has("h2")) res$h2 <- batch_h2(lay)
  if (has("i10")) res$i10 <- batch_i(lay, 10)
  if (has("w")) res$w <- batch_w(lay)
  if (has("maxprod")) res$maxprod <- linf$a * linf$b
  if (has("real_h")) res$real_h <- batch_real_h(lay)
  if (has("rational_h")) res$rational_h <- batch_rational_h(lay)
  if (has("tapered_h")) res$tapered_h <- batch_tapered(lay)
  if (has("hirsch_a")) res$hirsch_a <- ifelse(lay$h > 0, cites / lay$h^2, NA_real_)

  # A year or a number of authors that is missing affects only the indices
  # that need it: they read the layout of the items that have it (one per
  # set of inputs, made once), and are NA for a record that lacks one
  # unless na.rm.
  items_with <- function(...) {
    ok <- Reduce(`&`, lapply(list(...), function(v) !is.na(v)))
    bad <- if (!na.rm && !all(ok)) tabulate(lay$gid[!ok], nbins = lay$m) > 0
    list(lay = sub_layout(lay, ok), ok = ok, bad = bad)
  }
  aligned <- function(s, f) {
    out <- f(s$lay, s$ok)
    if (!is.null(s$bad)) out[s$bad] <- NA
    out
  }
  fam <- impact_families
  Y <- if (has(fam$years)) items_with(age)
  A <- if (has(fam$authors)) items_with(authors)
  YA <- if (has(fam$years_authors)) items_with(age, authors)
  if (has("m_quotient"))
    res$m_quotient <- aligned(Y, function(l, ok) batch_m_quotient(l, age[ok]))
  if (has("hc")) res$hc <- aligned(Y, function(l, ok) batch_hc(l, age[ok]))
  if (has("awcr", "aw")) {
    awcr <- aligned(Y, function(l, ok) batch_awcr(l, age[ok]))
    if (has("awcr")) res$awcr <- awcr
    if (has("aw")) res$aw <- sqrt(awcr)
  }
  if (has("citation_years", "cites_per_year"))
    career <- aligned(Y, function(l, ok) batch_career(l, age[ok]))
  if (has("citation_years")) res$citation_years <- career
  if (has("cites_per_year")) {
    res$cites_per_year <- ifelse(career > 0, aligned(Y, function(l, ok) group_sum(l$x, l)) / career, 0)
    # (numbers even when no record has a year: ifelse() gives the type of
    # its test where every test is missing)
    storage.mode(res$cites_per_year) <- "double"
  }
  for (k in c(1, 2, 5, 10, 20)) {
    nm <- paste0("acc", k)
    if (has(nm)) res[[nm]] <- aligned(Y, function(l, ok) batch_acc(l, age[ok], k))
  }
  if (has("hi")) res$hi <- aligned(A, function(l, ok) batch_hi(l, authors[ok]))
  if (has("hi_norm")) res$hi_norm <- aligned(A, function(l, ok) batch_hi_norm(l, authors[ok]))
  if (has("hm")) res$hm <- aligned(A, function(l, ok) batch_hm(l, authors[ok]))
  if (has("cites_per_author"))
    res$cites_per_author <- aligned(A, function(l, ok) group_sum(l$x / authors[ok], l))
  if (has("papers_per_author"))
    res$papers_per_author <- aligned(A, function(l, ok) group_sum(1 / authors[ok], l))
  if (has("authors_per_paper"))
    res$authors_per_paper <- aligned(A, function(l, ok) {
      ifelse(l$sizes > 0, group_sum(authors[ok], l, TRUE) / l$sizes, 0)
    })
  if (has("awcr_pa", "aw_pa")) {
    pa <- aligned(YA, function(l, ok) batch_awcr(l, age[ok], authors[ok]))
    if (has("awcr_pa")) res$awcr_pa <- pa
    if (has("aw_pa")) res$aw_pa <- sqrt(pa)
  }
  if (has("hi_annual"))
    res$hi_annual <- aligned(YA, function(l, ok) {
      career <- batch_career(l, age[ok])
      ifelse(career > 0, batch_hi_norm(l, authors[ok]) / career, 0)
    })
  structure(res[want], names = want, class = "data.frame",
            row.names = .set_row_names(lay$m))
}
