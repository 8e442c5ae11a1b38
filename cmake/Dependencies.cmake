# Every third-party dependency is found here once, as an imported target.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# Clips at other rates are converted to the mixer's once, when decoded.
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)
find_package(PNG REQUIRED)
# libzip through pkg-config: its CMake package also wants the command-line tools.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# The 2D renderer and its text, for screenshots and the window.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(Threads REQUIRED)

# asio ships as headers only, without a CMake package.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(slidekit_asio INTERFACE)
target_include_directories(slidekit_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(slidekit_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(slidekit_asio INTERFACE Threads::Threads)

if(SLIDEKIT_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SLIDEKIT_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
