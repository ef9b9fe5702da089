# Field normalisation and the model of records of several strata.
#
# 1. impact() on 10^6 items in 10^4 reference sets (100 fields times 100
#    years), one author of 10^5 per item, with and without normalise =,
#    in the same run: the cost of the field-normalised columns.
# 2. hindex_model(strata =) for 10^5 units of 1 to 200 items (drawn
#    uniformly, 10^7 items, and drawn from a geometric law of mean 30 capped
#    at 200) in 200 strata (20 fields times 10 years), one core, beside the
#    single-law model of the same records.
# Usage: Rscript bench/normalise.R OUTDIR
source("bench/setup.R")
set.seed(26)
n <- 1e6
M <- data.frame(AU = paste0("A", sample.int(1e5, n, TRUE)),
                WC = paste0("F", sample.int(100, n, TRUE)),
                PY = 1925L + sample.int(100, n, TRUE),
                TC = heavy(n))
t_plain <- system.time(impact(M, now = 2025))[["elapsed"]]
t_norm <- system.time(impact(M, normalise = c("WC", "PY"), now = 2025))[["elapsed"]]
t_hplain <- system.time(impact(M, indices = c("items", "h")))[["elapsed"]]
t_hnorm <- system.time(impact(M, indices = c("items", "h"), normalise = c("WC", "PY")))[["elapsed"]]
t_scores <- system.time(item_scores(M, normalise = c("WC", "PY")))[["elapsed"]]
tab1 <- data.frame(call = c("impact(M)", "impact(M, normalise = c(\"WC\", \"PY\"))",
                            "impact(M, indices = c(\"items\", \"h\"))",
                            "  ... with normalise", "item_scores(M, normalise)"),
                   seconds = c(t_plain, t_norm, t_hplain, t_hnorm, t_scores))
tab1$ratio <- c(1, t_norm / t_plain, 1, t_hnorm / t_hplain, NA)
print(tab1, row.names = FALSE)
rm(M); invisible(gc())

model_case <- function(sizes, label) {
  units <- length(sizes)
  N <- sum(sizes)
  field <- sample.int(20, N, TRUE)
  W <- data.frame(AU = rep.int(paste0("U", seq_len(units)), sizes),
                  WC = paste0("F", field), PY = 2010L + sample.int(10, N, TRUE))
  W$TC <- floor(rpareto_ii(N, shape = 1 + field / 20, scale = 2 + field / 2))
  t_mixed <- system.time(hindex_model(W, by = "AU", strata = c("WC", "PY")))[["elapsed"]]
  t_single <- system.time(hindex_model(W, by = "AU"))[["elapsed"]]
  data.frame(units = label, items = N, seconds_strata = t_mixed, seconds_one_law = t_single)
}
tab2 <- rbind(model_case(sample.int(200, 1e5, TRUE), "10^5, 1 to 200 items (uniform)"),
              model_case(pmin(rgeom(1e5, 1 / 30) + 1, 200), "10^5, geometric mean 30, at most 200"))
print(tab2, row.names = FALSE)
writeLines(c(knitr::kable(tab1, digits = 2), "", knitr::kable(tab2, digits = 1)),
           file.path(outdir, "normalise.md"))
