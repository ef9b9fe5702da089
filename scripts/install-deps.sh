#!/usr/bin/env bash
# Installs what a make target needs and is missing.  As root it installs the
# Debian packages itself, then builds from CRAN what Debian does not have
# (scripts/install-cran.R: their dependencies from Debian first); otherwise
# it lists what to install and fails.
# Usage: scripts/install-deps.sh GROUP...   (GROUP: demo, test, check,
#        sanitize, fuzz, valgrind, bench, docs, site)
#
# R packages are named as R names them; each one missing comes from Debian
# as r-cran-<name in lower case> where Debian has it, else from CRAN.  The
# demo group takes the R packages of Depends and Imports from DESCRIPTION,
# the test, check and bench groups those of Suggests too, so that a package
# added there is installed here.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()   # Debian packages
rpkgs=()  # R packages
want_deb() { dpkg -s "$1" >/dev/null 2>&1 || need+=("$1"); }
want_r() { rpkgs+=("$@"); }
# the R packages that DESCRIPTION asks for in the given fields (by default
# Depends, Imports and Suggests), besides R and its base packages
want_description() {
  mapfile -t -O "${#rpkgs[@]}" rpkgs < <(Rscript -e '
    f <- commandArgs(trailingOnly = TRUE)
    if (!length(f)) f <- c("Depends", "Imports", "Suggests")
    d <- read.dcf("DESCRIPTION", fields = f)
    p <- trimws(sub("\\(.*", "", unlist(strsplit(gsub("\n", " ", d[!is.na(d)]), ","))))
    base <- rownames(installed.packages(priority = "base"))
    writeLines(setdiff(p[nzchar(p)], c("R", base)))' "$@")
}

# what the tests use besides R packages: PostgreSQL and MariaDB servers of
# their own, a headless browser, and the system library that chromote's
# websocket client is built against
want_test_system() {
  want_deb postgresql
  want_deb mariadb-server
  want_deb chromium
  want_deb libssl-dev
}

command -v R >/dev/null || { echo "R is not installed" >&2; exit 1; }
for group in "$@"; do
  case "$group" in
    demo)
      want_deb g++
      want_deb r-base-dev
      # what the package imports (the readers of exports, the cleaning of
      # their text)
      want_description Depends Imports
      # the vignettes
      want_r knitr rmarkdown
      want_deb pandoc ;;
    test)
      want_description
      want_test_system
      want_deb r-base-dev
      want_deb g++
      want_deb libgtest-dev
      want_deb r-mathlib ;;
    check)
      want_description
      want_test_system
      want_deb pandoc
      want_deb qpdf ;;
    site)
      want_r pkgdown knitr rmarkdown
      want_deb pandoc
      want_deb chromium ;;
    sanitize|fuzz)
      want_r testthat
      want_deb clang-14
      want_deb libclang-rt-14-dev
      want_deb libgtest-dev
      want_deb r-mathlib ;;
    valgrind)
      want_r testthat
      want_deb valgrind ;;
    bench)
      want_description
      want_test_system
      want_deb libbenchmark-dev
      want_deb r-mathlib
      want_r bench Rmpfr ;;
    docs)
      want_r roxygen2 pkgbuild ;;
    *) echo "unknown group: $group" >&2; exit 2 ;;
  esac
done

root=0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then root=1; fi
export DEBIAN_FRONTEND=noninteractive
updated=0
apt_update() {
  if [ "$root" -eq 1 ] && [ "$updated" -eq 0 ]; then apt-get update -qq; updated=1; fi
}

# the R packages that are missing, each from Debian where it has them
cran=()
if [ ${#rpkgs[@]} -gt 0 ]; then
  mapfile -t rmiss < <(Rscript -e '
    p <- unique(commandArgs(trailingOnly = TRUE))
    writeLines(p[!vapply(p, requireNamespace, TRUE, quietly = TRUE)])' "${rpkgs[@]}")
  if [ ${#rmiss[@]} -gt 0 ]; then
    apt_update
    for p in "${rmiss[@]}"; do
      deb="r-cran-${p,,}"
      if apt-cache show --no-all-versions "$deb" >/dev/null 2>&1; then need+=("$deb")
      else cran+=("$p"); fi
    done
  fi
fi

if [ ${#need[@]} -gt 0 ]; then
  # unique, order kept
  mapfile -t need < <(printf '%s\n' "${need[@]}" | awk '!seen[$0]++')
  if [ "$root" -eq 1 ]; then
    echo "installing: ${need[*]}"
    apt_update
    log=$(mktemp)
    apt-get install -y -qq --no-install-recommends "${need[@]}" >"$log" 2>&1 ||
      { cat "$log" >&2; echo "apt-get could not install: ${need[*]}" >&2; exit 1; }
    rm -f "$log"
  else
    echo "missing Debian packages: ${need[*]}" >&2
    echo "install them with: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
fi
if [ ${#cran[@]} -gt 0 ]; then
  pkgs=$(printf '"%s", ' "${cran[@]}")
  if [ "$root" -eq 1 ]; then
    Rscript scripts/install-cran.R "${cran[@]}"
  else
    echo "missing R packages that Debian does not have: ${cran[*]}" >&2
    echo "install them with: Rscript -e 'install.packages(c(${pkgs%, }))'" >&2
    exit 1
  fi
fi
exit 0
