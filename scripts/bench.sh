#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all (or those matching $1).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
for b in build/bench/bench/*_bench; do
  [ -x "$b" ] || continue
  "$b" ${1:+--benchmark_filter="$1"}
done
