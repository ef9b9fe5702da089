# Affiliations: the addresses of Web of Science and the institutions and
# countries they name.

# The addresses of Web of Science (C1) without their bracketed lists of
# authors, as elements joined by "; ".
wos_addresses <- function(d) {
  if (!("C1" %in% names(d))) return(d)
  v <- d$C1
  # "[A; B] Univ X, City, Country; [C] Univ Y, ..." to "Univ X, ...; Univ Y, ...":
  # the bracketed lists go, and so does a full stop at the end of an
  # address.  One pass does both: a stop ends an address when only white
  # space and bracketed lists (which go too) stand between it and the ";"
  # or the end.
  v <- bytes_gsub("\\[[^]]*\\]\\s*|\\.\\s*(?=(?:\\[[^]]*\\]\\s*)*(?:;|$))", "", v)
  d$C1 <- v
  d
}

institution_words <- paste0("univ|inst|hosp|coll|cent(er|re)|sch|acad|lab|company|",
                            "corp|inc\\b|ltd|gmbh|minist|council|found|observ|museum|clin")

# AU_UN and AU_CO from the addresses in C1: the institution (the part
# that names one, else the first) and the country (the last part) of each.
# `proven`: the reader proved C1 in normal form as it stands (normal_rows()).
address_fields <- function(d, proven = FALSE) {
  if (!("C1" %in% names(d)) || all(is.na(d$C1))) return(d)
  # an address recurs in many items: each distinct one is parsed once
  # (and the cells, long, are cut one by one, unless the reader proved the
  # column in normal form)
  el <- if (proven) normal_field_elements(d$C1) else
    split_field(d$C1, ";", "C1", value = FALSE, alone = TRUE)
  parts <- address_parts(el$levels)
  cols <- list(AU_UN = parts$inst, AU_CO = parts$country)
  cols <- cols[!(names(cols) %in% names(d))]
  # the items with an element that the cleaning would change
  # (the items of the elements are in increasing order)
  unproven <- lapply(cols, function(v) {
    bad <- !normal_each(v)
    if (any(bad)) unique(el$item[bad[el$code]]) else integer(0)
  })
  cols <- join_codes(cols, el$code, el$item, nrow(d))
  for (k in names(cols)) {
    d[[k]] <- cols[[k]]
    d <- mark_normal_rows(d, k, unproven[[k]])
  }
  d
}

# split_field(v, ";", value = FALSE) of a column in normal form (see
# normal_rows()): every element is trimmed, valid UTF-8, neither empty nor
# a placeholder, and every ";" is followed by one space, so the elements
# are what stands between the separators "; ", cut from the cells joined
# by one.
normal_field_elements <- function(v) {
  has <- which(!is.na(v))
  w <- v[has]
  lens <- stringi::stri_count_fixed(w, "; ") + 1L
  el <- stringi::stri_split_fixed(stringi::stri_flatten(w, "; "), "; ")[[1L]]
  w <- NULL
  levels <- sort(el[!duplicated(el)], method = "radix")
  list(item = rep.int(has, lens), code = data.table::chmatch(el, levels), levels = levels,
       n = length(v))
}

# join_elements() of several fields whose elements stand at the same
# places: `values` holds one vector per field of the values of the codes
# (none missing), `code` and `item` are the elements (items increasing).
# The items are grouped once, for all fields, by their number of elements;
# the items of k elements (k up to `wide`) are joined by one vectorised
# call over their k columns of values, and only those whose sequence of
# values is new in their group: the sequences are told apart as integers,
# the first j + 1 values of an item by the group of its first j and the
# next value (a country list repeats a few values over many items).  The
# rare items of more elements are joined as join_elements() joins them.
join_codes <- function(values, code, item, n, sep = ";", wide = 16L) {
  m <- length(item)
  if (!m || is.unsorted(item) || anyNA(unlist(values, use.names = FALSE)))
    return(lapply(values, function(v) join_elements(v[code], item, n, sep)))
  tab <- tabulate(item, n)
  has <- which(tab > 0L)
  len <- tab[has]
  start <- cumsum(len) - len + 1L
  # the items of each number of elements: `start` of their first element
  # and their rows, by groups of one length
  count <- tabulate(pmin(len, wide + 1L), wide + 1L)
  by <- order(len, method = "radix")
  ends <- cumsum(count)
  groups <- lapply(which(count[seq_len(wide)] > 0L), function(k) {
    at <- by[seq.int(ends[k] - count[k] + 1L, length.out = count[k])]
    list(k = k, start = start[at], rows = has[at])
  })
  long <- if (count[wide + 1L]) {
    keep <- which(tab[item] > wide)
    list(rows = has[len > wide], keep = keep,
         last = c(item[keep][-1L] != item[keep][-length(keep)], TRUE))
  }
  glue <- paste0(sep, " ")
  lapply(values, function(v) {
    u <- unique(v)
    vc <- data.table::chmatch(v, u)
    size <- length(u)
    out <- rep(NA_character_, n)
    for (g in groups) {
      s <- g$start
      if (g$k == 1L) {
        out[g$rows] <- v[code[s]]
        next
      }
      # the group of each item's sequence of values: the place of the first
      # item of the group with the same sequence, found value by value
      # while sequences repeat (once half the beginnings of sequences are
      # distinct, their continuations mostly are too)
      first <- seq_along(s)
      if (as.double(size) * length(s) < .Machine$integer.max) {
        seq_of <- vc[code[s]]
        for (j in seq_len(g$k - 1L)) {
          key <- (seq_of - 1L) * size + vc[code[s + j]]
          seq_of <- match(key, key)
          if (j == 1L && sum(seq_of == first) > length(s) / 2) break
        }
        if (j == g$k - 1L) first <- which(seq_of == first)
      }
      pieces <- lapply(seq_len(g$k) - 1L, function(j) v[code[s[first] + j]])
      joined <- do.call(stringi::stri_join, c(pieces, list(sep = glue)))
      if (length(first) < length(s)) {
        at <- integer(length(s))
        at[first] <- seq_along(first)
        joined <- joined[at[seq_of]]
      }
      out[g$rows] <- joined
    }
    if (!is.null(long)) out[long$rows] <- join_runs(v[code[long$keep]], long$last, glue)
    out
  })
}

# The institution and the country of each address, in capitals.
address_parts <- function(addr) {
  parts <- stringi::stri_split_fixed(addr, ",")
  len <- lengths(parts)
  raw <- unlist(parts, use.names = FALSE)
  last <- cumsum(len)
  first <- last - len + 1L
  # the first part that names an institution, else the first part: the
  # part that holds the first match in the whole address, found from where
  # the parts begin in the addresses laid end to end
  at <- first
  hit <- stringi::stri_locate_first_regex(addr, institution_words,
                                          case_insensitive = TRUE)[, 1L]
  found <- which(!is.na(hit))
  if (length(found)) {
    base <- cumsum(stringi::stri_length(addr) + 1L) - stringi::stri_length(addr) - 1L
    begins <- cumsum(stringi::stri_length(raw) + 1L) - stringi::stri_length(raw)
    at[found] <- findInterval(base[found] + hit[found], begins)
  }
  inst <- stringi::stri_trim_both(raw[at])
  part <- stringi::stri_trim_both(raw[last])
  country <- sub("\\.$", "", part)
  # "CA 94305 USA", "Peoples R China": US addresses end in a state and zip code
  country[grepl("\\bUSA$", country)] <- "USA"
  list(inst = toupper(inst), country = toupper(country))
}
