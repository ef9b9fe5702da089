# Units by identifier: the columns of author ids that the exports carry,
# and the name the export gives most often for each id, put beside it in
# the tables of impact().

# The name field that goes with a field of identifiers, by field key.
id_name_fields <- list(auid = c("AF", "AU", "author"), authorsid = c("Authors"))

# Splits the elements "Name (id)" of Scopus's "Author full names" into
# names and ids.  Returns list(name, id), each a vector of the elements.
split_named_ids <- function(el) {
  m <- regmatches(el, regexec("^(.*\\S)\\s*\\(([^()]+)\\)$", el))
  ok <- lengths(m) == 3L
  name <- el
  id <- rep(NA_character_, length(el))
  name[ok] <- vapply(m[ok], `[`, "", 2L)
  id[ok] <- vapply(m[ok], `[`, "", 3L)
  list(name = name, id = id)
}

# Author-level fields rebuilt from the elements of each item, joined by
# `sep`: one string per item, NA where an item has none.
join_elements <- function(value, item, n, sep = ";") {
  out <- rep(NA_character_, n)
  ok <- !is.na(value)
  if (any(ok)) {
    groups <- split(value[ok], item[ok])
    out[as.integer(names(groups))] <- stringi::stri_join_list(groups, sep = paste0(sep, " "))
  }
  out
}

# A Scopus table with the columns AU_ID (the author ids) and AF (the full
# names) taken from "Author full names" ("Name (id)" elements) or, without
# it, AU_ID from "Author(s) ID".
scopus_author_ids <- function(data, sep = ";", call = parent.frame()) {
  keys <- field_key(names(data))
  full <- which(keys == "authorfullnames")[1L]
  ids <- which(keys == "authorsid")[1L]
  n <- nrow(data)
  if (!is.na(full)) {
    el <- split_field(data[[full]], sep %||% ";", "Author full names")
    parts <- split_named_ids(el$value)
    data$AU_ID <- join_places(parts$id, el$item, el$pos, n, sep %||% ";")
    if (!("AF" %in% names(data))) data$AF <- join_places(parts$name, el$item, el$pos, n, sep %||% ";")
  } else if (!is.na(ids)) {
    el <- split_field(data[[ids]], sep %||% ";", "AU_ID")
    data$AU_ID <- join_places(el$value, el$item, el$pos, n, sep %||% ";")
  } else {
    stop_arg("by = \"AU_ID\" needs a column of author identifiers: the table has none of ",
             "\"AU_ID\", \"Author full names\" and \"Author(s) ID\"; read the export with ",
             "read_works() or name the identifiers with by", call = call)
  }
  data
}

# The most frequent name of each id: `id` and `name` are paired elements;
# ties go to the name first in sort order.  Returns a named vector.
most_frequent_name <- function(id, name) {
  ok <- !is.na(id) & !is.na(name)
  id <- id[ok]
  name <- name[ok]
  n <- length(id)
  if (!n) return(character(0))
  o <- order(id, name, method = "radix")
  id <- id[o]
  name <- name[o]
  new <- c(TRUE, id[-1L] != id[-n] | name[-1L] != name[-n])
  count <- tabulate(cumsum(new))
  gid <- id[new]
  gname <- name[new]
  o <- order(gid, -count, gname, method = "radix")
  first <- o[!duplicated(gid[o])]
  stats::setNames(gname[first], gid[first])
}

# The table `res` of impact() with, beside each unit column of identifiers,
# the name that the export gives most often for the id (column "name").
add_unit_names <- function(res, by, data, sep, elements) {
  for (b in by) {
    fields <- id_name_fields[[field_key(b)]]
    if (is.null(fields)) next
    nf <- intersect(fields, names(data))[1L]
    if (is.na(nf) || !(b %in% names(res))) next
    ids <- elements(b)
    nms <- elements(nf)
    if (!is.null(ids$single) || !is.null(nms$single)) next
    # the elements at the same place of the same item name the same author
    m <- match(paste(ids$item, ids$pos), paste(nms$item, nms$pos))
    best <- most_frequent_name(ids$value, nms$value[m])
    at <- match(b, names(res))
    nm <- unname(best[as.character(res[[b]])])
    res <- cbind(res[seq_len(at)], name = nm, res[-seq_len(at)])
  }
  res
}
