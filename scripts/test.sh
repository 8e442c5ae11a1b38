#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once plainly,
# once under AddressSanitizer + UndefinedBehaviorSanitizer, and the threaded
# tests under ThreadSanitizer; then the browser build's tests in headless
# Chromium (scripts/test-web.sh; SLIDEKIT_WEB=0 skips them); then every fuzz
# target briefly (SLIDEKIT_FUZZ_SECONDS each, default 20; 0 skips them).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
# The PNG reader is compared with libpng's test pictures when they can be fetched.
bash scripts/fetch-pngsuite.sh
jobs="$(nproc)"
for preset in default asan tsan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
if [ "${SLIDEKIT_WEB:-1}" != 0 ]; then
  echo "== browser tests"
  bash scripts/test-web.sh
fi
fuzz_seconds="${SLIDEKIT_FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" != 0 ]; then
  echo "== fuzz targets"
  SLIDEKIT_DEPS_DONE=1 bash scripts/fuzz.sh all "$fuzz_seconds"
fi
