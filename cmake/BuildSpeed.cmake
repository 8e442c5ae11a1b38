# Build time: the suite is built four times over (plain, ASan, TSan, fuzzers), so
# what every link pays is paid a hundred times; docs/building.md has the figures.

# lld links the many test programs several times faster than the default linker.
include(CheckLinkerFlag)
if(NOT EMSCRIPTEN)
  check_linker_flag(CXX -fuse-ld=lld SLIDEKIT_HAVE_LLD)
endif()
if(SLIDEKIT_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
