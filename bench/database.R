# The database form against the best query written by hand, in a PostgreSQL
# server of this script's own (default settings, work_mem included) and in
# SQLite: h and g of 10^6 and 10^7 (author, item) rows, server time from
# EXPLAIN ANALYZE (PostgreSQL) or the elapsed time of the query (SQLite),
# medians of 3, and the plans.  Writes OUTDIR/database.csv and
# OUTDIR/database-plans.txt.
# Usage: Rscript bench/database.R OUTDIR   (make bench-r)
source("bench/setup.R")
sizes <- as.numeric(strsplit(Sys.getenv("ZARVO_DB_SIZES", "1e6,1e7"), ",")[[1]])
runs <- 3L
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

res <- do.call(rbind, results)
write.csv(res, file.path(outdir, "database.csv"), row.names = FALSE)
writeLines(plans, file.path(outdir, "database-plans.txt"))
