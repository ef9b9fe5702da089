# Builds a small synthetic bibliographic export in two shapes: the data set
# data/biblio.rda (columns in the two-letter tags of a works table) and
# inst/extdata/scopus_sample.csv (columns as a Scopus CSV export names them).
# The names of people, journals and institutions are invented: syllables
# drawn at random, belonging to no one.
# Run from the package root: Rscript data-raw/biblio.R
set.seed(20261221)
syllables <- c("ka", "lo", "mir", "zan", "te", "vos", "ul", "bre", "dax", "quo",
               "ni", "ros", "fel", "ja", "wyn", "tor")
word <- function(k) paste0(toupper(substring(s <- paste(sample(syllables, k, TRUE), collapse = ""), 1, 1)),
                           substring(s, 2))
people <- unique(vapply(1:60, function(i) paste0(toupper(word(3)), " ", sample(LETTERS[1:20], 1)), ""))[1:50]
journals <- paste("Journal of", vapply(1:8, function(i) word(3), ""), "Studies")
countries <- c("ARVANIA", "BELSOR", "CODRUN", "DELMARE", "ESTOVA")
institutions <- data.frame(name = paste("University of", vapply(1:10, function(i) word(2), "")),
                           country = rep(countries, 2))
# each person belongs to one institution and is active from a start year
home <- sample(nrow(institutions), length(people), TRUE)
start <- sample(2000:2018, length(people), TRUE)
productivity <- rgamma(length(people), 1.5, 0.5)
n <- 400
lead <- sample(length(people), n, TRUE, prob = productivity)
year <- start[lead] + as.integer(floor(runif(n) * (2026 - start[lead])))
team <- lapply(seq_len(n), function(i) {
  others <- sample(length(people), rpois(1, 1.6))
  unique(c(lead[i], others))
})
shape <- 1.4
scale <- 6
age <- pmax(1, 2025 - year + 1)
tc <- floor(scale * ((1 - runif(n))^(-1 / shape) - 1) * sqrt(age / 10))
au <- vapply(team, function(t) paste(people[t], collapse = ";"), "")
au_un <- vapply(team, function(t) paste(unique(toupper(institutions$name[home[t]])), collapse = ";"), "")
au_co <- vapply(team, function(t) paste(unique(institutions$country[home[t]]), collapse = ";"), "")
so <- journals[sample(length(journals), n, TRUE, prob = 8:1)]
ti <- vapply(seq_len(n), function(i) paste("On the", word(2), "of", word(3)), "")
biblio <- data.frame(AU = au, TI = toupper(ti), SO = toupper(so), PY = year, TC = as.integer(tc),
                     AU_UN = au_un, AU_CO = au_co, DT = "ARTICLE", stringsAsFactors = FALSE)
biblio <- biblio[order(biblio$PY, biblio$AU), ]
rownames(biblio) <- NULL
save(biblio, file = "data/biblio.rda", compress = "xz")

# the Scopus shape: authors as "Surname I." separated by "; "
scopus_name <- function(p) {
  parts <- strsplit(p, " ")[[1]]
  paste0(substring(parts[1], 1, 1), tolower(substring(parts[1], 2)), " ", parts[2], ".")
}
scopus <- data.frame(
  Authors = vapply(team, function(t) paste(vapply(people[t], scopus_name, ""), collapse = "; "), ""),
  Title = ti, Year = year, `Source title` = so, `Cited by` = as.integer(tc),
  Affiliations = vapply(team, function(t) paste(paste(institutions$name[home[t]],
                                                      institutions$country[home[t]], sep = ", "),
                                                collapse = "; "), ""),
  `Document Type` = "Article", check.names = FALSE)
scopus <- scopus[order(scopus$Year, scopus$Authors), ]
utils::write.csv(scopus, "inst/extdata/scopus_sample.csv", row.names = FALSE)
