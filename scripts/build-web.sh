#!/usr/bin/env bash
# Builds the browser runtime: installs the toolchain (the "web:" lines of
# scripts/packages.txt), fetches the Debian source packages of the libraries
# the browser needs, builds them with emcc into a prefix cached outside the
# clone (keyed by the packages' versions, so a later run skips them), then
# builds the runtime into build/web (slidekit.js, slidekit.wasm).
#   bash scripts/build-web.sh            # all of it
#   bash scripts/build-web.sh --deps     # only the cached libraries
# Nothing is downloaded but Debian's source packages, through apt: emscripten's
# ports are never used. The sources come through a private source list made
# beside the cache from the system's own archive addresses; the system's apt
# configuration is left as it is.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
deps_only=0
[ "${1:-}" = "--deps" ] && deps_only=1

bash scripts/install-deps.sh --web

jobs="${SLIDEKIT_WEB_JOBS:-$(nproc)}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/slidekit"
apt_root="$cache/apt"
# Debian's emscripten reads Node modules from Debian's folder, and its
# shipped cache is read-only (the system libraries are prebuilt there).
export NODE_PATH=/usr/share/nodejs
export EM_FROZEN_CACHE=1

# The source packages, in build order.
packages=(zlib libpng1.6 lua5.4 sqlite3 openssl freetype harfbuzz libsdl2 libsdl2-ttf libsndfile libsoxr libzip)

private_apt() {
  apt-get -o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$apt_root/sources.list.d" \
    -o Dir::Etc::preferencesparts="$apt_root/preferences.d" \
    -o Dir::State="$apt_root/state" -o Dir::Cache="$apt_root/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

# The same archives as the system's sources, as source archives.
make_source_list() {
  mkdir -p "$apt_root/sources.list.d" "$apt_root/preferences.d" "$apt_root/state/lists/partial" \
    "$apt_root/cache/archives/partial"
  local out="$apt_root/sources.list.d/slidekit-src.sources" tmp
  tmp="$(mktemp)"
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^deb (.*)$/deb-src \1/p' "$f" >"$apt_root/sources.list.d/slidekit-src-$(basename "$f").list"
  done
  shopt -u nullglob
  mv "$tmp" "$out"
  private_apt update -qq >/dev/null
}

make_source_list
versions=""
for p in "${packages[@]}"; do
  dsc="$(private_apt source --print-uris "$p" 2>/dev/null | grep -oE "'[^']*\.dsc'" | tr -d "'" | head -1)"
  [ -n "$dsc" ] || { echo "build-web: no source package $p in the archive" >&2; exit 1; }
  versions+="$(basename "$dsc")"$'\n'
done
# The flags below are part of the key: a change to how a library is built rebuilds it.
key="$( (echo "$versions"; sed -n '/^build_dep()/,$p' "${BASH_SOURCE[0]}" | sed '/^# -- end of library builds/q') | sha256sum | cut -c1-16)"
prefix="$cache/web-$key"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"

cmake_dep() {  # source-dir build-dir cmake-args...
  local src="$1" bld="$2"
  shift 2
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$bld.log" 2>&1 || { tail -30 "$bld.log"; return 1; }
  cmake --build "$bld" -j "$jobs" >>"$bld.log" 2>&1 || { tail -30 "$bld.log"; return 1; }
  cmake --install "$bld" >>"$bld.log" 2>&1
}

c_lib() {  # build-dir library-name sources (in the current folder, without .c)...
  local b="$1" name="$2"
  shift 2
  mkdir -p "$b"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'emcc -O2 '"${CFLAGS:-}"' -c "$1.c" -o "$2/$(echo "$1" | tr / _).o"' - {} "$b"
  emar rcs "$prefix/lib/lib$name.a" "$b"/*.o
}

pc_file() {  # name version libs cflags
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
Name: $1
Description: $1 for the browser build
Version: $2
Libs: -L\${prefix}/lib $3
Cflags: -I\${prefix}/include $4
EOF
}

build_dep() {  # package source-dir
  local p="$1" s="$2" b="$work/build-$1"
  case "$p" in
    zlib)
      # By hand: Debian's source leaves out the Windows files its CMake file names.
      (cd "$s" && CFLAGS="-DHAVE_UNISTD_H -DHAVE_STDARG_H" c_lib "$b" z adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
        inflate inftrees trees uncompr zutil)
      cp "$s"/zlib.h "$s"/zconf.h "$prefix/include/" ;;
    libpng1.6)
      cmake_dep "$s" "$b" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
        -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" ;;
    lua5.4)
      # As Debian builds it (the 5.3 compatibility names included), as C.
      grep -q DEB_HOST_MULTIARCH "$s/src/luaconf.h" &&
        echo '#define DEB_HOST_MULTIARCH "wasm32-emscripten"' >"$s/src/lua5.4-deb-multiarch.h"
      (cd "$s/src" && CFLAGS="-DLUA_COMPAT_5_3 -DLUA_USE_POSIX" c_lib "$b" lua5.4 $(ls *.c | sed 's/\.c$//' | grep -vxE 'lua|luac'))
      mkdir -p "$prefix/include/lua5.4"
      cp "$s"/src/{lua.h,luaconf.h,lualib.h,lauxlib.h,lua.hpp,lua5.4-deb-multiarch.h} "$prefix/include/lua5.4/"
      pc_file lua5.4 5.4.4 "-llua5.4" "-I\${prefix}/include/lua5.4" ;;
    sqlite3)
      # The amalgamation is generated with the host's tools, then built with
      # Debian's options, single-threaded (the browser runs one thread).
      mkdir -p "$b" && (cd "$b" && "$s/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null 2>&1)
      emcc -O2 -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 \
        -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1 -DSQLITE_OMIT_LOOKASIDE=1 \
        -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_ENABLE_JSON1 \
        -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_THREADSAFE=0 -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25 \
        -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_MAX_VARIABLE_NUMBER=250000 -c "$b/sqlite3.c" -o "$b/sqlite3.o"
      emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
      cp "$b/sqlite3.h" "$s/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$b/sqlite3.h" "$prefix/include/"
      pc_file sqlite3 3.40.1 "-lsqlite3" "" ;;
    openssl)
      # libcrypto alone, portable C, no threads, no sockets, and only the
      # common ciphers and digests (the game's scripts use AES and SHA-2).
      mkdir -p "$b" && (cd "$b" && CC=emcc AR=emar RANLIB=emranlib "$s/Configure" linux-generic32 no-asm \
        no-threads no-shared no-dso no-engine no-sock no-tests no-ui-console no-afalgeng no-async \
        no-secure-memory no-legacy no-aria no-bf no-blake2 no-camellia no-cast no-chacha no-cmac no-cms no-comp \
        no-ct no-des no-dh no-dsa no-ec no-ec2m no-gost no-idea no-md4 no-mdc2 no-ocb no-ocsp no-poly1305 no-rc2 \
        no-rc4 no-rmd160 no-scrypt no-seed no-siphash no-siv no-sm2 no-sm3 no-sm4 no-srp no-srtp no-ts \
        no-whirlpool --prefix="$prefix" --libdir=lib >"$b.log" 2>&1 &&
        make -j "$jobs" build_generated >>"$b.log" 2>&1 && make -j "$jobs" libcrypto.a >>"$b.log" 2>&1) ||
        { tail -30 "$b.log"; return 1; }
      cp "$b/libcrypto.a" "$prefix/lib/"
      mkdir -p "$prefix/include/openssl"
      cp "$s"/include/openssl/*.h "$b"/include/openssl/*.h "$prefix/include/openssl/"
      pc_file libcrypto 3.0 "-lcrypto" "" ;;
    freetype)
      cmake_dep "$s" "$b" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DZLIB_ROOT="$prefix" -DPNG_ROOT="$prefix" ;;
    harfbuzz)
      # The one-file build, on FreeType.
      mkdir -p "$b" "$prefix/include/harfbuzz"
      em++ -O2 -std=c++11 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT -I"$prefix/include/freetype2" \
        -c "$s/src/harfbuzz.cc" -o "$b/harfbuzz.o"
      emar rcs "$prefix/lib/libharfbuzz.a" "$b/harfbuzz.o"
      cp "$s"/src/hb.h "$s"/src/hb-*.h "$prefix/include/harfbuzz/"
      pc_file harfbuzz 6.0.0 "-lharfbuzz" "-I\${prefix}/include/harfbuzz" ;;
    libsdl2)
      # Only what SDL_ttf uses: surfaces, pixel formats and their conversions,
      # RWops and SDL's own C library, built file by file (SDL's configure
      # step alone would take minutes); the page draws, plays and reads input
      # on its own.
      (cd "$s" && CFLAGS="-Iinclude" c_lib "$b" SDL2 $(ls src/stdlib/*.c src/atomic/*.c src/video/SDL_blit*.c \
        src/video/yuv2rgb/*.c | sed 's/\.c$//') src/file/SDL_rwops src/video/SDL_surface src/video/SDL_pixels \
        src/video/SDL_RLEaccel src/video/SDL_fillrect src/video/SDL_stretch src/video/SDL_yuv src/video/SDL_rect \
        src/SDL_error src/SDL_hints src/SDL_log src/SDL_assert src/SDL_dataqueue src/SDL_list src/cpuinfo/SDL_cpuinfo \
        src/thread/SDL_thread src/thread/pthread/SDL_sysmutex src/thread/pthread/SDL_systls \
        src/thread/pthread/SDL_systhread src/thread/pthread/SDL_syssem src/thread/pthread/SDL_syscond \
        src/timer/SDL_timer src/timer/unix/SDL_systimer)
      mkdir -p "$prefix/include/SDL2"
      cp "$s"/include/*.h "$prefix/include/SDL2/" ;;
    libsdl2-ttf)
      # One file, shaped by HarfBuzz as Debian builds it.
      mkdir -p "$b"
      emcc -O2 -DTTF_USE_HARFBUZZ=1 -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" \
        -I"$prefix/include/harfbuzz" -c "$s/SDL_ttf.c" -o "$b/SDL_ttf.o"
      emar rcs "$prefix/lib/libSDL2_ttf.a" "$b/SDL_ttf.o"
      cp "$s/SDL_ttf.h" "$prefix/include/SDL2/"
      pc_file SDL2_ttf 2.20.1 "-lSDL2_ttf -lharfbuzz -lfreetype -lpng16 -lz" "-I\${prefix}/include/SDL2" ;;
    libsndfile)
      # Uncompressed formats (WAV, AIFF, ...): no Ogg, Vorbis, FLAC or MP3 libraries.
      cmake_dep "$s" "$b" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF \
        -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=ON -DINSTALL_PKGCONFIG_MODULE=ON ;;
    libsoxr)
      cmake_dep "$s" "$b" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF \
        -DWITH_AVFFT=OFF -DWITH_CR32S=OFF -DWITH_CR64S=OFF -DWITH_VR32=OFF ;;
    libzip)
      cmake_dep "$s" "$b" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
        -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4 ;;
  esac
}
# -- end of library builds

if [ ! -f "$prefix/.complete" ]; then
  work="$cache/work-$key"
  # Builds for other package versions (or unfinished ones) are of no more use.
  find "$cache" -mindepth 1 -maxdepth 1 \( -name 'web-*' -o -name 'work-*' \) -exec rm -rf {} +
  mkdir -p "$work/src" "$prefix/lib/pkgconfig" "$prefix/include"
  start=$SECONDS
  for p in "${packages[@]}"; do
    t=$SECONDS
    mkdir -p "$work/src/$p"
    (cd "$work/src/$p" && private_apt source -qq "$p" >/dev/null 2>"$work/source-$p.log") ||
      { cat "$work/source-$p.log" >&2; exit 1; }
    src_dir="$(find "$work/src/$p" -mindepth 1 -maxdepth 1 -type d | head -1)"
    build_dep "$p" "$src_dir"
    echo "built $p in $((SECONDS - t)) s"
  done
  # The header-only libraries, from the machine's Debian -dev packages.
  for h in nlohmann fmt glm CLI asio asio.hpp fast_float; do
    cp -r "/usr/include/$h" "$prefix/include/"
  done
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "libraries for the browser built in $((SECONDS - start)) s into $prefix"
fi
[ "$deps_only" = 1 ] && exit 0

echo "== web build"
emcmake cmake --preset web -DSLIDEKIT_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"
