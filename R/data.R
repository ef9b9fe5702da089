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
