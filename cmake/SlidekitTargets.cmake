# slidekit_library(NAME DEPS ... [PRIVATE_DEPS ...] [SOURCES ...]): one library per
# subsystem folder, sources globbed from that folder (subfolders are listed with
# SOURCES or are libraries of their own).
# Lua glue (files named wrap_*.cpp, in the folder or a subfolder listed with
# SOURCES) is kept apart in NAME_lua, which adds the script host, so the
# subsystem's own classes never depend on Lua.
function(slidekit_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES;LUA_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND sources ${ARG_SOURCES})
  # Glue sits beside the class it exposes, in the folder or any of its rooms.
  set(glue ${sources})
  list(FILTER glue INCLUDE REGEX "/wrap_[^/]*\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/wrap_[^/]*\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    # A folder with headers only (or nothing yet) still takes part in the graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(glue)
    add_library(${name}_lua STATIC ${glue})
    target_link_libraries(${name}_lua PUBLIC ${name} slidekit_script ${ARG_LUA_DEPS})
  endif()
endfunction()

# slidekit_tests(NAME LIBS ...): one test program from tests/<folder>/**/*_test.cpp.
# Files named *_threaded_test.cpp go to a second program labelled "threaded",
# which the ThreadSanitizer run builds and runs alone.
# ENV: variables set for every test of the program ("NAME=value" ...).
function(slidekit_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB_RECURSE threaded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_threaded_test.cpp)
  # One label per program (a list would be split apart on its way to ctest).
  set(env_props "")
  if(ARG_ENV)
    set(env_props ENVIRONMENT "${ARG_ENV}")
  endif()
  set(plain ${all})
  if(threaded)
    list(REMOVE_ITEM plain ${threaded})
  endif()
  if(plain)
    add_executable(${name}_tests ${plain})
    target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} slidekit_testsupport GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name}_tests WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      PROPERTIES LABELS "${name}" ${env_props} DISCOVERY_TIMEOUT 60)
    add_dependencies(slidekit_all_tests ${name}_tests)
  endif()
  if(threaded)
    add_executable(${name}_threaded_tests ${threaded})
    target_link_libraries(${name}_threaded_tests PRIVATE ${ARG_LIBS} slidekit_testsupport GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name}_threaded_tests WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      PROPERTIES LABELS "threaded" ${env_props} DISCOVERY_TIMEOUT 60)
    add_dependencies(slidekit_all_tests ${name}_threaded_tests)
    add_dependencies(slidekit_threaded_tests ${name}_threaded_tests)
  endif()
endfunction()
