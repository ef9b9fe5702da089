#!/usr/bin/env bash
# scripts/fuzz.sh run|replay SECONDS TARGET...
#   run:    fuzz each target for SECONDS, starting from a copy of its corpus
#   replay: run each target over its committed corpus, then fuzz it for
#           SECONDS (bounded)
# Prints the executions and corpus size of every target.
set -uo pipefail
cd "$(dirname "$0")/.."
mode=$1; secs=$2; shift 2
status=0
for t in "$@"; do
  bin=fuzz/build/fuzz_$t
  seeds=fuzz/corpus/$t
  work=$(mktemp -d)
  cp "$seeds"/* "$work"/ 2>/dev/null || true
  if [ "$mode" = replay ]; then
    if ! "$bin" -runs=0 -artifact_prefix="fuzz/build/crash-$t-" "$seeds" > "$work.replay.log" 2>&1; then
      cat "$work.replay.log"; status=1
    fi
    echo "$t: replayed $(ls "$seeds" | wc -l) corpus inputs"
  fi
  "$bin" -max_total_time="$secs" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="fuzz/build/crash-$t-" "$work" \
    > "$work.log" 2>&1
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log")
  size=$(ls "$work" | wc -l)
  echo "$t: $execs executions in ${secs}s, corpus $size inputs, exit $rc"
  if [ $rc -ne 0 ]; then grep -A30 -m1 -E 'ERROR|check failed|runtime error' "$work.log"; status=1; fi
  rm -rf "$work" "$work.log" "$work.replay.log"
done
exit $status
