# A synthetic multi-field export (inst/extdata/multifield_sample.csv): 900
# items of 60 invented authors in four fields of very different citation
# levels, 2015 to 2022, articles, reviews and proceedings papers, about one
# item in eight in two fields.  Every name is invented.
# Usage: Rscript data-raw/multifield.R
set.seed(2026)
syll <- c("dax", "wyn", "quo", "vos", "ros", "ul", "ni", "bre", "fel", "mir", "za", "ka")
name <- function() {
  s <- paste0(sample(syll, 3, TRUE), collapse = "")
  paste0(toupper(substr(s, 1, 1)), substr(s, 2, nchar(s)), " ", toupper(sample(letters, 1)), ".")
}
authors <- unique(replicate(80, name()))[1:60]
fields <- c("MATHEMATICS", "CELL BIOLOGY", "ECONOMICS", "PHYSICS, APPLIED")
# each author has a home field; citation levels differ about tenfold
home <- sample(fields, length(authors), TRUE, prob = c(3, 3, 2, 2))
scale <- c(MATHEMATICS = 2, "CELL BIOLOGY" = 20, ECONOMICS = 5, "PHYSICS, APPLIED" = 8)
n <- 900
lead <- sample(length(authors), n, TRUE, prob = rgamma(length(authors), 1.2))
co <- lapply(seq_len(n), function(i) sample(setdiff(seq_along(authors), lead[i]), rpois(1, 1.5)))
au <- vapply(seq_len(n), function(i) paste(authors[c(lead[i], co[[i]])], collapse = "; "), "")
f1 <- home[lead]
two <- runif(n) < 0.125
f2 <- ifelse(two, vapply(f1, function(f) sample(setdiff(fields, f), 1), ""), NA)
wc <- ifelse(two, paste(f1, f2, sep = "; "), f1)
py <- sample(2015:2022, n, TRUE)
dt <- sample(c("Article", "Review", "Proceedings Paper"), n, TRUE, prob = c(80, 8, 12))
# citations grow with age, reviews draw more, proceedings fewer
age <- 2025 - py
sc <- scale[f1] * ifelse(two, sqrt(scale[f2] / scale[f1]), 1) * (age / 6)^0.8 *
  c(Article = 1, Review = 3, "Proceedings Paper" = 0.4)[dt]
tc <- floor(sc * ((1 - runif(n))^(-1 / 1.6) - 1))
ti <- vapply(seq_len(n), function(i) paste("On the", paste0(sample(syll, 2, TRUE), collapse = ""),
                                            "of", paste0(sample(syll, 3, TRUE), collapse = "")), "")
out <- data.frame(AU = au, TI = ti, SO = paste("Journal of", sub(",.*", "", tolower(f1))),
                  PY = py, TC = tc, DT = toupper(dt), WC = wc)
write.csv(out, "inst/extdata/multifield_sample.csv", row.names = FALSE)
