#' Plot a citation record with its indices
#'
#' Draws the citation step function of a record (items by rank on the
#' horizontal axis, citations on the vertical one) with the shapes that
#' define its indices: the h-square, the g-index as a vertical line, the
#' r_p quarter-ball, the l_p quarter-ellipse and the l_infinity rectangle,
#' each in its own colour, with a legend that gives its value.
#'
#' A long record would leave the shapes as a speck in a corner, so the view
#' zooms on the core: with `zoom = TRUE` (the default for records of more
#' than 60 items whose shapes would fill less than a third of either axis)
#' both axes run to 2.5 times the larger of the h-index and the r_p-index
#' (shapes that reach beyond are cut, and the legend gives their values),
#' and a note above the plot gives the size of the whole record. Both axes
#' start at 0.
#'
#' @param x a numeric vector of non-negative citation counts.
#' @param p the exponent of the r_p- and l_p-indices.
#' @param show which shapes to draw: any of `"h"`, `"g"`, `"rp"`, `"lp"`,
#'   `"linf"`.
#' @param zoom `NA` (decide from the record), `TRUE` or `FALSE`.
#' @param main the title.
#' @param ... further graphical parameters passed to [plot.default()].
#' @return Invisibly, a list with the sorted record `x`, the `indices`
#'   (named numeric), the drawn `shapes` (a list of data frames of `t`, `y`
#'   coordinates, one per shape) and the plotting `limits`.
#' @family plots
#' @examples
#' plot_record(c(42, 17, 12, 9, 8, 8, 5, 3, 2, 1, 0, 0))
#' set.seed(1)
#' long <- floor(5 * ((1 - runif(2000))^(-1 / 1.5) - 1))
#' plot_record(long, p = 1)
#' @export
plot_record <- function(x, p = 2, show = c("h", "g", "rp", "lp", "linf"),
                        zoom = NA, main = NULL, ...) {
  p <- check_p(p)
  show <- unique(match.arg(show, several.ok = TRUE))
  if (!is.logical(zoom) || length(zoom) != 1L) stop_arg("zoom must be NA, TRUE or FALSE")
  x <- prepare_record(x, na.rm = TRUE)
  n <- length(x)
  idx <- c(h = h_index(x), g = g_index(x), rp = rp_index(x, p),
           lp_a = lp_index(x, p)[["a"]], lp_b = lp_index(x, p)[["b"]],
           linf_a = lp_index(x, Inf)[["a"]], linf_b = lp_index(x, Inf)[["b"]])
  t <- seq(0, 1, length.out = 201)
  quarter <- function(a, b) {
    if (!is.finite(p)) return(data.frame(t = c(0, a, a), y = c(b, b, 0)))
    data.frame(t = a * t, y = b * (1 - t^p)^(1 / p))
  }
  shapes <- list(
    h = data.frame(t = c(0, idx[["h"]], idx[["h"]]), y = c(idx[["h"]], idx[["h"]], 0)),
    g = data.frame(t = c(idx[["g"]], idx[["g"]]), y = c(0, if (n) x[1] else 0)),
    rp = quarter(idx[["rp"]], idx[["rp"]]),
    lp = quarter(idx[["lp_a"]], idx[["lp_b"]]),
    linf = data.frame(t = c(0, idx[["linf_a"]], idx[["linf_a"]]),
                      y = c(idx[["linf_b"]], idx[["linf_b"]], 0))
  )[show]
  full <- c(max(1, n), max(1, if (n) x[1] else 0))
  reach <- c(max(1, vapply(shapes, function(s) max(s$t), 0)),
             max(1, vapply(shapes[setdiff(names(shapes), "g")],
                           function(s) max(s$y), 0), if ("g" %in% show) idx[["h"]]))
  if (is.na(zoom)) zoom <- n > 60 && any(reach < full / 3)
  # the core: a square around the h-square and the r_p ball; l_p and l_inf,
  # whose shapes may be long and flat or tall and thin, show where they
  # reach into it, and the legend gives their values
  core <- 2.5 * max(1, idx[["h"]], idx[["rp"]])
  limits <- if (zoom) pmin(full, ceiling(c(core, core))) else full
  cols <- c(h = "#D55E00", g = "#009E73", rp = "#0072B2", lp = "#CC79A7",
            linf = "#E69F00")
  if (is.null(main)) main <- sprintf("Citation record of %d items", n)
  graphics::plot(NA, xlim = c(0, limits[1]), ylim = c(0, limits[2]),
                 xaxs = "i", yaxs = "i", xlab = "items, by rank",
                 ylab = "citations", main = main, ...)
  if (n) {
    st <- c(0, rep(seq_len(n), each = 2), n)
    sy <- c(rep(x, each = 2), 0, 0)[seq_along(st)]
    graphics::polygon(c(st, 0), c(sy, 0), col = "grey92", border = NA)
    graphics::lines(st, sy, lwd = 1.5, col = "grey25")
  }
  lab <- c(h = sprintf("h = %g", idx[["h"]]), g = sprintf("g = %g", idx[["g"]]),
           rp = sprintf("r_%s = %.4g", format(p), idx[["rp"]]),
           lp = sprintf("l_%s = (%.4g, %.4g)", format(p), idx[["lp_a"]], idx[["lp_b"]]),
           linf = sprintf("l_Inf = (%g, %.4g)", idx[["linf_a"]], idx[["linf_b"]]))
  lty <- c(h = 1, g = 2, rp = 1, lp = 1, linf = 3)
  for (s in names(shapes))
    graphics::lines(shapes[[s]]$t, shapes[[s]]$y, col = cols[[s]], lwd = 2.2,
                    lty = lty[[s]])
  graphics::legend("topright", legend = lab[names(shapes)], col = cols[names(shapes)],
                   lty = lty[names(shapes)], lwd = 2.2, bg = "white", cex = 0.85)
  if (zoom && any(limits < full)) {
    graphics::mtext(sprintf("zoomed on the core: %d items, largest count %g",
                            n, full[2]), side = 3, line = 0.2, cex = 0.75,
                    adj = 1, col = "grey30")
  }
  invisible(list(x = x, indices = idx, shapes = shapes, limits = limits))
}

#' Plot the distribution of the h-index under a Pareto type II law
#'
#' Draws the probability masses of the h-index of `n` Pareto type II
#' citation counts as bars, shades the central 95% interval and marks an
#' observed h-index.
#'
#' Bars far in the tails (masses below a millionth of the largest) are left
#' out, so that the view stays on the part of the distribution that carries
#' its mass.
#'
#' @param n,shape,scale single values: the number of items and the Pareto II
#'   shape and scale.
#' @param observed an observed h-index to mark, or `NULL`.
#' @param level the probability of the shaded central interval.
#' @param main the title.
#' @return Invisibly, a data frame with the drawn values of `h`, their
#'   `mass`, and `inside` (whether h is in the central interval).
#' @family plots
#' @examples
#' plot_hindex(40, shape = 1.5, scale = 4, observed = 9)
#' @export
plot_hindex <- function(n, shape, scale, observed = NULL, level = 0.95, main = NULL) {
  for (a in c("n", "shape", "scale")) {
    v <- get(a)
    if (!is.numeric(v) || length(v) != 1L || is.na(v)) stop_arg(a, " must be a single number")
  }
  if (n < 0 || n != floor(n) || n > 1e6) stop_arg("n must be a whole number from 0 to 1e6")
  if (!(shape > 0 && is.finite(shape))) stop_arg("shape must be positive and finite")
  if (!(scale > 0 && is.finite(scale))) stop_arg("scale must be positive and finite")
  if (!is.null(observed) && (!is.numeric(observed) || length(observed) != 1L || is.na(observed)))
    stop_arg("observed must be NULL or a single number")
  if (!is.numeric(level) || length(level) != 1L || !(level > 0 && level < 1))
    stop_arg("level must be a number between 0 and 1")
  h <- as.double(seq(0, n))
  mass <- dhindex(h, n, shape, scale)
  ci <- qhindex(c((1 - level) / 2, (1 + level) / 2), n, shape, scale)
  keep <- mass >= max(mass) * 1e-6
  if (!is.null(observed)) keep <- keep | h == observed
  rng <- range(h[keep])
  sel <- h >= rng[1] & h <= rng[2]
  d <- data.frame(h = h[sel], mass = mass[sel], inside = h[sel] >= ci[1] & h[sel] <= ci[2])
  if (is.null(main))
    main <- sprintf("h-index of %g items, Pareto II (shape %.3g, scale %.3g)", n, shape, scale)
  cols <- ifelse(d$inside, "#0072B2", "grey70")
  graphics::plot(NA, xlim = c(rng[1] - 0.6, rng[2] + 0.6), ylim = c(0, max(d$mass) * 1.15),
                 xaxs = "i", yaxs = "i", xlab = "h", ylab = "probability", main = main)
  graphics::rect(ci[1] - 0.5, 0, ci[2] + 0.5, max(d$mass) * 1.15, col = "#0072B21A", border = NA)
  graphics::rect(d$h - 0.4, 0, d$h + 0.4, d$mass, col = cols, border = NA)
  lab <- sprintf("central %g%%: %g to %g", 100 * level, ci[1], ci[2])
  leg_col <- "#0072B2"
  leg_lty <- NA
  leg_pch <- 15
  if (!is.null(observed)) {
    graphics::abline(v = observed, col = "#D55E00", lwd = 2.5)
    lab <- c(lab, sprintf("observed h = %g", observed))
    leg_col <- c(leg_col, "#D55E00")
    leg_lty <- c(leg_lty, 1)
    leg_pch <- c(leg_pch, NA)
  }
  graphics::legend("topright", legend = lab, col = leg_col, lty = leg_lty, pch = leg_pch,
                   lwd = 2.5, pt.cex = 1.6, bg = "white", cex = 0.85)
  invisible(d)
}
