#' Plot a citation record with its indices
#'
#' Draws the citation step function of a record (items by rank on the
#' horizontal axis, citations on the vertical one) with the shapes that
#' define its indices: the h-square, the g-index as a vertical line, the
#' \eqn{r_p} quarter-ball, the \eqn{l_p} quarter-ellipse and the
#' \eqn{l_\infty}{l_Inf} rectangle, each in its own colour, with a legend that
#' gives its value.
#'
#' A record whose counts are far larger than its h-index (a few highly cited
#' items), or whose items far outnumber it (a long tail of rarely cited
#' ones), would leave the shapes as a speck in a corner. The view therefore
#' zooms on the core, axis by axis: with `zoom = NA` (the default) an axis on
#' which the h-square and the \eqn{r_p} ball would fill less than a sixth of
#' the range is cut at 2.5 times the larger of the two; `zoom = TRUE` cuts
#' both axes there, `zoom = FALSE` neither. Shapes that reach beyond are cut
#' (the legend gives their values), and a note above the plot gives the size
#' of the whole record. With `p = Inf` the \eqn{l_p} and \eqn{l_\infty}{l_Inf}
#' shapes coincide and are drawn once.
#'
#' @param x a numeric vector of non-negative citation counts.
#' @param p the exponent of the \eqn{r_p}- and \eqn{l_p}-indices: a single
#'   positive number, or `Inf` (2 by default, as everywhere in the package).
#' @param show which shapes to draw: any of `"h"`, `"g"`, `"rp"`, `"lp"`,
#'   `"linf"`.
#' @param zoom `NA` (decide from the record), `TRUE` or `FALSE`.
#' @param main the title.
#' @param xlim,ylim the ranges of the axes; given, they replace the zoom.
#' @param log `""`, `"x"`, `"y"` or `"xy"`: the axes on a log scale. The
#'   axis then starts at 0.8 rather than 0, and what lies below is drawn at
#'   its edge.
#' @param na.rm logical: drop missing counts? When `FALSE`, a record holding
#'   one is an error, as the plot of an unknown record cannot be drawn.
#' @param ... further graphical parameters passed to [plot.default()], such
#'   as `xlab`, `ylab`, `cex.axis` or `las`.
#' @return Invisibly, a list with the sorted record `x`, the `indices`
#'   (named numeric), the drawn `shapes` (a list of data frames of `t`, `y`
#'   coordinates, one per shape) and the plotting `limits` (the upper ends of
#'   the two axes).
#' @family plots
#' @examples
#' plot_record(c(42, 17, 12, 9, 8, 8, 5, 3, 2, 1, 0, 0))
#' # a short record with one highly cited item: the citation axis is cut
#' plot_record(c(1520, 310, 44, 20, 15, 12, 11, 9, 7, 5, 4, 3, 2, 2, 1, 1, 0, 0, 0, 0))
#' set.seed(1)
#' long <- floor(rpareto_ii(2000, 1.5, 5))
#' plot_record(long, p = 1)
#' plot_record(long, log = "y", zoom = FALSE)
#' @export
plot_record <- function(x, p = 2, show = c("h", "g", "rp", "lp", "linf"),
                        zoom = NA, main = NULL, xlim = NULL, ylim = NULL,
                        log = "", na.rm = FALSE, ...) {
  p <- check_p(p)
  show <- unique(check_choice(show, c("h", "g", "rp", "lp", "linf"), "show", several = TRUE))
  if (!is.logical(zoom) || length(zoom) != 1L) stop_arg("zoom must be NA, TRUE or FALSE")
  log <- check_choice(log, c("", "x", "y", "xy", "yx"), "log")
  for (a in c("xlim", "ylim")) {
    v <- get(a)
    if (!is.null(v) && !(is.numeric(v) && length(v) == 2L && all(is.finite(v)) && v[1] < v[2]))
      stop_arg(a, " must be NULL or two increasing finite numbers")
  }
  x <- prepare_complete(x, na.rm)
  n <- length(x)
  lp <- lp_index(x, p)
  linf <- lp_index(x, Inf)
  idx <- c(h = h_index(x), g = g_index(x), rp = rp_index(x, p),
           lp_a = lp[["a"]], lp_b = lp[["b"]], linf_a = linf[["a"]], linf_b = linf[["b"]])
  # with p = Inf the l_p ellipse is the l_inf rectangle
  if (!is.finite(p) && all(c("lp", "linf") %in% show)) show <- setdiff(show, "linf")
  t <- seq(0, 1, length.out = 201)
  quarter <- function(a, b) {
    if (!is.finite(p)) return(data.frame(t = c(0, a, a), y = c(b, b, 0)))
    data.frame(t = a * t, y = b * (1 - t^p)^(1 / p))
  }
  top <- if (n) x[1] else 0
  shapes <- list(
    h = data.frame(t = c(0, idx[["h"]], idx[["h"]]), y = c(idx[["h"]], idx[["h"]], 0)),
    g = data.frame(t = c(idx[["g"]], idx[["g"]]), y = c(0, top)),
    rp = quarter(idx[["rp"]], idx[["rp"]]),
    lp = quarter(idx[["lp_a"]], idx[["lp_b"]]),
    linf = data.frame(t = c(0, idx[["linf_a"]], idx[["linf_a"]]),
                      y = c(idx[["linf_b"]], idx[["linf_b"]], 0))
  )[show]
  full <- c(max(1, n), max(1, top))
  # zoom by shape: an axis is cut where the core (the h-square and the r_p
  # ball) would fill less than a sixth of it
  size <- max(1, idx[["h"]], idx[["rp"]])
  core <- ceiling(2.5 * size)
  cut <- if (is.na(zoom)) size < full / 6 else rep(zoom, 2L)
  limits <- ifelse(cut, pmin(full, core), full)
  logx <- grepl("x", log)
  logy <- grepl("y", log)
  lo <- c(if (logx) 0.8 else 0, if (logy) 0.8 else 0)
  # room beyond the last item and the largest count, so that a g line at
  # g = n or the top of the step function does not sit on the frame
  xl <- if (is.null(xlim)) c(lo[1], limits[1] * 1.04) else xlim
  yl <- if (is.null(ylim)) c(lo[2], limits[2] * 1.04) else ylim
  if (!is.null(xlim)) limits[1] <- xlim[2]
  if (!is.null(ylim)) limits[2] <- ylim[2]
  if (logx && xl[1] <= 0) stop_arg("xlim must be positive with log = \"", log, "\"")
  if (logy && yl[1] <= 0) stop_arg("ylim must be positive with log = \"", log, "\"")
  # what lies below a log axis is drawn at its edge
  fx <- if (logx) function(v) pmax(v, xl[1]) else identity
  fy <- if (logy) function(v) pmax(v, yl[1]) else identity
  cols <- c(h = "#D55E00", g = "#009E73", rp = "#0072B2", lp = "#CC79A7",
            linf = "#E69F00")
  if (is.null(main)) main <- sprintf("Citation record of %d items", n)
  dots <- list(...)
  args <- utils::modifyList(list(x = NA, xlim = xl, ylim = yl, xaxs = "i", yaxs = "i",
                                 xlab = "items, by rank", ylab = "citations",
                                 main = main, log = log), dots)
  do.call(graphics::plot, args)
  if (n) {
    st <- c(0, rep(seq_len(n), each = 2), n)
    sy <- c(rep(x, each = 2), 0, 0)[seq_along(st)]
    graphics::polygon(fx(c(st, 0)), fy(c(sy, 0)), col = "grey92", border = NA)
    graphics::lines(fx(st), fy(sy), lwd = 1.5, col = "grey25")
  }
  pl <- if (is.finite(p)) format(p) else "Inf"
  lab <- c(h = sprintf("h = %g", idx[["h"]]), g = sprintf("g = %g", idx[["g"]]),
           rp = sprintf("r_%s = %.4g", pl, idx[["rp"]]),
           lp = sprintf("l_%s = (%.4g, %.4g)", pl, idx[["lp_a"]], idx[["lp_b"]]),
           linf = sprintf("l_Inf = (%g, %.4g)", idx[["linf_a"]], idx[["linf_b"]]))
  lty <- c(h = 1, g = 2, rp = 1, lp = 1, linf = 3)
  lwd <- c(h = 4, g = 2.2, rp = 2, lp = 2.2, linf = 2.2)
  # the larger shapes first; the h-square wide under the r_p ball, which
  # for p = Inf may coincide with it
  for (s in intersect(c("lp", "linf", "h", "rp", "g"), names(shapes)))
    graphics::lines(fx(shapes[[s]]$t), fy(shapes[[s]]$y), col = cols[[s]],
                    lwd = lwd[[s]], lty = lty[[s]])
  graphics::legend("topright", legend = lab[names(shapes)], col = cols[names(shapes)],
                   lty = lty[names(shapes)], lwd = lwd[names(shapes)],
                   bg = grDevices::adjustcolor("white", 0.8), cex = 0.85)
  if (any(limits < full)) {
    graphics::mtext(sprintf("zoomed on the core: %d items, largest count %g",
                            n, full[2]), side = 3, line = 0.2, cex = 0.75,
                    adj = 1, col = "grey30")
  }
  invisible(list(x = x, indices = idx, shapes = shapes, limits = limits))
}

#' Plot the distribution of the h-index under a Pareto type II law
#'
#' Draws the probability masses of the h-index of `n` Pareto type II
#' citation counts as bars, shades the central 95\% interval and marks an
#' observed h-index.
#'
#' Bars far in the tails (masses below a millionth of the largest) are left
#' out, so that the view stays on the part of the distribution that carries
#' its mass.
#'
#' @param n,shape,scale single values: the number of items and the Pareto II
#'   shape and scale. Or a model from [hindex_model()] as `n`, which gives
#'   all three, the observed h-index, its percentile and the level.
#' @param observed an observed h-index to mark, or `NULL`.
#' @param level the probability of the shaded central interval.
#' @param main the title.
#' @return Invisibly, a data frame with the drawn values of `h`, their
#'   `mass`, and `inside` (whether h is in the central interval).
#' @family plots
#' @examples
#' plot_hindex(40, shape = 1.5, scale = 4, observed = 9)
#'
#' # a record against the law of its field
#' fit <- fit_pareto2(biblio$TC)
#' plot_hindex(hindex_model(biblio$TC[1:30], reference = fit))
#' @export
plot_hindex <- function(n, shape, scale, observed = NULL, level = 0.95, main = NULL) {
  note <- NULL
  if (inherits(n, "zarvo_hindex_model")) {
    m <- n
    n <- m$n; shape <- m$shape; scale <- m$scale
    if (is.null(observed)) observed <- m$observed
    if (missing(level)) level <- m$level
    note <- sprintf("percentile %.1f, P(H >= %g) = %.3g%s", m$percentile, m$observed,
                    m$p_upper, if (isTRUE(m$self)) "; law fitted to the record itself" else "")
  } else if (missing(shape) || missing(scale)) {
    stop_arg("give shape and scale, or a model from hindex_model() as n")
  }
  n <- check_number(n, "n")
  shape <- check_number(shape, "shape")
  scale <- check_number(scale, "scale")
  if (n < 0 || n != floor(n) || n > 1e6) stop_arg("n must be a whole number from 0 to 1e6")
  if (!(shape > 0 && is.finite(shape))) stop_arg("shape must be positive and finite")
  if (!(scale > 0 && is.finite(scale))) stop_arg("scale must be positive and finite")
  observed <- check_number(observed, "observed", "NULL or a single number", null = TRUE)
  level <- check_level(level)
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
  if (!is.null(note))
    graphics::mtext(note, side = 3, line = 0.2, cex = 0.75, adj = 1, col = "grey30")
  invisible(d)
}
