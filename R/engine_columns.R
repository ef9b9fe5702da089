# The columns of the table of impact(): their families and the choice
# made by `indices`.

# The columns of impact() by family, in the order of the table.
impact_families <- list(
  counts = c("items", "citations", "cites_per_paper"),
  step = c("h", "g"),
  geometric = c("rp", "rinf", "lp_a", "lp_b", "linf_a", "linf_b"),
  established = c("e", "hg", "a", "r", "h2", "i10", "w", "maxprod", "real_h",
                  "rational_h", "tapered_h", "hirsch_a"),
  years = c("m_quotient", "hc", "awcr", "aw", "citation_years", "cites_per_year",
            "acc1", "acc2", "acc5", "acc10", "acc20"),
  authors = c("hi", "hi_norm", "hm", "cites_per_author", "papers_per_author",
              "authors_per_paper"),
  years_authors = c("awcr_pa", "aw_pa", "hi_annual")
)

impact_aliases <- list(lp = c("lp_a", "lp_b"), linf = c("linf_a", "linf_b"))

# The columns asked for by `indices` (names of columns, families or the
# aliases "lp" and "linf"), in the order of the table; NULL asks for every
# column that the given inputs allow.
resolve_indices <- function(indices, has_years, has_authors, call = parent.frame()) {
  fam <- impact_families
  all <- unlist(fam, use.names = FALSE)
  avail <- c(fam$counts, fam$step, fam$geometric, fam$established,
             if (has_years) fam$years, if (has_authors) fam$authors,
             if (has_years && has_authors) fam$years_authors)
  if (is.null(indices)) return(avail)
  if (!is.character(indices) || !length(indices) || anyNA(indices))
    stop_arg("indices must be NULL or a character vector of column or family names", call = call)
  known <- c(fam, impact_aliases)
  unknown <- setdiff(indices, c(all, names(known)))
  if (length(unknown))
    stop_arg("indices must name columns or families of impact(); unknown: ",
             quoted(unknown), ". Families: ",
             paste(names(fam), collapse = ", "), call = call)
  wanted <- unique(unlist(lapply(indices, function(i) if (i %in% names(known)) known[[i]] else i)))
  lacking <- setdiff(wanted, avail)
  if (length(lacking)) {
    needs <- c(if (any(lacking %in% c(fam$years, fam$years_authors)) && !has_years) "years",
               if (any(lacking %in% c(fam$authors, fam$years_authors)) && !has_authors) "authors")
    stop_arg("indices ", quoted(lacking), " need ",
             paste(needs, collapse = " and "), ": give them to impact()", call = call)
  }
  all[all %in% wanted]
}
