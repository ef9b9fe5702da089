# Units by identifier: the columns of author ids that the exports carry,
# and the name the export gives most often for each id, put beside it in
# the tables of impact().

# The name field that goes with a field of identifiers, by field key.
id_name_fields <- list(auid = c("AF", "AU", "author"), authorsid = c("Authors"))

# Splits the elements "Name (id)" of Scopus's "Author full names" into
# names and ids.  Returns list(name, id), each a vector of the elements.
# Each distinct element is matched once (an author recurs in many items).
split_named_ids <- function(el) {
  u <- unique(el)
  m <- stringi::stri_match_first_regex(u, "^(.*\\S)\\s*\\(([^()]+)\\)$")
  ok <- !is.na(m[, 1L])
  name <- u
  name[ok] <- m[ok, 2L]
  at <- match(el, u)
  list(name = name[at], id = m[at, 3L])
}

# The usual form of a cleaned cell of "Author full names": elements
# "Name (id)" joined by "; ", each with a name that ends in no space and an
# id in the last parentheses.  Such a cell has no empty element, none to
# trim and no placeholder, so that split_field() would cut it at each "; "
# and split_named_ids() would take each element's name and id as the two
# patterns below do, in one pass over the cell: `named_id_tail` (with its
# space) is the id of an element, `named_id_whole` a whole element (from
# the start of the cell or after a separator, up to its last parenthesis)
# with the id as its group.
named_ids_in_form <- function(v) {
  el <- "[^;]*[^ ;] ?\\([^();]+\\)"
  grepl(paste0("^", el, "(?:; ", el, ")*$"), v, perl = TRUE, useBytes = TRUE)
}
named_id_tail <- " ?\\([^();]+\\)(?=; |$)"
named_id_whole <- "(?:^|; )\\K[^;]*\\(([^();]+)\\)(?=; |$)"

# The same on cleaned cells joined as framed() joins them (`text`; `cells`
# the places of the cells that are not missing): list(AF, AU_ID) of those
# cells, or NULL unless every cell is in the usual form.  Two replacements
# over the whole text cost far less than two per cell, and the tests of
# the form are counts and searches of the text that begin with a fixed
# byte.  A cell of the usual form is cut at each ";" (each followed by a
# space) into elements that each end in "(id)", with an id of at least
# one byte and a name before it: an element of "(id)" alone has none (one
# of " (id)" would hold a space at the start of a cell or two in a row,
# which cleaned cells do not).  The patterns are those above with the
# frame for the ends of a cell and no class reaching over one.  (A cell
# that holds the frame itself would shift the cells: such a text is left
# to the tests of each cell.)
#
# That every element ends in "(id)" is read from counts: each separator
# and each frame but the first stands after a ")", so every element ends
# in one; the replacement that keeps the ids replaces each element that
# ends in "(id)" (the "[^;\001]*" before it cannot fail) by its id, which
# holds no parenthesis, and leaves any other element whole, with its ")".
# So its result holds no parenthesis exactly when every element is one of
# the usual form.
named_ids_joined <- function(text, cells) {
  count <- function(s, x = text) stringi::stri_count_fixed(x, s)
  k <- length(cells)
  if (!k || count("\001") != k + 1L) return(NULL)
  seps <- count("; ")
  if (count(";") != seps || count("); ") != seps || count(")\001") != k) return(NULL)
  if ((count("; (") || count("\001(")) &&
      grepl("(?:; |\001)\\([^();\001]+\\)(?=; |\001)", text, perl = TRUE, useBytes = TRUE))
    return(NULL)
  # with one "(" and one ")" in each element and no "()", an element is
  # name "(" id ")" with neither holding a parenthesis: then the ids are the
  # text after each element's "(" with the ")" before each separator and
  # frame dropped, the names the text with each "(id)" and the one space
  # before it dropped (the text holds no " ; " and no " \001" of its own,
  # as every separator and frame stands after a ")"), by searches that
  # begin with a fixed byte, which the engine skips ahead to
  one <- count("(") == seps + k && count(")") == seps + k && !count("()")
  ids <- if (one) {
    stringi::stri_replace_all_fixed(
      gsub("(\001|; )[^(;\001]*\\(", "\\1", text, perl = TRUE, useBytes = TRUE),
      c(")\001", "); "), c("\001", "; "), vectorize_all = FALSE)
  } else {
    gsub("(?:\001|; )\\K[^;\001]*\\(([^();\001]+)\\)(?=; |\001)", "\\1", text,
         perl = TRUE, useBytes = TRUE)
  }
  if (any(stringi::stri_detect_fixed(ids, c("(", ")")))) return(NULL)
  # the replacements read bytes (the text is valid UTF-8, and the patterns
  # cut it only beside ASCII bytes), so their results are UTF-8 again: the
  # split takes them so, as text of the session's encoding where that is
  # UTF-8 (marking them would copy them)
  utf8 <- isTRUE(l10n_info()[["UTF-8"]])
  cut <- function(x) {
    if (!utf8) Encoding(x) <- "UTF-8"
    x <- stringi::stri_split_fixed(x, "\001")[[1L]]
    x[-c(1L, length(x))]
  }
  names <- if (one) {
    stringi::stri_replace_all_fixed(gsub("\\([^)]*\\)", "", text, perl = TRUE, useBytes = TRUE),
                                    c(" \001", " ; "), c("\001", "; "), vectorize_all = FALSE)
  } else {
    gsub(" ?\\([^();\001]+\\)(?=; |\001)", "", text, perl = TRUE, useBytes = TRUE)
  }
  list(AF = cut(names), AU_ID = cut(ids))
}

# Whether the names and the ids taken from cells all in the usual form are
# in normal form (see normal_elements()), from `text`, the cells joined as
# framed() joins them: c(AF, AU_ID).  The usual form leaves a name or an id
# no empty one, none with a ";" and, the cells being clean, no white space
# but single spaces inside and none at a name's ends; what remains to see
# is a bracket, an id with a space at either end, and a name or an id that
# is a placeholder (a find may be a name that only begins with one: then
# no proof).  The marks are those of `af` and `au_id` themselves (known to
# be so without `marks`, for strings that stringi made).
named_ids_normal <- function(text, af, au_id, marks = TRUE) {
  found <- function(pattern) grepl(pattern, text, perl = TRUE, useBytes = TRUE)
  utf8 <- function(x)
    !marks || all(stringi::stri_enc_mark(x[!is.na(x)]) %in% c("ASCII", "UTF-8"))
  clean <- !stringi::stri_detect_fixed(text, "[")
  name <- clean && !found(paste0("\001", placeholder_words, " ?\\(")) &&
    !found(paste0("; ", placeholder_words, " ?\\(")) && utf8(af)
  id <- clean && !any(stringi::stri_detect_fixed(text, c("( ", " )"))) &&
    !found(paste0("\\(", placeholder_words, "\\)(?=; |\001)")) && utf8(au_id)
  c(AF = name, AU_ID = id)
}

# Author-level fields rebuilt from the elements of each item, joined by
# `sep`: one string per item, NA where an item has none.  The elements of
# an item keep their order.
join_elements <- function(value, item, n, sep = ";") {
  out <- rep(NA_character_, n)
  ok <- !is.na(value)
  if (!all(ok)) {
    value <- value[ok]
    item <- item[ok]
  }
  m <- length(item)
  if (!m) return(out)
  if (is.unsorted(item)) {
    o <- order(item, method = "radix")
    value <- value[o]
    item <- item[o]
  }
  last <- c(item[-1L] != item[-m], TRUE)
  first <- c(TRUE, last[-m])
  one <- first & last
  out[item[one]] <- value[one]
  if (!all(one)) {
    more <- !one
    out[item[last & more]] <- join_runs(value[more], last[more], paste0(sep, " "))
  }
  out
}

# The strings of consecutive runs joined by `sep` (one separator, or one
# per element, the same within a run): `last` marks the last element of
# each run.  One string is built and cut at a mark that no value holds.
join_runs <- function(value, last, sep) {
  k <- length(value)
  if (!k) return(character(0))
  glue <- rep_len(sep, k)
  for (mark in c("\u001f", "\u001e", "\u001d", "\u001c")) {
    if (any(stringi::stri_detect_fixed(value, mark))) next
    glue[last] <- mark
    runs <- stringi::stri_split_fixed(stringi::stri_join(value, glue, collapse = ""), mark)[[1L]]
    return(runs[-length(runs)])
  }
  # every mark occurs: the runs as lists, one call per separator
  run <- cumsum(c(TRUE, last[-k]))
  runs <- character(run[k])
  for (s in unique(glue)) {
    i <- glue == s
    f <- factor(run[i])
    runs[as.integer(levels(f))] <- stringi::stri_join_list(split.default(value[i], f), sep = s)
  }
  runs
}

# A Scopus table with the columns AU_ID (the author ids) and AF (the full
# names) taken from "Author full names" ("Name (id)" elements) or, without
# it, AU_ID from "Author(s) ID"; a Web of Science table with AU_ID from its
# researcher ids (RI, OI) matched to the authors.
scopus_author_ids <- function(data, sep = ";", call = parent.frame()) {
  keys <- field_key(names(data))
  full <- which(keys == "authorfullnames")[1L]
  ids <- which(keys == "authorsid")[1L]
  n <- nrow(data)
  if (!is.na(full)) {
    got <- full_name_ids(data, full, ids, sep %||% ";")
    data$AU_ID <- got$AU_ID
    if (!("AF" %in% names(data))) data$AF <- got$AF
  } else if (!is.na(ids)) {
    el <- split_field(data[[ids]], sep %||% ";", "AU_ID")
    data$AU_ID <- join_places(el$value, el$item, el$pos, n, sep %||% ";")
  } else if (any(c("RI", "OI") %in% names(data))) {
    data <- wos_author_ids(data, sep %||% ";")
  }
  if (!("AU_ID" %in% names(data))) {
    stop_arg("by = \"AU_ID\" needs a column of author identifiers: the table has none of ",
             "\"AU_ID\", \"Author full names\", \"Author(s) ID\" and matching \"RI\" or ",
             "\"OI\"; read the export with read_works() or name the identifiers with by",
             call = call)
  }
  data
}

# AF and AU_ID from the column `full` of "Author full names" of `data`
# ("Name (id)" elements): the cells in the usual form at once (see
# named_ids_in_form(); the proof of normal form in named_ids_normal()), the
# others element by element, where a name
# without its id takes the id at its place in the column `ids` ("Author(s)
# ID"), if there is one.  Returns list(AF, AU_ID, cleaned, normal): the
# columns, the cleaned cells of `full`, and which of the three (AF, AU_ID,
# and `full` as `cleaned`) are in the form that normalise_works() gives
# (see normal_elements()): when every cell is in the usual form, with
# elements in normal form, and cleaning replaced no bytes.
full_name_ids <- function(data, full, ids, sep = ";") {
  n <- nrow(data)
  notes <- new_notes()
  joined <- new.env(parent = emptyenv())
  v <- clean_text(data[[full]], "Author full names", notes, joined)
  af <- au_id <- rep(NA_character_, n)
  normal <- c(AF = FALSE, AU_ID = FALSE, full = FALSE)
  usual <- is.character(v) && identical(sep, ";")
  # (joined as the cleaning joined it, or anew for a column of many cells)
  text <- if (usual) joined$text %||% if (n >= 1000L) framed(v)
  cells <- if (!is.null(text)) which(!is.na(v))
  got <- if (!is.null(text)) named_ids_joined(text, cells)
  if (!is.null(got)) {
    form <- !is.na(v)
    af[cells] <- got$AF
    au_id[cells] <- got$AU_ID
  } else {
    # the cells in the usual form at once, the others element by element
    form <- if (usual) named_ids_in_form(v) else rep(FALSE, n)
    if (any(form)) {
      af[form] <- gsub(named_id_tail, "", v[form], perl = TRUE)
      au_id[form] <- gsub(named_id_whole, "\\1", v[form], perl = TRUE)
    }
  }
  rest <- which(!form)
  if (usual && !any(!form & !is.na(v))) {
    normal[["full"]] <- !length(ls(notes))
    if (!is.null(text))
      normal[c("AF", "AU_ID")] <- named_ids_normal(text, af, au_id, marks = is.null(got))
  }
  if (length(rest)) {
    el <- split_field(v[rest], sep, "Author full names")
    parts <- split_named_ids(el$value)
    if (!is.na(ids) && anyNA(parts$id)) {
      # a name without its id takes the id at its place in "Author(s) ID"
      alt <- split_field(data[[ids]][rest], sep, "AU_ID")
      miss <- which(is.na(parts$id))
      span <- max(c(el$pos, alt$pos)) + 1
      at <- match(el$item[miss] * span + el$pos[miss], alt$item * span + alt$pos)
      parts$id[miss] <- alt$value[at]
    }
    au_id[rest] <- join_places(parts$id, el$item, el$pos, length(rest), sep)
    af[rest] <- join_places(parts$name, el$item, el$pos, length(rest), sep)
  }
  list(AF = af, AU_ID = au_id, cleaned = v, normal = normal)
}

# The most frequent name of each id: `id` and `name` are paired elements;
# ties go to the longest name (the fullest form: "Lote, Wynvos" rather than
# "Lote, W."), then to the first in sort order.  Returns a named vector.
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
  o <- order(gid, -count, -nchar(gname), gname, method = "radix")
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
