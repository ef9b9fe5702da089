#!/usr/bin/env bash
# Installs what a make target needs and is missing.  As root it installs the
# Debian packages itself; otherwise it lists them and fails.
# Usage: scripts/install-deps.sh GROUP...   (GROUP: demo, test, check,
#        sanitize, fuzz, valgrind, bench, docs, site)
set -euo pipefail

need=()
cran=()
want_deb() { dpkg -s "$1" >/dev/null 2>&1 || need+=("$1"); }
# a package that Debian does not have, built from CRAN after the Debian ones
want_cran() {
  Rscript -e "quit(status = !requireNamespace('$1', quietly = TRUE))" \
    >/dev/null 2>&1 || cran+=("$1")
}
want_rpkg() {
  Rscript -e "quit(status = !requireNamespace('$1', quietly = TRUE))" \
    >/dev/null 2>&1 || need+=("$2")
}

# what the tests use where it is installed: parallel chunks, database
# tables in SQLite and in a PostgreSQL server of their own
want_test_suggests() {
  want_rpkg future.apply r-cran-future.apply
  want_rpkg dbplyr r-cran-dbplyr
  want_rpkg RSQLite r-cran-rsqlite
  want_rpkg RPostgreSQL r-cran-rpostgresql
  want_rpkg withr r-cran-withr
  want_rpkg tibble r-cran-tibble
  want_rpkg actuar r-cran-actuar
  want_deb postgresql
  # the app and its test in a headless browser
  want_rpkg shiny r-cran-shiny
  want_rpkg bslib r-cran-bslib
  want_rpkg DT r-cran-dt
  want_rpkg httpuv r-cran-httpuv
  want_rpkg processx r-cran-processx
  want_rpkg later r-cran-later
  want_rpkg promises r-cran-promises
  want_deb chromium
  want_deb libssl-dev
  want_cran chromote
}

command -v R >/dev/null || { echo "R is not installed" >&2; exit 1; }
for group in "$@"; do
  case "$group" in
    demo)
      want_deb g++
      want_deb r-base-dev
      # the vignettes
      want_rpkg knitr r-cran-knitr
      want_rpkg rmarkdown r-cran-rmarkdown
      want_deb pandoc ;;
    test)
      want_rpkg testthat r-cran-testthat
      want_test_suggests
      want_deb r-base-dev
      want_deb g++
      want_deb libgtest-dev
      want_deb r-mathlib ;;
    check)
      want_rpkg testthat r-cran-testthat
      want_test_suggests
      want_rpkg knitr r-cran-knitr
      want_rpkg rmarkdown r-cran-rmarkdown
      want_deb pandoc
      want_deb qpdf ;;
    site)
      want_rpkg pkgdown r-cran-pkgdown
      want_rpkg knitr r-cran-knitr
      want_rpkg rmarkdown r-cran-rmarkdown
      want_deb pandoc
      want_deb libjs-katex
      want_deb chromium ;;
    sanitize|fuzz)
      want_rpkg testthat r-cran-testthat
      want_deb clang-14
      want_deb libclang-rt-14-dev
      want_deb libgtest-dev
      want_deb r-mathlib ;;
    valgrind)
      want_rpkg testthat r-cran-testthat
      want_deb valgrind ;;
    bench)
      want_test_suggests
      want_deb libbenchmark-dev
      want_deb r-mathlib
      want_rpkg bench r-cran-bench
      want_rpkg Rmpfr r-cran-rmpfr ;;
    docs)
      want_rpkg roxygen2 r-cran-roxygen2
      want_rpkg pkgbuild r-cran-pkgbuild ;;
    *) echo "unknown group: $group" >&2; exit 2 ;;
  esac
done

if [ ${#need[@]} -gt 0 ]; then
  # unique, order kept
  mapfile -t need < <(printf '%s\n' "${need[@]}" | awk '!seen[$0]++')
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  else
    echo "missing Debian packages: ${need[*]}" >&2
    echo "install them with: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
fi
if [ ${#cran[@]} -gt 0 ]; then
  mapfile -t cran < <(printf '%s\n' "${cran[@]}" | awk '!seen[$0]++')
  pkgs=$(printf '"%s", ' "${cran[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    # into the site library, with the newer rlang that chromote asks for
    echo "installing from CRAN: ${cran[*]}"
    Rscript -e "install.packages(c('rlang', ${pkgs%, }), lib = .Library.site[1], quiet = TRUE)" \
      >/dev/null 2>&1
    for p in "${cran[@]}"; do
      Rscript -e "quit(status = !requireNamespace('$p', quietly = TRUE))" >/dev/null 2>&1 ||
        { echo "could not install $p from CRAN" >&2; exit 1; }
    done
  else
    echo "missing CRAN packages: ${cran[*]}" >&2
    echo "install them with: Rscript -e 'install.packages(c(${pkgs%, }))'" >&2
    exit 1
  fi
fi
exit 0
