#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc, whose runtime matches R's toolchain) into .lib-san and runs the
# testthat suite in R with the ASan runtime preloaded.  Any report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh sanitize
lib=$PWD/.lib-san
mkdir -p "$lib"
flags="-g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -fno-sanitize=float-divide-by-zero"
mk=$(mktemp)
trap 'rm -f "$mk"' EXIT
cat > "$mk" <<MK
CXX17FLAGS = $flags
CXXFLAGS = $flags
LDFLAGS = -fsanitize=address,undefined
MK
R_MAKEVARS_USER="$mk" R CMD INSTALL --no-multiarch --no-test-load --clean --preclean -l "$lib" . \
  > "$lib/install.log" 2>&1 || { cat "$lib/install.log"; exit 1; }
if ! nm -D "$lib/ZARVO/libs/ZARVO.so" | grep -q __asan; then
  echo "the sanitized build is not instrumented" >&2; exit 1
fi
asan=$(gcc -print-file-name=libasan.so)
ubsan=$(gcc -print-file-name=libubsan.so)
log=$(mktemp -d)
status=0
LD_PRELOAD="$asan $ubsan" \
  ASAN_OPTIONS="detect_leaks=0:log_path=$log/asan:abort_on_error=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$log/ubsan" \
  R_LIBS="$lib" R_C_BOUNDS_CHECK=yes Rscript scripts/run-testthat.R \
  2>&1 | tail -n 3 || status=1
[ "${PIPESTATUS[0]:-0}" -eq 0 ] || status=1
reports=$(ls "$log" 2>/dev/null | wc -l)
if [ "$reports" -gt 0 ]; then
  cat "$log"/* >&2
  status=1
fi
echo "sanitized R run: $reports sanitizer reports"
rm -rf "$log"
exit $status
