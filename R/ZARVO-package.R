#' @keywords internal
#' @useDynLib ZARVO, .registration = TRUE, .fixes = "C_"
"_PACKAGE"
