# The database form against the best query written by hand, in a PostgreSQL
# server of this script's own (default settings, work_mem included), in
# SQLite and in a MariaDB server of its own: h and g of 10^6 and 10^7
# (author, item) rows (MariaDB: 10^6), server time from EXPLAIN ANALYZE
# (PostgreSQL) or ANALYZE FORMAT=JSON (MariaDB) or the elapsed time of the
# query (SQLite), medians of 3 (ZARVO_DB_RUNS), and the plans.  Writes OUTDIR/database.csv and
# OUTDIR/database-plans.txt.
# Usage: Rscript bench/database.R OUTDIR   (make bench-r)
source("bench/setup.R")
sizes <- as.numeric(strsplit(Sys.getenv("ZARVO_DB_SIZES", "1e6,1e7"), ",")[[1]])
runs <- as.integer(Sys.getenv("ZARVO_DB_RUNS", "3"))
results <- list()
plans <- character()
note <- function(engine, rows, what, t) {
  results[[length(results) + 1L]] <<- data.frame(engine = engine, rows = rows, query = what,
                                                 seconds = t, load = load1())
  cat(sprintf("%-10s %9.0f rows  %-34s %8.3f s\n", engine, rows, what, t))
}
load1 <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])
quiet <- function(expr) withCallingHandlers(expr, warning = function(w) {
  if (grepl("old dbplyr interface", conditionMessage(w), fixed = TRUE))
    invokeRestart("muffleWarning")
})

# queries by hand: the usual one (ROW_NUMBER() and a running SUM(), two
# windows to the server, as their frames differ) and the best one found, a
# single window whose frame serves both the rank (a running count) and the
# running sum; h counts the ranks within the counts, integer flags
hand <- function(table, best = TRUE) paste0(
  "SELECT author, SUM(CASE WHEN cites >= rk THEN 1 ELSE 0 END) AS h, ",
  "SUM(CASE WHEN cs >= rk * rk THEN 1 ELSE 0 END) AS g FROM (",
  "SELECT author, cites, ",
  if (best) "COUNT(*) OVER w AS rk, SUM(cites) OVER w AS cs FROM "
  else "ROW_NUMBER() OVER w AS rk, SUM(cites) OVER (w ROWS UNBOUNDED PRECEDING) AS cs FROM ",
  table, " WINDOW w AS (PARTITION BY author ORDER BY cites DESC",
  if (best) " ROWS UNBOUNDED PRECEDING", ")) t GROUP BY author")

# --- PostgreSQL -----------------------------------------------------------
if (requireNamespace("RPostgreSQL", quietly = TRUE)) {
  source("tests/testthat/helper-databases.R")
  pg <- function() {
    con <- tryCatch(local_postgres(), condition = function(e) NULL)
    if (is.null(con)) {
      message("no PostgreSQL server for the benchmark (initdb, pg_ctl): skipped")
      return(invisible())
    }
    server_time <- function(query) {
      plan <- DBI::dbGetQuery(con, paste("EXPLAIN (ANALYZE, BUFFERS)", query))[[1L]]
      list(t = as.numeric(sub(".*Execution Time: ([0-9.]+) ms.*", "\\1",
                              grep("Execution Time", plan, value = TRUE))) / 1000,
           plan = plan)
    }
    for (n in sizes) {
      DBI::dbExecute(con, "DROP TABLE IF EXISTS authorship")
      DBI::dbGetQuery(con, "SELECT setseed(0.25)::text")
      # Pareto II counts (shape 1.5, scale 4, rounded down), 10 items per author
      DBI::dbExecute(con, sprintf(paste(
        "CREATE TABLE authorship AS SELECT (random() * %.0f)::int AS author,",
        "floor(4 * (power(1 - random(), -1 / 1.5) - 1))::double precision AS cites",
        "FROM generate_series(1, %.0f)"), n / 10, n))
      DBI::dbExecute(con, "VACUUM ANALYZE authorship")
      tb <- quiet(dplyr::tbl(con, "authorship"))
      ours <- quiet(dbplyr::sql_render(impact(tb, by = "author", citations = "cites",
                                              indices = c("h", "g"))))
      queries <- list("impact(indices = c(\"h\", \"g\"))" = ours,
                      "best by hand" = hand("authorship"),
                      "usual by hand" = hand("authorship", FALSE),
                      "ORDER BY author, cites DESC" =
                        "SELECT * FROM authorship ORDER BY author, cites DESC")
      for (q in names(queries)) {
        st <- lapply(seq_len(runs), function(i) server_time(queries[[q]]))
        note("PostgreSQL", n, q, stats::median(vapply(st, `[[`, 0, "t")))
        plans <<- c(plans, sprintf("\n### PostgreSQL, %.0f rows: %s\n", n, q),
                    "```sql", as.character(queries[[q]]), "```", "```", st[[1]]$plan, "```")
      }
      note("PostgreSQL", n, "collect(impact()) from R, checks included", stats::median(
        replicate(runs, system.time(quiet(dplyr::collect(impact(
          tb, by = "author", citations = "cites", indices = c("h", "g")))))[["elapsed"]])))
      got <- DBI::dbGetQuery(con, paste(ours))
      want <- DBI::dbGetQuery(con, paste(hand("authorship"), "ORDER BY author"))
      stopifnot(all(got$h == want$h), all(got$g == want$g))
    }
  }
  quiet(pg())
}

# --- SQLite ---------------------------------------------------------------
if (requireNamespace("RSQLite", quietly = TRUE)) {
  con <- DBI::dbConnect(RSQLite::SQLite(), ":memory:")
  for (n in sizes) {
    set.seed(4)
    rows <- data.frame(author = as.integer(stats::runif(n) * n / 10), cites = heavy(n))
    DBI::dbWriteTable(con, "authorship", rows, overwrite = TRUE)
    tb <- dplyr::tbl(con, "authorship")
    ours <- dbplyr::sql_render(impact(tb, by = "author", citations = "cites",
                                      indices = c("h", "g")))
    queries <- list("impact(indices = c(\"h\", \"g\"))" = ours,
                    "best by hand" = hand("authorship"), "usual by hand" = hand("authorship", FALSE))
    for (q in names(queries)) {
      t <- stats::median(replicate(runs, system.time(DBI::dbGetQuery(con, queries[[q]]))[["elapsed"]]))
      note("SQLite", n, q, t)
      plans <- c(plans, sprintf("\n### SQLite, %.0f rows: %s\n", n, q), "```",
                 do.call(paste, DBI::dbGetQuery(con, paste("EXPLAIN QUERY PLAN", queries[[q]]))[-1]),
                 "```")
    }
    note("SQLite", n, "collect(impact()) from R, checks included", stats::median(
      replicate(runs, system.time(dplyr::collect(impact(
        tb, by = "author", citations = "cites", indices = c("h", "g"))))[["elapsed"]])))
    rm(rows)
  }
  DBI::dbDisconnect(con)
}

# --- MariaDB --------------------------------------------------------------
# A server of the script's own (default settings), the same rows as SQLite;
# server time from ANALYZE FORMAT=JSON (the query block's r_total_time_ms),
# 10^6 rows unless ZARVO_DB_MARIADB_SIZES says otherwise.  The query by hand
# is the best one above: one window for the rank and the running sum.
my_sizes <- as.numeric(strsplit(Sys.getenv("ZARVO_DB_MARIADB_SIZES", "1e6"), ",")[[1]])
if (requireNamespace("RMySQL", quietly = TRUE) && length(my_sizes)) {
  if (!exists("local_mariadb")) source("tests/testthat/helper-databases.R")
  mariadb <- function() {
    con <- tryCatch(local_mariadb(), condition = function(e) NULL)
    if (is.null(con)) {
      message("no MariaDB server for the benchmark (mariadbd, mariadb-install-db): skipped")
      return(invisible())
    }
    version <- DBI::dbGetQuery(con, "SELECT VERSION() AS v")$v
    server_time <- function(query) {
      json <- DBI::dbGetQuery(con, paste("ANALYZE FORMAT=JSON", query))[[1L]]
      list(t = jsonlite::fromJSON(json)$query_block$r_total_time_ms / 1000, plan = json)
    }
    for (n in my_sizes) {
      set.seed(4)
      rows <- data.frame(author = as.integer(stats::runif(n) * n / 10), cites = heavy(n))
      DBI::dbExecute(con, "DROP TABLE IF EXISTS authorship")
      DBI::dbExecute(con, "CREATE TABLE authorship (author INT, cites DOUBLE)")
      DBI::dbWriteTable(con, "authorship", rows, append = TRUE, row.names = FALSE)
      DBI::dbExecute(con, "ANALYZE TABLE authorship")
      tb <- dplyr::tbl(con, "authorship")
      ours <- dbplyr::sql_render(impact(tb, by = "author", citations = "cites",
                                        indices = c("h", "g")))
      queries <- list("impact(indices = c(\"h\", \"g\"))" = ours,
                      "best by hand" = hand("authorship"),
                      "usual by hand" = hand("authorship", FALSE),
                      "ORDER BY author, cites DESC" =
                        "SELECT * FROM authorship ORDER BY author, cites DESC")
      # the queries alternate, so that a change of load falls on all of them
      st <- list()
      for (i in seq_len(runs)) for (q in names(queries))
        st[[q]] <- c(st[[q]], list(server_time(queries[[q]])))
      for (q in names(queries)) {
        note("MariaDB", n, q, stats::median(vapply(st[[q]], `[[`, 0, "t")))
        plans <<- c(plans, sprintf("\n### MariaDB %s, %.0f rows: %s\n", version, n, q),
                    "```sql", as.character(queries[[q]]), "```", "```",
                    do.call(paste, c(DBI::dbGetQuery(con, paste("EXPLAIN", queries[[q]])),
                                     sep = " | ")),
                    "```", "```json", st[[q]][[1L]]$plan, "```")
      }
      note("MariaDB", n, "collect(impact()) from R, checks included", stats::median(
        replicate(runs, system.time(dplyr::collect(impact(
          tb, by = "author", citations = "cites", indices = c("h", "g"))))[["elapsed"]])))
      got <- DBI::dbGetQuery(con, paste(ours))
      want <- DBI::dbGetQuery(con, paste(hand("authorship"), "ORDER BY author"))
      stopifnot(all(got$h == want$h), all(got$g == want$g))
      rm(rows)
    }
  }
  # MariaDB's sums of integers are decimals, which RMySQL notes on every
  # result of the queries by hand
  withCallingHandlers(mariadb(), warning = function(w) {
    if (grepl("Decimal MySQL column", conditionMessage(w), fixed = TRUE))
      invokeRestart("muffleWarning")
  })
}

res <- do.call(rbind, results)
write.csv(res, file.path(outdir, "database.csv"), row.names = FALSE)
writeLines(plans, file.path(outdir, "database-plans.txt"))
