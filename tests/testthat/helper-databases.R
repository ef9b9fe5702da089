# A PostgreSQL server of the tests' own: a new cluster in a temporary
# directory, listening only on a Unix socket there, stopped when the calling
# test ends.  Returns a DBI connection, or skips the test with the reason;
# where the server is part of the set-up (ZARVO_REQUIRE_POSTGRES=true, as
# in `make test`), a missing server is a failure instead.
local_postgres <- function(env = parent.frame()) {
  skip <- function(why) {
    if (identical(Sys.getenv("ZARVO_REQUIRE_POSTGRES"), "true"))
      stop("the PostgreSQL server of the tests is missing: ", why,
           " (scripts/install-deps.sh test installs it)", call. = FALSE)
    testthat::skip(why)
  }
  if (!requireNamespace("RPostgreSQL", quietly = TRUE)) skip("RPostgreSQL is not installed")
  bins <- Sys.glob("/usr/lib/postgresql/*/bin")
  bin <- if (length(bins)) bins[length(bins)] else dirname(Sys.which("initdb"))
  if (!nzchar(bin) || !file.exists(file.path(bin, "initdb")))
    skip("PostgreSQL server binaries not found (initdb)")
  # outside R's session directory, which only its owner may enter
  dir <- tempfile("zarvo-pg-", tmpdir = if (dir.exists("/tmp")) "/tmp" else tempdir())
  dir.create(dir, mode = "0700")
  # the server refuses to run as root: run it as the postgres account then
  root <- Sys.info()[["effective_user"]] == "root"
  # the server runs without what the test process may preload (a
  # sanitizer runtime, say), with a time limit on each command
  clean <- c("LD_PRELOAD=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=")
  run <- function(cmd, args) {
    exe <- file.path(bin, cmd)
    if (root) {
      system2("timeout", c("60", "runuser", "-u", "postgres", "--", exe, args),
              stdout = FALSE, stderr = FALSE, env = clean)
    } else {
      system2("timeout", c("60", exe, args), stdout = FALSE, stderr = FALSE, env = clean)
    }
  }
  if (root) {
    if (system2("id", "postgres", stdout = FALSE, stderr = FALSE) != 0)
      skip("running as root without a postgres account")
    system2("chown", c("postgres", shQuote(dir)))
  }
  data <- file.path(dir, "data")
  if (run("initdb", c("-D", shQuote(data), "-A", "trust", "-U", "zarvo")) != 0)
    skip("initdb failed")
  opts <- sprintf("-c listen_addresses='' -c unix_socket_directories='%s' -p 54329", dir)
  if (run("pg_ctl", c("-D", shQuote(data), "-o", shQuote(opts), "-w", "-t", "30",
                      "-l", shQuote(file.path(dir, "log")), "start")) != 0)
    skip("the PostgreSQL server did not start")
  stop_server <- function() {
    run("pg_ctl", c("-D", shQuote(data), "-m", "fast", "-w", "stop"))
    unlink(dir, recursive = TRUE)
  }
  con <- tryCatch(DBI::dbConnect(RPostgreSQL::PostgreSQL(), host = dir, port = 54329,
                                 user = "zarvo", dbname = "postgres"),
                  error = function(e) NULL)
  if (is.null(con)) {
    stop_server()
    skip("could not connect to the PostgreSQL server")
  }
  withr::defer({
    DBI::dbDisconnect(con)
    stop_server()
  }, envir = env)
  con
}

# An SQLite database in memory, closed when the calling test ends; skips
# the test without dbplyr or RSQLite.
local_sqlite <- function(env = parent.frame()) {
  testthat::skip_if_not_installed("dbplyr")
  testthat::skip_if_not_installed("RSQLite")
  con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
  withr::defer(DBI::dbDisconnect(con), envir = env)
  con
}
