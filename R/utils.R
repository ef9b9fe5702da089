# Small helpers shared by several files.

# --- distribution functions: the common setup of d/p/q/r arguments ---

# The points v (named vname in errors) and the named list of parameters of
# a distribution function, checked, recycled to the longest and made
# double, with `na` marking the positions where any of them is missing.
dist_setup <- function(v, vname, params, call = parent.frame()) {
  args <- c(stats::setNames(list(v), vname), params)
  for (nm in names(args)) check_numeric_param(args[[nm]], nm, call = call)
  len <- if (any(lengths(args) == 0L)) 0L else max(lengths(args))
  if (len > .Machine$integer.max)
    stop_arg(names(args)[which.max(lengths(args))],
             " must have at most 2^31 - 1 elements", call = call)
  args <- lapply(args, function(a) rep_len(as.double(a), len))
  c(list(v = args[[1L]]), args[-1L],
    list(params = names(params), na = Reduce(`|`, lapply(args, is.na)), len = len))
}

# Fills in NA (or NaN) where an argument is missing and NaN, with R's usual
# warning, where the parameters are invalid (`s$bad`).
dist_finish <- function(out, s, call = parent.frame()) {
  if (any(s$na)) out[s$na] <- Reduce(`+`, lapply(s[c("v", s$params)], `[`, s$na))
  if (any(s$bad)) {
    out[s$bad] <- NaN
    warn_arg("NaNs produced", call = call)
  }
  out
}

# --- numerics ---

# log(1 - exp(-a)) for a >= 0 without loss of accuracy (0 at a = Inf).
log1mexp <- function(a) ifelse(a <= log(2), log(-expm1(-a)), log1p(-exp(-a)))

# --- language ---

`%||%` <- function(a, b) if (is.null(a)) b else a

conf_names <- function(level) {
  a <- (1 - level) / 2
  paste(format(100 * c(a, 1 - a), trim = TRUE, scientific = FALSE, digits = 3), "%")
}
