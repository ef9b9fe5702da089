# Reads the DOMs dumped by screenshot.sh and fails when a page shows a
# formula as raw TeX: a $$ or \( \) \[ \] delimiter left in the text, or a
# formula KaTeX could not typeset.  Usage: Rscript check-math.R DIR
dir <- commandArgs(trailingOnly = TRUE)[1L]
pages <- list.files(dir, pattern = "[.]html$", full.names = TRUE)
if (!length(pages)) stop("no pages in ", dir)
typeset <- 0L
bad <- character()
for (page in pages) {
  html <- paste(readLines(page, warn = FALSE, encoding = "UTF-8"), collapse = "\n")
  body <- sub("(?s)^.*?<body[^>]*>", "", html, perl = TRUE)
  # the MathML copy of each formula keeps its TeX source; the reader sees
  # the typeset form
  body <- gsub("(?s)<span class=\"katex-mathml\">.*?</math></span>", "", body, perl = TRUE)
  # code and scripts are not mathematics
  body <- gsub("(?s)<(script|pre|code)\\b.*?</\\1>", "", body, perl = TRUE)
  text <- gsub("<[^>]*>", "", body)
  n <- lengths(regmatches(html, gregexpr("class=\"katex\"", html, fixed = TRUE)))
  typeset <- typeset + n
  raw <- grepl("$$", text, fixed = TRUE) || grepl("\\\\[([]|\\\\[])]", text)
  failed <- grepl("katex-error", html, fixed = TRUE)
  if (raw || failed)
    bad <- c(bad, sprintf("%s: %s", basename(page),
                          if (failed) "a formula KaTeX could not typeset" else "raw TeX in the text"))
}
if (length(bad)) {
  cat(bad, sep = "\n")
  stop(length(bad), " of ", length(pages), " pages show raw mathematics")
}
cat(sprintf("%d pages checked: %d formulas typeset, no raw TeX left\n", length(pages), typeset))
