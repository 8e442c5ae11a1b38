#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing;
# with --web, only those of the browser build (its lines start with "web:").
# Idempotent, and silent when everything is already there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ "${1:-}" = "--web" ]; then
  mapfile -t wanted < <(sed -nE 's/^web:\s*//p' "$here/packages.txt")
else
  mapfile -t wanted < <(grep -vE '^\s*(#|$|web:)' "$here/packages.txt")
fi
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
