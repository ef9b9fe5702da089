# Builds data/citations.rda: a synthetic citation record of 300 authors.
# Each author's number of items is 1 + Poisson(25); each item's citation count
# is a Pareto type II draw (shape and scale vary by author), rounded down;
# years span 1995-2024 and each item has 1 to 8 authors.
# Run from the package root: Rscript data-raw/citations.R
set.seed(20261220)
n_authors <- 300L
items <- 1L + rpois(n_authors, 25)
shape <- runif(n_authors, 1.2, 3)
scale <- runif(n_authors, 2, 30)
start <- sample(1995:2018, n_authors, replace = TRUE)
author <- rep(sprintf("A%03d", seq_len(n_authors)), items)
k <- rep(shape, items)
s <- rep(scale, items)
# inverse transform: F^{-1}(u) = s * ((1 - u)^(-1/k) - 1)
cites <- floor(s * ((1 - runif(length(author)))^(-1 / k) - 1))
year <- pmin(2024L, rep(start, items) +
               as.integer(unlist(lapply(items, function(m) sort(sample(0:12, m, TRUE))))))
coauthors <- 1L + rbinom(length(author), 7, 0.3)
citations <- data.frame(author = author, year = year,
                        coauthors = coauthors,
                        citations = as.integer(cites),
                        stringsAsFactors = FALSE)
save(citations, file = "data/citations.rda", compress = "xz")
