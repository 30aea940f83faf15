#!/usr/bin/env bash
# Builds everything and runs every check: the libFuzzer targets for a short
# while, the benchmarks once (figures printed, not judged), then every test.
#   scripts/test.sh            all of it
#   TARVEL_SKIP_FUZZ=1 / TARVEL_SKIP_BENCH=1   leave that step out
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

if [ "${TARVEL_SKIP_FUZZ:-0}" != 1 ]; then bash scripts/fuzz.sh; fi
if [ "${TARVEL_SKIP_BENCH:-0}" != 1 ]; then bash scripts/bench.sh --quick; fi

echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
