#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for SECONDS seconds,
# or only TARGET:  bash scripts/fuzz.sh [TARGET|all] [SECONDS]   (defaults: all, 60)
# Seeds are fuzz/corpus/<target>/; inputs found on the way are kept in
# build/fuzz/corpus/<target>/. A crash, a leak or undefined behaviour stops that target,
# leaves the input as build/fuzz/crashes/<target>-crash-…, and fails the script
# (replay one with: build/fuzz/fuzz/<target>_fuzz FILE).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
target="${1:-all}"
seconds="${2:-60}"
[ -n "${SLIDEKIT_DEPS_DONE:-}" ] || bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
mkdir -p build/fuzz/crashes
# Leaks inside libraries that no caller can release (each explained in the file).
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failed=()
ran=0
for exe in build/fuzz/fuzz/*_fuzz; do
  name="$(basename "$exe" _fuzz)"
  [ "$target" = all ] || [ "$target" = "$name" ] || continue
  ran=$((ran + 1))
  mkdir -p "build/fuzz/corpus/$name"
  echo "== fuzz $name (${seconds} s)"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="build/fuzz/crashes/$name-" "build/fuzz/corpus/$name" "fuzz/corpus/$name" \
      >"build/fuzz/$name.log" 2>&1; then
    tail -n 40 "build/fuzz/$name.log"
    failed+=("$name")
  else
    grep -E '^Done [0-9]+ runs' "build/fuzz/$name.log" || tail -n 1 "build/fuzz/$name.log"
  fi
done
if [ "$ran" -eq 0 ]; then echo "fuzz: no target named '$target'"; exit 2; fi
if [ "${#failed[@]}" -gt 0 ]; then echo "fuzz: FAILED: ${failed[*]}"; exit 1; fi
echo "fuzz: $ran targets ran ${seconds} s each without a fault"
