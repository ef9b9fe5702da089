# Skips the calling test with the reason why, or fails where the server is
# part of the set-up (the environment variable `required` is "true").
skip_server <- function(why, server, required) {
  if (identical(Sys.getenv(required), "true"))
    stop("the ", server, " server of the tests is missing: ", why,
         " (scripts/install-deps.sh test installs it)", call. = FALSE)
  testthat::skip(why)
}

# A PostgreSQL server of the tests' own: a new cluster in a temporary
# directory, listening only on a Unix socket there, stopped when the calling
# test ends.  Returns a DBI connection, or skips the test with the reason;
# where the server is part of the set-up (ZARVO_REQUIRE_POSTGRES=true, as
# in `make test`), a missing server is a failure instead.
local_postgres <- function(env = parent.frame()) {
  skip <- function(why) skip_server(why, "PostgreSQL", "ZARVO_REQUIRE_POSTGRES")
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
  # text in UTF-8, sorted by its bytes whatever the machine's locale
  if (run("initdb", c("-D", shQuote(data), "-A", "trust", "-U", "zarvo", "-E", "UTF8",
                      "--locale=C")) != 0)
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

# A MariaDB (or MySQL) server of the tests' own, in the manner of
# local_postgres(): a new data directory in a temporary directory, the
# server on a Unix socket there and on no TCP port, shut down when the
# calling test ends.  Returns a DBI connection (RMySQL) to an empty
# database of UTF-8 text; skips the test with the reason, or fails where the server is
# part of the set-up (ZARVO_REQUIRE_MARIADB=true, as in `make test`).
local_mariadb <- function(env = parent.frame()) {
  skip <- function(why) skip_server(why, "MariaDB", "ZARVO_REQUIRE_MARIADB")
  if (!requireNamespace("RMySQL", quietly = TRUE)) skip("RMySQL is not installed")
  find <- function(names) {
    for (n in names) {
      p <- Sys.which(n)
      if (nzchar(p)) return(unname(p))
      for (d in c("/usr/sbin", "/usr/local/sbin", "/usr/bin"))
        if (file.exists(file.path(d, n))) return(file.path(d, n))
    }
    ""
  }
  server <- find(c("mariadbd", "mysqld"))
  install_db <- find(c("mariadb-install-db", "mysql_install_db"))
  admin <- find(c("mariadb-admin", "mysqladmin"))
  if (!nzchar(server) || !nzchar(install_db))
    skip("MariaDB server binaries not found (mariadbd, mariadb-install-db)")
  dir <- tempfile("zarvo-my-", tmpdir = if (dir.exists("/tmp")) "/tmp" else tempdir())
  dir.create(dir, mode = "0700")
  sock <- file.path(dir, "sock")
  # the server runs as root only when asked to; no option file is read, so
  # that the machine's configuration cannot move it onto a port
  common <- c("--no-defaults", paste0("--datadir=", shQuote(file.path(dir, "data"))),
              if (Sys.info()[["effective_user"]] == "root") "--user=root")
  clean <- c("LD_PRELOAD=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=")
  if (system2("timeout", c("120", install_db, common, "--auth-root-authentication-method=normal",
                           "--skip-test-db"),
              stdout = FALSE, stderr = FALSE, env = clean) != 0) {
    unlink(dir, recursive = TRUE)
    skip("mariadb-install-db failed")
  }
  pid_file <- file.path(dir, "pid")
  # its temporary tables in its own directory too
  system2(server, c(common, paste0("--socket=", shQuote(sock)), "--skip-networking",
                    paste0("--tmpdir=", shQuote(dir)),
                    paste0("--pid-file=", shQuote(pid_file)),
                    paste0("--log-error=", shQuote(file.path(dir, "log")))),
          stdout = FALSE, stderr = FALSE, env = clean, wait = FALSE)
  connect <- function(dbname) tryCatch(
    DBI::dbConnect(RMySQL::MySQL(), unix.socket = sock, user = "root", dbname = dbname),
    error = function(e) NULL)
  stop_server <- function() {
    # a clean shutdown, which waits until the server is gone; else the
    # signal to the process that this helper started
    ok <- nzchar(admin) &&
      system2("timeout", c("60", admin, "--no-defaults", paste0("--socket=", shQuote(sock)),
                           "-u", "root", "shutdown"), stdout = FALSE, stderr = FALSE) == 0
    if (!ok && file.exists(pid_file)) {
      pid <- suppressWarnings(as.integer(readLines(pid_file, warn = FALSE)[1L]))
      if (!is.na(pid)) tools::pskill(pid)
      for (i in 1:300) if (file.exists(pid_file)) Sys.sleep(0.1) else break
    }
    unlink(dir, recursive = TRUE)
  }
  con <- NULL
  for (i in 1:300) {
    if (file.exists(sock) && !is.null(con <- connect("mysql"))) break
    Sys.sleep(0.1)
  }
  if (!is.null(con)) {
    # text in UTF-8, compared as MySQL's and MariaDB's own defaults compare
    # it: without case, accents or trailing spaces
    DBI::dbExecute(con, "CREATE DATABASE zarvo CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
    DBI::dbDisconnect(con)
    con <- connect("zarvo")
  }
  if (is.null(con)) {
    stop_server()
    skip("the MariaDB server did not start")
  }
  withr::defer({
    DBI::dbDisconnect(con)
    stop_server()
  }, envir = env)
  con
}

# The database backends that the database form is tested on, each a
# function that opens a connection for the calling test (or skips it).
database_backends <- list(
  SQLite = function(env = parent.frame()) local_sqlite(env),
  PostgreSQL = function(env = parent.frame()) {
    testthat::skip_if_not_installed("dbplyr")
    local_postgres(env)
  },
  MariaDB = function(env = parent.frame()) {
    testthat::skip_if_not_installed("dbplyr")
    local_mariadb(env)
  })

# Runs expr without the one note that dbplyr gives for RPostgreSQL, whose
# driver predates its current backend interface (the translation is
# dbplyr's PostgreSQL one all the same); every other warning stays.
with_database_driver <- function(expr) withCallingHandlers(expr, warning = function(w) {
  if (grepl("old dbplyr interface", conditionMessage(w), fixed = TRUE))
    invokeRestart("muffleWarning")
})

# A data frame written to a new table of the database, without R's row
# names (which some drivers would add as a column)
write_table <- function(con, name, d)
  DBI::dbWriteTable(con, name, d, overwrite = TRUE, row.names = FALSE)
