#!/usr/bin/env bash
# Puts the PngSuite test pictures in build/pngsuite/ (or $1), taken from libpng's
# Debian source package through a private source list beside the build, so the
# system's apt configuration stays as it is. The PNG reader's comparison with them
# is skipped when they are absent; nothing else needs them. Exits 0 either way.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out="${1:-build/pngsuite}"
[ -f "$out/basn0g16.png" ] && exit 0
work="build/apt-src"
mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/download"
# The same archive as the system's apt sources, as a source-only list.
: > "$work/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && grep -E '^deb ' "$f" | grep -E 'debian' | sed 's/^deb /deb-src /' >> "$work/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -q 'debian' "$f" && sed 's/^Types:.*/Types: deb-src/' "$f" >> "$work/sources.sources"
done
if [ -f "$work/sources.sources" ]; then mkdir -p "$work/parts"; mv "$work/sources.sources" "$work/parts/debian.sources"; fi
apt_opts=(-o "Dir::Etc::SourceList=$PWD/$work/sources.list" -o "Dir::Etc::SourceParts=$PWD/$work/parts"
          -o "Dir::State::Lists=$PWD/$work/lists" -o "Dir::Cache=$PWD/$work/cache" -o "Debug::NoLocking=1")
mkdir -p "$work/parts" "$work/cache"
if ! apt-get "${apt_opts[@]}" update -qq >/dev/null 2>"$work/update.log" ||
   ! (cd "$work/download" && apt-get "${apt_opts[@]}" source --download-only -qq libpng1.6 >/dev/null 2>"../source.log"); then
  echo "PngSuite not fetched (libpng's source package could not be downloaded; see $work/*.log)"
  exit 0
fi
tarball="$(ls "$work"/download/libpng1.6_*.orig.tar.* 2>/dev/null | head -1)"
if [ -z "$tarball" ]; then echo "PngSuite not fetched (no libpng source tarball)"; exit 0; fi
mkdir -p "$out"
tar -xf "$tarball" -C "$out" --wildcards --strip-components=3 '*/contrib/pngsuite/*.png' ||
  { echo "PngSuite not found in $tarball"; exit 0; }
echo "PngSuite: $(ls "$out"/*.png | wc -l) pictures in $out"
