# The browser build's dependencies: the libraries scripts/build-web.sh built
# with emcc into SLIDEKIT_WEB_PREFIX, under the target names the native build
# finds them by. Nothing else is looked for: no libcurl (the browser's fetch
# serves web requests) and no SDL2 beyond what SDL_ttf needs for text.
set(SLIDEKIT_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built for the browser (scripts/build-web.sh)")
if(NOT EXISTS "${SLIDEKIT_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "SLIDEKIT_WEB_PREFIX ('${SLIDEKIT_WEB_PREFIX}') holds no finished library build: run scripts/build-web.sh")
endif()

# C++ exceptions are caught in the browser too (emscripten leaves them off by default).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# slidekit_web_library(TARGET INCLUDE_SUBDIR LIBS...): an imported library from the prefix.
function(slidekit_web_library target include_subdir)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${ARGN})
    list(APPEND libs "${SLIDEKIT_WEB_PREFIX}/lib/lib${lib}.a")
  endforeach()
  # Not as system folders: those come after the toolchain's own SDL 1 headers.
  target_include_directories(${target} INTERFACE "${SLIDEKIT_WEB_PREFIX}/include/${include_subdir}")
  target_link_libraries(${target} INTERFACE ${libs})
endfunction()

slidekit_web_library(PkgConfig::LUA lua5.4 lua5.4)
slidekit_web_library(PkgConfig::SNDFILE "" sndfile)
slidekit_web_library(PkgConfig::SOXR "" soxr)
slidekit_web_library(SQLite::SQLite3 "" sqlite3)
slidekit_web_library(OpenSSL::Crypto "" crypto)
slidekit_web_library(PNG::PNG "" png16 z)
slidekit_web_library(PkgConfig::LIBZIP "" zip z)
slidekit_web_library(PkgConfig::FREETYPE freetype2 freetype png16 z)
slidekit_web_library(PkgConfig::SDL2 SDL2 SDL2)
slidekit_web_library(PkgConfig::SDL2_TTF SDL2 SDL2_ttf harfbuzz freetype png16 z SDL2)
# Header-only here, from the machine's Debian packages (copied into the prefix).
slidekit_web_library(fmt::fmt "")
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
slidekit_web_library(nlohmann_json::nlohmann_json "")
slidekit_web_library(glm::glm "")
slidekit_web_library(CLI11::CLI11 "")
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

add_library(slidekit_asio INTERFACE)
target_include_directories(slidekit_asio SYSTEM INTERFACE "${SLIDEKIT_WEB_PREFIX}/include")
target_compile_definitions(slidekit_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
