#!/usr/bin/env bash
# Runs every benchmark program in build/bench and prints its figures.
#   scripts/bench.sh           full runs
#   scripts/bench.sh --quick   one short pass each (as CI does)
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
if [ "${1:-}" = --quick ]; then
  args=(--benchmark_min_time=0.05)
  export TARVEL_BENCH_QUICK=1
fi
shopt -s nullglob
for b in build/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== bench $(basename "$b")"
  "$b" "${args[@]}"
done
