#' A synthetic citation record of 300 authors
#'
#' Citation counts of the items of 300 fictitious authors, drawn from Pareto
#' type II laws whose shape and scale vary from author to author, as produced
#' by the script `data-raw/citations.R` in the package sources.
#'
#' @format A data frame with one row per item and the columns
#' \describe{
#'   \item{author}{the author's identifier, `"A001"` to `"A300"`;}
#'   \item{year}{the year of publication;}
#'   \item{coauthors}{the number of authors of the item;}
#'   \item{citations}{the number of citations the item received.}
#' }
#' @source Synthetic; see `data-raw/citations.R`.
#' @examples
#' head(citations)
#' head(impact(citations$citations, by = citations$author))
"citations"

#' A synthetic bibliographic export of 400 items
#'
#' A small bibliographic table with one row per item, in the tags of a
#' works table (as [read_works()] gives them: `AU`, `TC`, `PY`, ...): authors, affiliations
#' and countries are multi-valued fields separated by `";"`. The names of
#' people, journals, institutions and countries are invented, drawn from
#' random syllables, and belong to no one. The same items, in the shape of a
#' Scopus CSV export, are in the file
#' `system.file("extdata", "scopus_sample.csv", package = "ZARVO")`
#' (columns `Authors`, `Title`, `Year`, `Source title`, `Cited by`,
#' `Affiliations`, `Document Type`). Both are written by the script
#' `data-raw/biblio.R` in the package sources.
#'
#' @format A data frame with 400 rows and the columns
#' \describe{
#'   \item{AU}{the authors, `"SURNAME I"` separated by `";"`;}
#'   \item{TI}{the title;}
#'   \item{SO}{the source (journal);}
#'   \item{PY}{the year of publication;}
#'   \item{TC}{the number of citations;}
#'   \item{AU_UN}{the authors' affiliations, separated by `";"`;}
#'   \item{AU_CO}{the affiliations' countries, separated by `";"`;}
#'   \item{DT}{the document type.}
#' }
#' @source Synthetic; see `data-raw/biblio.R`.
#' @examples
#' head(impact(biblio, indices = c("items", "citations", "h", "g", "m_quotient"), now = 2025))
#' impact(biblio, by = "AU_CO", counting = "fractional",
#'        indices = c("items", "citations", "h"), now = 2025)
#' scopus <- read.csv(system.file("extdata", "scopus_sample.csv", package = "ZARVO"))
#' head(impact(scopus, by = "Source.title", indices = c("items", "h"), now = 2025))
"biblio"
