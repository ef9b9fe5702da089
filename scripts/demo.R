# The main job: the indices of an example record and of the synthetic
# multi-author data set, and the figures of the README, drawn into the
# folder given as the first argument (out/figures by default; `make
# figures` redraws the committed ones in man/figures).
suppressPackageStartupMessages(library(ZARVO))
args <- commandArgs(trailingOnly = TRUE)
figures <- if (length(args)) args[1L] else "out/figures"
op <- options(width = 100, digits = 4)

x <- c(42, 17, 12, 9, 8, 8, 5, 3, 2, 1, 0, 0)
cat("Example record:", x, "\n\n")
cat("h-index     ", h_index(x), "\n")
cat("g-index     ", g_index(x), "\n")
cat("r_2-index   ", rp_index(x, 2), "\n")
cat("r_inf-index ", rp_index(x, Inf), "\n")
cat("l_2-index   ", format(lp_index(x, 2)), "\n")
cat("l_inf-index ", format(lp_index(x, Inf)), "\n\n")
print(impact(x))

cat("\nPareto II model with shape 1.5 and scale 4 for", length(x), "items:\n")
cat("P(H = h), h = 0..6:", format(dhindex(0:6, length(x), 1.5, 4)), "\n")
cat("central 95% interval of H:", qhindex(c(0.025, 0.975), length(x), 1.5, 4), "\n")

cat("\nThe first authors of the synthetic data set `citations`",
    sprintf("(%d items by %d authors):\n", nrow(citations),
            length(unique(citations$author))))
tab <- impact(citations$citations, by = citations$author, years = citations$year,
              authors = citations$coauthors, now = 2025)
print(head(tab[, c("group", "items", "citations", "h", "g", "rp", "e", "m_quotient",
                   "hc", "hi_norm", "awcr")], 10), row.names = FALSE)
cat("\nAverage h-index:", mean(tab$h), " largest:", max(tab$h), "\n")
options(op)

# The example record and its model (shown in the README).
dir.create(figures, showWarnings = FALSE, recursive = TRUE)
fig <- function(name) file.path(figures, name)
grDevices::png(fig("record.png"), width = 900, height = 650, res = 120)
plot_record(x, p = 2)
invisible(grDevices::dev.off())
# the record against the law of a field (the shipped data set's items)
field <- fit_pareto2(biblio$TC)
model <- hindex_model(x, reference = field)
cat("\n")
print(model)
grDevices::png(fig("hindex.png"), width = 900, height = 650, res = 120)
plot(model)
invisible(grDevices::dev.off())
grDevices::png(fig("rootogram.png"), width = 900, height = 650, res = 120)
plot(field)
invisible(grDevices::dev.off())
# a long record, as a reader of a senior researcher's profile would see it
set.seed(20261220)
long <- floor(rpareto_ii(3000, shape = 1.3, scale = 8))
grDevices::png(fig("record-long.png"), width = 900, height = 650, res = 120)
plot_record(long, p = 2)
invisible(grDevices::dev.off())
cat("\nwrote record.png, hindex.png, rootogram.png and record-long.png to ", figures, "/\n", sep = "")
cat("\nZARVO is installed in .lib/. To use it from R in this folder:\n",
    "  R_LIBS=.lib R     then   library(ZARVO)\n",
    "or install it into your own library with:   R CMD INSTALL .\n", sep = "")
