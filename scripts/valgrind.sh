#!/usr/bin/env bash
# Runs the testthat suite under valgrind's memcheck and reports the errors
# it finds in the package's code.
set -uo pipefail
cd "$(dirname "$0")/.."
log=${VALGRIND_LOG:-.lib/valgrind.log}
R_LIBS=$PWD/.lib R_C_BOUNDS_CHECK=yes R -d "valgrind --error-exitcode=0 --log-file=$log --track-origins=yes" \
  --vanilla --no-echo -f scripts/run-testthat.R 2>&1 | tail -n 1
errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -1)
ours=$(grep -c 'ZARVO.so' "$log" || true)
echo "valgrind: ERROR SUMMARY $errors errors; $ours stack lines in ZARVO.so (log: $log)"
[ "$ours" -eq 0 ]
