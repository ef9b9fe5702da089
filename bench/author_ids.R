# The cost of matching Web of Science researcher ids to authors: made-up
# exports of N works (scripts/make-exports.R) in plain text, tab-delimited
# text and BibTeX, with RI and OI added for the drawn authors (ORCID iDs for
# the 40 % who have one, ResearcherIDs for every third author).  For each
# format: read_works() with the ids, the matching alone (wos_author_ids() on
# the table as parsed), and read_works() of the same export without ids.
# Medians of three runs.
# Usage: Rscript bench/author_ids.R OUTDIR [N]
source("bench/setup.R")
source("scripts/make-exports.R")
n <- if (length(args) >= 2L) as.numeric(args[2]) else 1e5
dir <- file.path(outdir, sprintf("author-ids-%g", n))
formats <- c("wos_plain", "wos_tab", "wos_bib")
files <- if (all(file.exists(file.path(dir, c("wos_export.txt", "wos_export_tab.txt",
                                               "wos_export.bib")))))
  c(wos_plain = file.path(dir, "wos_export.txt"), wos_tab = file.path(dir, "wos_export_tab.txt"),
    wos_bib = file.path(dir, "wos_export.bib")) else write_exports(dir, n, seed = 24, formats = formats)

# the ids of each work's authors, as Web of Science lists them
w <- draw_works(n, seed = 24)
a <- w$authors
j_all <- seq_len(nrow(a))
rid <- ifelse(j_all %% 3L == 0L, sprintf("%s-%04d-2010", LETTERS[1L + j_all %/% 10000L],
                                         j_all %% 10000L), NA)
entries <- function(ids, sep) vapply(w$who, function(j) {
  ok <- !is.na(ids[j])
  if (!any(ok)) return(NA_character_)
  paste0(a$surname[j][ok], ", ", a$given[j][ok], "/", ids[j][ok], collapse = sep)
}, "")
ri <- entries(rid, "; ")
oi <- entries(a$orcid, "; ")
ri[w$anonymous] <- oi[w$anonymous] <- NA

with_ids <- files
lines <- readLines(files[["wos_plain"]], encoding = "UTF-8")
ut <- which(startsWith(lines, "UT "))
lines[ut] <- paste0(ifelse(is.na(ri), "", paste0("RI ", ri, "\n")),
                    ifelse(is.na(oi), "", paste0("OI ", oi, "\n")), lines[ut])
with_ids[["wos_plain"]] <- file.path(dir, "wos_ids.txt")
writeLines(lines, with_ids[["wos_plain"]], useBytes = TRUE)

txt <- ZARVO:::decode_export(files[["wos_tab"]])$text
lines <- strsplit(txt, "\r\n", fixed = TRUE)[[1]]
lines <- paste0(lines, c("RI\tOI\t", paste0(ifelse(is.na(ri), "", ri), "\t",
                                           ifelse(is.na(oi), "", oi), "\t")))
with_ids[["wos_tab"]] <- file.path(dir, "wos_ids_tab.txt")
writeBin(charToRaw(enc2utf8(paste0(paste(lines, collapse = "\r\n"), "\r\n"))), with_ids[["wos_tab"]])

lines <- readLines(files[["wos_bib"]], encoding = "UTF-8")
ut <- which(startsWith(lines, "Unique-ID = {"))
# BibTeX puts one entry on a line
bib <- function(x) gsub("; ", "\n   ", x, fixed = TRUE)
lines[ut] <- paste0(ifelse(is.na(ri), "", paste0("ResearcherID-Numbers = {", bib(ri), "},\n")),
                    ifelse(is.na(oi), "", paste0("ORCID-Numbers = {", bib(oi), "},\n")), lines[ut])
with_ids[["wos_bib"]] <- file.path(dir, "wos_ids.bib")
writeLines(lines, with_ids[["wos_bib"]], useBytes = TRUE)

# read_works() of each export in fresh processes, alternating between the
# previous landed release (bench/BASELINE) and this checkout, and the
# matching alone (wos_author_ids() on the table as parsed) in this process
baseline <- Sys.getenv("ZARVO_BASELINE", trimws(readLines("bench/BASELINE", n = 1L)))
base_lib <- file.path(outdir, paste0("lib-", baseline))
install_commit(baseline, base_lib)
new_lib <- .libPaths()[1]
rounds <- as.integer(Sys.getenv("ZARVO_BENCH_ROUNDS", "3"))
load1 <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
read_code <- function(f) sprintf(paste0("suppressMessages(library(ZARVO)); t <- system.time(",
                                        "suppressMessages(read_works('%s')))[['elapsed']]; ",
                                        "cat('\\n', t)"), f)
side_by_side <- function(f) {
  t_base <- t_new <- load <- double(rounds)
  for (i in seq_len(rounds)) {
    load[i] <- load1()
    t_base[i] <- in_process(base_lib, read_code(f))
    t_new[i] <- in_process(new_lib, read_code(f))
  }
  c(baseline_s = stats::median(t_base), this_s = stats::median(t_new), load = mean(load))
}
parse <- list(wos_plain = function(f) ZARVO:::read_wos_plain(ZARVO:::decode_export(f)$text),
              wos_tab = function(f) ZARVO:::read_csv_export(ZARVO:::decode_export(f), "\t",
                                                            character(0)),
              wos_bib = function(f) ZARVO:::read_bibtex(ZARVO:::decode_export(f)$text, "wos"))
which_formats <- strsplit(Sys.getenv("ZARVO_BENCH_FORMATS", "wos_plain,wos_tab"), ",")[[1]]
rows <- list()
for (fmt in which_formats) {
  raw <- parse[[fmt]](with_ids[[fmt]])
  M <- suppressMessages(read_works(with_ids[[fmt]]))
  ids <- unlist(strsplit(M$AU_ID[!is.na(M$AU_ID)], "; ", fixed = TRUE))
  match_s <- stats::median(vapply(seq_len(rounds), function(i)
    system.time(ZARVO:::wos_author_ids(raw))[["elapsed"]], 0))
  for (what in c("with ids", "without ids")) {
    f <- if (what == "with ids") with_ids[[fmt]] else files[[fmt]]
    t <- side_by_side(f)
    rows[[length(rows) + 1L]] <- data.frame(
      format = fmt, export = what, MB = round(file.size(f) / 1e6, 1),
      authors_with_id = if (what == "with ids") sum(nzchar(ids)) else 0,
      matching_s = if (what == "with ids") match_s else NA, baseline_s = t[["baseline_s"]],
      this_s = t[["this_s"]], ratio = round(t[["this_s"]] / t[["baseline_s"]], 2),
      load = round(t[["load"]], 1))
  }
}
tab <- do.call(rbind, rows)

# the ids read against the ids drawn, author by author (plain text)
truth <- ifelse(is.na(a$orcid), rid, a$orcid)
M <- suppressMessages(read_works(with_ids[["wos_plain"]]))
got <- strsplit(ifelse(is.na(M$AU_ID), "", M$AU_ID), "; ", fixed = TRUE)
drawn <- lapply(w$who, function(j) ifelse(is.na(truth[j]), "", truth[j]))
drawn[w$anonymous] <- list("")
k <- pmax(lengths(got), lengths(drawn))
pad <- function(v, k) c(v, rep("", k - length(v)))
g <- unlist(Map(pad, got, k))
e <- unlist(Map(pad, drawn, k))
cat(sprintf("authors %d, with an id drawn %d: read right %d, missing %d, wrong %d\n",
            length(e), sum(nzchar(e)), sum(nzchar(e) & g == e), sum(nzchar(e) & !nzchar(g)),
            sum(nzchar(g) & g != e)))
cat("baseline", baseline, "\n")
print(tab, row.names = FALSE)
saveRDS(list(author_ids = tab, baseline = baseline), file.path(outdir, "author_ids.rds"))
