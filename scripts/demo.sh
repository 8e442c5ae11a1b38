#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo game headless.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target slidekit
exec ./build/default/app/slidekit run examples/demo "$@"
