#!/usr/bin/env bash
# Runs the R test suite and the native test program and prints the totals.
set -uo pipefail
cd "$(dirname "$0")/.."
LIB=${ZARVO_LIB:-$PWD/.lib}
status=0

r_out=$(mktemp); n_out=$(mktemp)
trap 'rm -f "$r_out" "$n_out"' EXIT

# the PostgreSQL and MariaDB tests are part of the suite here: a missing
# server fails
echo "== testthat (R_C_BOUNDS_CHECK=yes)"
R_LIBS="$LIB${R_LIBS:+:$R_LIBS}" R_C_BOUNDS_CHECK=yes NOT_CRAN=true ZARVO_REQUIRE_POSTGRES=true \
  ZARVO_REQUIRE_MARIADB=true Rscript scripts/run-testthat.R \
  2>&1 | tee "$r_out"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

echo "== native tests"
"${NATIVE_TESTS:-tests/native/build/zarvo_native_tests}" --gtest_color=no --gtest_brief=1 2>&1 | tee "$n_out"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

rp=$(sed -n 's/^testthat: \([0-9]*\) passed, \([0-9]*\) failed.*/\1/p' "$r_out" | tail -1)
rf=$(sed -n 's/^testthat: \([0-9]*\) passed, \([0-9]*\) failed.*/\2/p' "$r_out" | tail -1)
np=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$n_out" | tail -1)
# with --gtest_brief each failed test has a line of its own
nf=$(grep -c '^\[  FAILED  \] [A-Za-z_]' "$n_out")
[ -n "$rp" ] || { rp=0; rf=${rf:-1}; status=1; }
[ -n "$np" ] || { np=0; [ "$nf" -gt 0 ] || nf=1; status=1; }
echo "native: ${np} passed, ${nf:-0} failed"
# two different units: testthat counts expectations, GoogleTest counts tests
echo "totals: ${rp} testthat expectations passed, ${rf:-0} failed; ${np} native tests passed, ${nf:-0} failed"
# the one-line summary that CI closes with: checks of either kind, each
# kind's count in the parenthesis
echo "$((rp + np)) passed, $((${rf:-0} + ${nf:-0})) failed (${rp} testthat expectations, ${np} native tests)"
exit $status
