# What the app lets in (the uploaded file alone) and out (a CSV that a
# spreadsheet does not evaluate), and the page's own words.

test_that("only a file inside the session's upload directories is read", {
  up <- withr::local_tempdir()
  outside <- withr::local_tempdir()
  dir.create(file.path(up, "job"))
  good <- file.path(up, "job", "0")
  writeLines("a,b", good)
  writeLines("secret", file.path(outside, "s.csv"))
  file.symlink(file.path(outside, "s.csv"), file.path(up, "job", "1"))
  file.symlink(outside, file.path(up, "job", "2"))
  dirs <- file.path(up, "job")
  fi <- function(path) data.frame(name = "x.csv", size = 1, type = "text/csv", datapath = path)
  expect_identical(app_upload_path(fi(good), dirs), normalizePath(good))
  refused <- list(
    fi(file.path(outside, "s.csv")),                       # another path on the server
    fi(file.path(up, "job", "1")),                         # a link out of the directory
    fi(file.path(up, "job", "2", "s.csv")),                # through a linked directory
    fi(file.path(up, "job", "..", "..", basename(outside), "s.csv")),
    fi(file.path(up, "job")),                              # the directory itself
    fi(file.path(up, "job", "9")),                         # no such file
    list(name = "x.csv", datapath = good),                 # a value Shiny never makes
    fi(NA_character_),
    rbind(fi(good), fi(good)))
  for (f in refused)
    expect_error(app_upload_path(f, dirs), "the upload was not received", fixed = TRUE)
  # no session directories known: only the place where Shiny puts uploads
  expect_error(app_upload_path(fi(good), NULL), "the upload was not received", fixed = TRUE)
  job <- file.path(tempdir(), "0123456789abcdef")
  dir.create(job)
  withr::defer(unlink(job, recursive = TRUE))
  writeLines("a,b", file.path(job, "0"))
  expect_identical(app_upload_path(fi(file.path(job, "0")), NULL),
                   normalizePath(file.path(job, "0")))
})

test_that("the exported table holds no formulas and keeps its numbers", {
  tab <- data.frame(`=A1` = c("=1+1", "+x", "-2+3", "@cmd", "\tt", "\rr", "a=b", "-", NA),
                    h = c(-1, 2:9), u = factor(c("+f", rep("g", 8))), check.names = FALSE)
  got <- app_csv_safe(tab)
  expect_identical(names(got), c("'=A1", "h", "u"))
  expect_identical(got[[1]], c("'=1+1", "'+x", "'-2+3", "'@cmd", "'\tt", "'\rr", "a=b", "'-", NA))
  expect_identical(got$h, tab$h)
  expect_identical(got$u, c("'+f", rep("g", 8)))
})

test_that("the columns offered follow the data, and messages name the page's controls", {
  all <- app_default_indices
  expect_identical(app_available(all, TRUE, TRUE), all)
  expect_false(any(c("m_quotient", "hm") %in% app_available(all, FALSE, FALSE)))
  expect_true("hm" %in% app_available(all, FALSE, TRUE))
  expect_null(app_indices_problem(all, TRUE, TRUE))
  expect_identical(app_indices_problem(c("h", "m_quotient", "awcr"), FALSE, TRUE),
                   paste("the columns m_quotient, awcr need a column under \"Year of publication\":",
                         "choose it, or remove them under \"Columns\""))
  expect_match(app_indices_problem("years_authors", FALSE, FALSE),
               "under \"Year of publication\" and a column of authors", fixed = TRUE)
  # every default column is computed for a file of the kind allowed
  d <- data.frame(Source = c("J1", "J2", "J1"), n = c(3, 1, 2))
  ok <- app_available(all, FALSE, app_has_authors(d))
  expect_no_error(suppressMessages(impact(d, by = "Source", citations = "n", years = FALSE,
                                          indices = ok)))
})

test_that("the window of years filters only once narrowed", {
  y <- c(2001, NA, 2005, 2003)
  expect_null(app_window(y, c(2001, 2005)))
  expect_null(app_window(y, NULL))
  expect_null(app_window(NULL, c(2001, 2002)))
  expect_identical(app_window(y, c(2002, 2005)), c(2002, 2005))
})
