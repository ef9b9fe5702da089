with_null_device <- function(expr) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  force(expr)
}

test_that("plot_record draws boundary and long records and returns their data", {
  records <- list(one = 7, zeros = c(0, 0, 0), empty = numeric(0),
                  example = c(42, 17, 12, 9, 8, 8, 5, 3, 2, 1, 0, 0))
  set.seed(8)
  records$long <- floor(rpareto_ii(10000, 1.3, 8))
  for (nm in names(records)) {
    x <- records[[nm]]
    d <- with_null_device(plot_record(x[sample.int(length(x))], p = 2))
    expect_identical(d$x, desc(x), label = nm)
    expect_identical(d$indices[["h"]], h_index(x), label = nm)
    expect_identical(d$indices[["g"]], g_index(x), label = nm)
    expect_equal(d$indices[c("lp_a", "lp_b")], lp_index(x, 2), ignore_attr = TRUE)
    expect_named(d$shapes, c("h", "g", "rp", "lp", "linf"))
    expect_true(all(d$limits >= 1))
  }
  long <- with_null_device(plot_record(records$long))
  expect_lt(long$limits[1], length(records$long)) # zoomed on the core
  short <- with_null_device(plot_record(records$example))
  expect_identical(short$limits, c(12, 42))
  # the drawn ellipse is the l_p quarter-ellipse
  e <- short$shapes$lp
  ab <- lp_index(records$example, 2)
  expect_equal((e$t / ab[["a"]])^2 + (e$y / ab[["b"]])^2, rep(1, nrow(e)))
  only <- with_null_device(plot_record(records$example, p = Inf, show = c("h", "linf")))
  expect_named(only$shapes, c("h", "linf"))
  expect_error(plot_record(1:3, show = "x"), 'show must be any of "h", "g"', fixed = TRUE)
  expect_error(plot_record(c(3, NA)), "x holds missing counts: drop them with na.rm = TRUE",
               fixed = TRUE)
  expect_identical(with_null_device(plot_record(c(3, NA), na.rm = TRUE))$x, 3)
  expect_error(plot_record(1:3, p = 0), "p must be a single positive number or Inf", fixed = TRUE)
})

test_that("plot_record zooms by shape and takes limits and log axes", {
  # 20 items, one of them cited 1520 times: only the citation axis is cut
  spiky <- c(1520, 310, 44, 20, 15, 12, 11, 9, 7, 5, 4, 3, 2, 2, 1, 1, 0, 0, 0, 0)
  d <- with_null_device(plot_record(spiky))
  expect_identical(d$limits, c(20, ceiling(2.5 * max(d$indices[c("h", "rp")]))))
  # a long flat record: only the item axis is cut
  flat <- rep(c(12, 11, 10, 3, 1), c(10, 10, 10, 300, 2000))
  d <- with_null_device(plot_record(flat))
  expect_lt(d$limits[1], length(flat))
  expect_identical(d$limits[2], 12)
  expect_identical(with_null_device(plot_record(spiky, zoom = FALSE))$limits, c(20, 1520))
  d <- with_null_device(plot_record(spiky, xlim = c(0, 10), ylim = c(0, 100)))
  expect_identical(d$limits, c(10, 100))
  # log axes draw without warnings, whatever lies below the axis
  expect_silent(with_null_device(plot_record(spiky, log = "y", zoom = FALSE)))
  expect_silent(with_null_device(plot_record(spiky, log = "xy", xlab = "rank", las = 1)))
  expect_error(plot_record(spiky, log = "z"), "log must be one of", fixed = TRUE)
  expect_error(plot_record(spiky, ylim = c(0, 10), log = "y"), "ylim must be positive",
               fixed = TRUE)
  # with p = Inf the l_p and l_inf rectangles are one shape
  d <- with_null_device(plot_record(spiky, p = Inf))
  expect_named(d$shapes, c("h", "g", "rp", "lp"))
})

test_that("plot_hindex draws the masses, the interval and the observed h", {
  d <- with_null_device(plot_hindex(40, 1.5, 4, observed = 9))
  expect_equal(d$mass, dhindex(d$h, 40, 1.5, 4))
  ci <- qhindex(c(0.025, 0.975), 40, 1.5, 4)
  expect_identical(d$inside, d$h >= ci[1] & d$h <= ci[2])
  expect_true(9 %in% d$h)
  expect_gt(sum(d$mass), 1 - 1e-5)
  d0 <- with_null_device(plot_hindex(0, 1, 1))
  expect_identical(d0$h, 0)
  expect_error(plot_hindex(-1, 1, 1), "n must be a whole number", fixed = TRUE)
  expect_error(plot_hindex(5, 0, 1), "shape must be positive and finite", fixed = TRUE)
  expect_error(plot_hindex(5, 1, 1, observed = "a"), "observed must be NULL or a single number",
               fixed = TRUE)
})
