#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game headless from start
# to finish (examples/demo/playthrough.txt) as a new player, then says where its
# screenshots went. Extra arguments go to `slidekit run` (--audio-out FILE, ...).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target slidekit
shots=build/demo-screenshots
mkdir -p "$shots"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# the frames of the playthrough's start screen, list, first level and tile level
frames=(30:start 280:list 128:level 320:tiles)
args=()
for shot in "${frames[@]}"; do args+=(--screenshot "${shot%%:*}:$shots/${shot#*:}.png"); done
./build/default/app/slidekit run examples/demo --data-dir "$data" --input examples/demo/playthrough.txt "${args[@]}" "$@"
echo "demo screenshots:"
for shot in "${frames[@]}"; do echo "  $shots/${shot#*:}.png"; done
