#!/usr/bin/env bash
# The browser build's tests: builds the native program and the browser runtime
# (scripts/build-web.sh; its libraries are cached outside the clone), installs
# playwright-core from npm, exports the showcase and the test games, and runs
# them in headless Chromium from a loopback server (tests/web).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"
echo "== native program"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target slidekit
bash scripts/build-web.sh
echo "== browser tests"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
CHROMIUM="${CHROMIUM:-$(command -v chromium)}" node --test tests/web/
